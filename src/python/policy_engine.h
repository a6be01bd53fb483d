// The PolicyEngine class: one independent engine per object.
#pragma once

#include "python/python_api.h"

namespace halvern::python {

// The PolicyEngine type, created on first use and kept for the life of the
// process (every import of the module adds this same object). On failure
// raises RuntimeError "An error occurred while initializing class
// PolicyEngine" with the underlying error as its cause, and returns nullptr.
// Returns a borrowed reference. Call with the interpreter lock held.
PyObject* policy_engine_type_object();

}  // namespace halvern::python
