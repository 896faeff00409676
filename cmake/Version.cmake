# The project's one version (project(VERSION) in the root CMakeLists.txt) as a
# generated header, cryptsum/Version.h, for any target that links
# cryptsum_version: the programs' --version and the game's version label.
configure_file(${CMAKE_CURRENT_LIST_DIR}/Version.h.in
               ${PROJECT_BINARY_DIR}/generated/cryptsum/Version.h @ONLY)
add_library(cryptsum_version INTERFACE)
target_include_directories(cryptsum_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
