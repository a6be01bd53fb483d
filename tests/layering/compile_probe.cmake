# cmake -DSETTINGS=<file> -P compile_probe.cmake
# Compiles PROBE (one include of HEADER) twice: with the include roots and
# definitions of REFUSED_IN, where HEADER must not be found, and with those of
# COMPILES_IN, where the same source must compile.
include(${SETTINGS})
separate_arguments(COMPILER_FLAGS UNIX_COMMAND "${COMPILER_FLAGS}")

function(compile_probe includes definitions result_var output_var)
  # As CMake does, the compiler's own directories (/usr/include) are not
  # named again: g++ would search them before its C++ headers.
  list(REMOVE_ITEM includes ${COMPILER_INCLUDES})
  list(REMOVE_DUPLICATES includes)
  list(TRANSFORM includes PREPEND -I)
  list(TRANSFORM definitions PREPEND -D)
  execute_process(COMMAND ${COMPILER} ${COMPILER_FLAGS} ${definitions} ${includes} -fsyntax-only ${PROBE}
                  RESULT_VARIABLE _result OUTPUT_VARIABLE _output ERROR_VARIABLE _output)
  set(${result_var} "${_result}" PARENT_SCOPE)
  set(${output_var} "${_output}" PARENT_SCOPE)
endfunction()

compile_probe("${REFUSED_INCLUDES}" "${REFUSED_DEFINITIONS}" _result _output)
# g++: "<header>: No such file or directory"; clang: "'<header>' file not found".
string(FIND "${_output}" "${HEADER}" _names_header)
if(_result EQUAL 0 OR _names_header EQUAL -1 OR NOT _output MATCHES "No such file|not found")
  message(FATAL_ERROR "${REFUSED_IN} can include ${HEADER}, a header of a layer it does not build on "
                      "(compiler exit ${_result}):\n${_output}")
endif()
message(STATUS "${REFUSED_IN} cannot include ${HEADER}")

compile_probe("${COMPILES_INCLUDES}" "${COMPILES_DEFINITIONS}" _result _output)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "${COMPILES_IN} cannot include its own ${HEADER} (compiler exit ${_result}):\n${_output}")
endif()
message(STATUS "${COMPILES_IN} includes ${HEADER}")
