# cmake -DSOURCE_DIR=<src/authz> -P authz_wings.cmake
# The authz wings include one another one way only: a wing includes only the
# wings before it in the pipeline, internal/ includes no wing, and the one
# exception is the intent stage reading the approval fingerprint from
# context/ (src/authz/README.md says why).
cmake_minimum_required(VERSION 3.25)

set(_pipeline gates intent context effects response)
set(_exceptions "intent -> context")

set(_faults "")
set(_exceptions_met "")
foreach(_wing internal ${_pipeline})
  list(FIND _pipeline ${_wing} _wing_at)
  file(GLOB _files ${SOURCE_DIR}/${_wing}/*.h ${SOURCE_DIR}/${_wing}/*.cc)
  foreach(_file ${_files})
    file(STRINGS ${_file} _includes REGEX "^#include \"authz/[a-z_]+/")
    foreach(_include ${_includes})
      string(REGEX REPLACE "^#include \"authz/([a-z_]+)/.*" "\\1" _target "${_include}")
      list(FIND _pipeline ${_target} _target_at)
      if(_target STREQUAL _wing OR _target STREQUAL "internal")
        continue()
      endif()
      if(_wing STREQUAL "internal" OR _target_at GREATER _wing_at)
        if("${_wing} -> ${_target}" IN_LIST _exceptions)
          list(APPEND _exceptions_met "${_wing} -> ${_target}")
          continue()
        endif()
        file(RELATIVE_PATH _name ${SOURCE_DIR} ${_file})
        string(APPEND _faults "  ${_name}: ${_include}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(NOT _faults STREQUAL "")
  message(FATAL_ERROR "authz wings including a wing later in the pipeline, or internal/ including a wing:\n${_faults}")
endif()
list(REMOVE_DUPLICATES _exceptions_met)
message(STATUS "authz wings include one way; exceptions met: ${_exceptions_met}")
