# Writes one program's manual page from its own --help, so that the page never
# disagrees with the program. Run in script mode (cmake -P) by the build:
#   -DPROGRAM=path -DNAME=cryptsum -DSECTION=6 -DSUMMARY=text -DVERSION=x.y.z
#   -DOUTPUT=cryptsum.6.gz [-DGZIP=path]  (without GZIP the page stays plain text)
foreach(var PROGRAM NAME SECTION SUMMARY VERSION OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "ManPage.cmake: ${var} is not set")
  endif()
endforeach()

execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed (${result})")
endif()

# The usage line names the program as installed, not the build's path to it.
string(REPLACE "${PROGRAM}" "${NAME}" help "${help}")

# roff escapes: backslashes first, then hyphens as minus signs (the options),
# and a line may not start with a control character.
string(REPLACE "\\" "\\e" help "${help}")
string(REPLACE "-" "\\-" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
string(TOUPPER "${NAME}" title)
string(REPLACE "-" "\\-" name_roff "${NAME}")

set(page ".TH ${title} ${SECTION} \"\" \"${NAME} ${VERSION}\" \"Cryptsum\"\n")
string(APPEND page ".SH NAME\n${name_roff} \\- ${SUMMARY}\n")
string(APPEND page ".SH SYNOPSIS\n.B ${name_roff}\n[\\fIOPTIONS\\fR]\n")
string(APPEND page ".SH OPTIONS\nThe program's own \\fB\\-\\-help\\fR:\n.PP\n.nf\n${help}.fi\n")
string(APPEND page ".SH VERSION\n${VERSION}; \\fB${name_roff} \\-\\-version\\fR prints it.\n")
string(APPEND page ".SH SEE ALSO\n")
set(see "")
foreach(other "cryptsum(6)" "cryptsum-server(1)" "cryptsum-designer(1)")
  if(NOT other MATCHES "^${NAME}\\(")
    string(REGEX REPLACE "^([^(]+)\\(([0-9])\\)$" "\\\\fB\\1\\\\fR(\\2)" ref "${other}")
    string(REPLACE "-" "\\-" ref "${ref}")
    list(APPEND see "${ref}")
  endif()
endforeach()
list(JOIN see ",\n" see)
string(APPEND page "${see}\n")

if(DEFINED GZIP AND GZIP)
  get_filename_component(dir "${OUTPUT}" DIRECTORY)
  get_filename_component(base "${OUTPUT}" NAME_WLE)
  file(WRITE "${dir}/${base}" "${page}")
  # -n: no name or time stamp, so the same page gives the same bytes.
  execute_process(COMMAND ${GZIP} -9nf "${dir}/${base}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${dir}/${base}")
  endif()
else()
  file(WRITE "${OUTPUT}" "${page}")
endif()
