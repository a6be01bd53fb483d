# Decides whether the Python extension module is built (HALVERN_BUILD_PYTHON)
# and finds the interpreter and headers it is built against.
#
# By default the interpreter is the `python3` that PATH names (the one that
# runs the tests), found as its real executable; scikit-build-core and
# callers may pass Python_EXECUTABLE instead. The module uses only the stable
# ABI of CPython 3.11, so headers of any CPython >= 3.11 serve.

if(NOT DEFINED Python_EXECUTABLE AND NOT DEFINED Python_ROOT_DIR)
  find_program(_halvern_python3 NAMES python3 NO_CACHE)
  if(_halvern_python3)
    execute_process(COMMAND "${_halvern_python3}" -c "import sys; print(sys.executable)"
                    OUTPUT_VARIABLE _halvern_python3_real OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE _halvern_python3_status ERROR_QUIET)
    if(_halvern_python3_status EQUAL 0 AND EXISTS "${_halvern_python3_real}")
      set(Python_EXECUTABLE "${_halvern_python3_real}")
    endif()
  endif()
endif()

find_package(Python 3.11 COMPONENTS Interpreter Development.Module)
option(HALVERN_BUILD_PYTHON "Build the Python extension module halvern_engine" ${Python_FOUND})
if(HALVERN_BUILD_PYTHON AND NOT Python_FOUND)
  message(FATAL_ERROR "HALVERN_BUILD_PYTHON needs CPython >= 3.11 with its development headers")
endif()
if(NOT HALVERN_BUILD_PYTHON)
  message(STATUS "halvern: the Python module is not built (no CPython >= 3.11 development headers found)")
endif()
