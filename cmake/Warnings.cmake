# Project-wide compiler settings: warnings are errors in our own code; third-party
# headers come in through imported targets, which CMake marks as system headers.
add_compile_options(-Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers)

if(CRYPTSUM_SANITIZE)
  # GCC's flow analysis reports false "maybe uninitialized" warnings inside the
  # standard library once sanitizer instrumentation is in, so that one is off here.
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
                      -Wno-maybe-uninitialized)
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
