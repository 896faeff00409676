# Runs scene_preview twice, in two processes, and requires the same pictures
# byte for byte: anything seeded from the clock, read uninitialised or raced
# shows as a difference between the runs.
#   cmake -DPREVIEW=path/to/scene_preview -DOUT=dir -P PreviewRepeats.cmake
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
foreach(run a b)
  execute_process(COMMAND "${PREVIEW}" "${OUT}/${run}" 225 400
                  RESULT_VARIABLE status OUTPUT_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "scene_preview run ${run} failed: ${status}")
  endif()
endforeach()
file(GLOB pictures RELATIVE "${OUT}" "${OUT}/a-*.png")
list(LENGTH pictures count)
if(count EQUAL 0)
  message(FATAL_ERROR "scene_preview saved no pictures")
endif()
foreach(picture ${pictures})
  string(REGEX REPLACE "^a-" "b-" other "${picture}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${OUT}/${picture}" "${OUT}/${other}"
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "the two runs drew ${picture} differently")
  endif()
endforeach()
message(STATUS "${count} pictures alike in both runs")
