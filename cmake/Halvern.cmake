# Project-wide helpers: every library and test is declared through these so
# that warnings, include roots and test labels stay uniform.

set(HALVERN_WARNINGS -Wall -Wextra -Werror=switch)
# g++ 12 at -O3 (the Release build) reports false -Wrestrict overlaps inside
# std::string's operator+ (GCC bug 105329); the warning says nothing true there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND HALVERN_WARNINGS -Wno-restrict)
endif()
if(HALVERN_WERROR)
  list(APPEND HALVERN_WARNINGS -Werror -Wno-error=deprecated-declarations)
endif()

# halvern_include_root(<target> <folder> PUBLIC|PRIVATE)
# Lets <target> include the headers of src/<folder> as "<folder>/...", and no
# other folder of src/: its include root is a directory of the build tree that
# holds one symbolic link, <folder>, to src/<folder>. A library publishes its
# root to what links it, so each library, and each test, benchmark or program
# built on it, sees its own folder and those of the layers it links, and an
# include that points up a layer does not compile (the CTest label
# `layering` checks that).
function(halvern_include_root target folder scope)
  set(_root ${PROJECT_BINARY_DIR}/include_roots/${folder})
  file(MAKE_DIRECTORY ${_root})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${_root}/${folder} SYMBOLIC)
  target_include_directories(${target} ${scope} ${_root})
endfunction()

# halvern_library(<name> FOLDER <folder> SOURCES ... [DEPS ...])
# One library per layer, from src/<folder>; DEPS may only name lower layers.
function(halvern_library name)
  cmake_parse_arguments(ARG "" "FOLDER" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  halvern_include_root(${name} ${ARG_FOLDER} PUBLIC)
  target_compile_options(${name} PRIVATE ${HALVERN_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# halvern_test(<name> SOURCES ... DEPS ... LABELS ...)
# One executable and one CTest entry per test file group.
function(halvern_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${HALVERN_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
endfunction()

# halvern_benchmark(<name> SOURCES ... DEPS ...)
function(halvern_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${HALVERN_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()

# halvern_layer(<name> DEPS ...): a library from every .cc file in the
# current source folder (tests and benchmarks live elsewhere).
function(halvern_layer name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cc)
  get_filename_component(_folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  halvern_library(${name} FOLDER ${_folder} SOURCES ${_sources} DEPS ${ARG_DEPS})
endfunction()

# halvern_layer_tests(LABEL <label> DEPS ...): one test executable and one
# CTest entry per *_test.cc file in the current folder.
function(halvern_layer_tests)
  cmake_parse_arguments(ARG "" "LABEL" "DEPS" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cc)
  foreach(_file ${_tests})
    get_filename_component(_stem ${_file} NAME_WE)
    halvern_test(${ARG_LABEL}_${_stem} SOURCES ${_file} DEPS ${ARG_DEPS} LABELS ${ARG_LABEL})
  endforeach()
endfunction()
