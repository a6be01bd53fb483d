// The one way into the CPython API. The build defines Py_LIMITED_API as
// 0x030B0000: only the stable ABI of CPython 3.11 is used, so the one module
// file imports into every CPython from 3.11 on.
#pragma once

#ifndef Py_LIMITED_API
#error "the module is built against the stable ABI: define Py_LIMITED_API"
#endif

#define PY_SSIZE_T_CLEAN
#include <Python.h>
