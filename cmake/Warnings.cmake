# Project-wide compiler settings. Third-party headers come in through imported
# targets, which CMake marks as system headers, so only our own code is judged.
#
# Warnings become errors only when CRYPTSUM_WERROR is on: the continuous
# integration turns it on (.ci/run) so that the code stays warning-clean, while a
# user's or a packager's build, perhaps with a newer compiler that warns about
# more, never fails on a warning.
option(CRYPTSUM_WERROR "Treat compiler warnings as errors" OFF)

add_compile_options(-Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(CRYPTSUM_WERROR)
  add_compile_options(-Werror)
endif()

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # GCC 12 at -O2/-O3 reports overlapping memcpy inside std::string's own
  # operator+ and insert (GCC bug 105329, fixed in GCC 13): a false positive
  # from the inlined library code, not from ours, seen in the log capture and
  # in an audio test of a Release build.
  add_compile_options(-Wno-restrict)
endif()

if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # clang warns that typeid(*component) evaluates its operand; for a polymorphic
  # object that evaluation is the point (the dynamic type is asked for).
  add_compile_options(-Wno-potentially-evaluated-expression)
endif()

if(CRYPTSUM_SANITIZE)
  # GCC's flow analysis reports false "maybe uninitialized" warnings inside the
  # standard library once sanitizer instrumentation is in, so that one is off here.
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
  add_link_options(-fsanitize=address,undefined)
endif()

# cryptsum_add_test(NAME SOURCES... LIBS ...) builds one GoogleTest program and
# registers its cases with CTest.
include(GoogleTest)
function(cryptsum_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
