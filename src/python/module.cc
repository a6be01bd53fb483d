// The halvern_engine extension module: multi-phase initialisation with one
// execution step, which adds the PolicyEngine class and the function
// version, each listed in __all__. Importing runs nothing of the engine.
// Covered by tests/python/test_module_contract.py.
#include <string>

#include "python/glue.h"
#include "python/policy_engine.h"

namespace halvern::python {
namespace {

PyObject* py_version(PyObject* /*module*/, PyObject* /*unused*/) {
  return guarded([] { return to_str(version()); });
}

constexpr const char* kVersionDoc =
    "version()\n--\n\n"
    "Return the package version; a trivial smoke function that confirms the module imports.";

// METH_STATIC: the function takes no module argument of its own; with
// METH_NOARGS the interpreter calls it as a no-argument function.
PyMethodDef kVersionDef = {
    "version", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(py_version)), METH_NOARGS | METH_STATIC,
    kVersionDoc};

// The module's __all__, created empty when the module has none.
Ref all_names(PyObject* module) {
  Ref names(PyObject_GetAttrString(module, "__all__"));
  if (names) return names;
  if (!PyErr_ExceptionMatches(PyExc_AttributeError)) return Ref();
  PyErr_Clear();
  names = Ref(PyList_New(0));
  if (!names || PyObject_SetAttrString(module, "__all__", names.get()) != 0) return Ref();
  return names;
}

// Lists the name in __all__, then sets the attribute; a failure of the
// second step leaves the name listed.
bool add_to_module(PyObject* module, const std::string& name, PyObject* value) {
  Ref names = all_names(module);
  if (!names) return false;
  if (!PyList_Check(names.get())) {
    raise_not_instance(names.get(), "list");
    return false;
  }
  Ref name_object(PyUnicode_FromStringAndSize(name.data(), static_cast<Py_ssize_t>(name.size())));
  if (!name_object || PyList_Append(names.get(), name_object.get()) != 0) {
    PyErr_Clear();
    raise_engine_fault(("could not append __name__ to __all__: " + name).c_str());
    return false;
  }
  return PyObject_SetAttrString(module, name.c_str(), value) == 0;
}

bool add_version_function(PyObject* module) {
  Ref module_name(PyModule_GetNameObject(module));
  if (!module_name) return false;
  Ref function(PyCMethod_New(&kVersionDef, module, module_name.get(), nullptr));
  if (!function) return false;
  Ref function_name(PyObject_GetAttrString(function.get(), "__name__"));
  if (!function_name) return false;
  if (!PyUnicode_Check(function_name.get())) {
    raise_not_instance(function_name.get(), "str");
    return false;
  }
  Py_ssize_t size = 0;
  const char* name = PyUnicode_AsUTF8AndSize(function_name.get(), &size);
  if (name == nullptr) return false;
  return add_to_module(module, std::string(name, static_cast<std::size_t>(size)), function.get());
}

int module_exec(PyObject* module) {
  PyObject* done = guarded([&]() -> PyObject* {
    if (!PyModule_Check(module)) return raise_not_instance(module, "module");
    PyObject* type = policy_engine_type_object();
    if (type == nullptr || !add_to_module(module, "PolicyEngine", type)) return nullptr;
    if (!add_version_function(module)) return nullptr;
    Py_RETURN_NONE;
  });
  if (done == nullptr) return -1;
  Py_DECREF(done);
  return 0;
}

PyModuleDef_Slot kModuleSlots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(module_exec)},
    {0, nullptr},
};

PyModuleDef kModule = {
    PyModuleDef_HEAD_INIT,
    "halvern_engine",
    "The `halvern_engine` extension module.",
    0,        // no per-module state
    nullptr,  // no method table: version is added by the execution step
    kModuleSlots,
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace
}  // namespace halvern::python

// The module's only exported symbol.
PyMODINIT_FUNC PyInit_halvern_engine() { return PyModuleDef_Init(&halvern::python::kModule); }
