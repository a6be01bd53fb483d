// Exceptions, argument matching and text conversion of the binding layer.
// Messages follow the interpreter's own wording for argument errors, so a
// caller sees the same TypeError texts as from a Python function.
// Covered by tests/python/test_module_contract.py and test_errors.py.
#include "python/glue.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace halvern::python {
namespace {

constexpr const char* kFaultName = "halvern_engine.EngineFault";
constexpr const char* kFaultDoc =
    "Raised when the engine's native code faults.\n\n"
    "Like SystemExit, it derives from BaseException rather than Exception, so it\n"
    "typically propagates all the way up the stack and ends the interpreter.";
constexpr const char* kFaultDefaultMessage = "internal fault in the engine's native code";

// The process-wide EngineFault type, created on first need. It is not an
// attribute of the module.
PyObject* engine_fault_type() noexcept {
  static PyObject* type = nullptr;
  if (type == nullptr) type = PyErr_NewExceptionWithDoc(kFaultName, kFaultDoc, PyExc_BaseException, nullptr);
  return type;
}

// A str from UTF-8 that may hold invalid sequences (replaced).
Ref message_object(std::string_view text) noexcept {
  return Ref(PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace"));
}

PyObject* raise_type_error(const std::string& message) {
  if (Ref text = message_object(message)) PyErr_SetObject(PyExc_TypeError, text.get());
  return nullptr;
}

std::string quoted(std::string_view name) { return "'" + std::string(name) + "'"; }

// 'a'; 'a' and 'b'; 'a', 'b', and 'c'.
std::string name_list(const std::vector<std::string_view>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += names.size() == 2 ? " and " : (i + 1 == names.size() ? ", and " : ", ");
    out += quoted(names[i]);
  }
  return out;
}

// The UTF-8 text of a str, or false with the encoder's error set.
bool utf8_of(PyObject* text, std::string& out) {
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(text, &size);
  if (data == nullptr) return false;
  out.assign(data, static_cast<std::size_t>(size));
  return true;
}

std::string type_qualname(PyObject* object) {
  Ref name(PyType_GetQualName(Py_TYPE(object)));
  std::string text;
  if (!name || !utf8_of(name.get(), text)) {
    PyErr_Clear();
    return "<failed to extract type name>";
  }
  return text;
}

std::optional<std::size_t> parameter_index(const Signature& signature, PyObject* keyword) {
  if (!PyUnicode_Check(keyword)) return std::nullopt;
  for (std::size_t i = 0; i < signature.parameters.size(); ++i) {
    const std::string name(signature.parameters[i]);
    if (PyUnicode_CompareWithASCIIString(keyword, name.c_str()) == 0) return i;
  }
  return std::nullopt;
}

// Formatted by Python itself, so a keyword that UTF-8 cannot encode (a lone
// surrogate) is named as it is instead of failing the encoding.
void raise_unexpected_keyword(const Signature& signature, PyObject* keyword) {
  const std::string function(signature.function);
  if (Ref text{PyUnicode_FromFormat("%s got an unexpected keyword argument '%U'", function.c_str(), keyword)}) {
    PyErr_SetObject(PyExc_TypeError, text.get());
  }
}

bool match_keywords(const Signature& signature, PyObject* kwargs, std::span<PyObject*> values) {
  Py_ssize_t position = 0;
  PyObject* keyword = nullptr;
  PyObject* value = nullptr;
  while (PyDict_Next(kwargs, &position, &keyword, &value)) {
    const auto index = parameter_index(signature, keyword);
    if (!index) {
      if (!PyUnicode_Check(keyword)) {
        raise_type_error(std::string(signature.function) + " keywords must be strings");
        return false;
      }
      raise_unexpected_keyword(signature, keyword);
      return false;
    }
    if (values[*index] != nullptr) {
      raise_type_error(std::string(signature.function) + " got multiple values for argument " +
                       quoted(signature.parameters[*index]));
      return false;
    }
    values[*index] = value;
  }
  return true;
}

}  // namespace

PyObject* raise(const CallError& error) {
  PyObject* type = error.kind == ErrorKind::Value ? PyExc_ValueError : PyExc_RuntimeError;
  if (Ref text = message_object(error.message)) PyErr_SetObject(type, text.get());
  return nullptr;
}

PyObject* raise_engine_fault(const char* message) noexcept {
  const char* text = message != nullptr && *message != '\0' ? message : kFaultDefaultMessage;
  PyObject* type = engine_fault_type();
  if (type == nullptr) return nullptr;  // the interpreter's error (MemoryError) stands
  if (Ref object = message_object(std::string_view(text, std::strlen(text)))) PyErr_SetObject(type, object.get());
  return nullptr;
}

void report_unraisable_fault(const char* message) noexcept {
  PyObject* type = nullptr;
  PyObject* value = nullptr;
  PyObject* traceback = nullptr;
  PyErr_Fetch(&type, &value, &traceback);
  raise_engine_fault(message);
  PyErr_WriteUnraisable(nullptr);
  PyErr_Restore(type, value, traceback);
}

PyObject* raise_not_instance(PyObject* object, std::string_view target) {
  if (object == Py_None) return raise_type_error("'None' is not an instance of " + quoted(target));
  return raise_type_error(quoted(type_qualname(object)) + " object is not an instance of " + quoted(target));
}

void add_note_to_current_exception(std::string_view note) {
  PyObject* type = nullptr;
  PyObject* value = nullptr;
  PyObject* traceback = nullptr;
  PyErr_Fetch(&type, &value, &traceback);
  PyErr_NormalizeException(&type, &value, &traceback);
  if (value != nullptr) {
    Ref text = message_object(note);
    Ref result(text ? PyObject_CallMethod(value, "add_note", "O", text.get()) : nullptr);
    if (!result) PyErr_Clear();
  }
  PyErr_Restore(type, value, traceback);
}

bool match_arguments(const Signature& signature, PyObject* args, PyObject* kwargs, std::span<PyObject*> values) {
  const std::size_t count = signature.parameters.size();
  const auto given = static_cast<std::size_t>(args != nullptr ? PyTuple_Size(args) : 0);
  if (given > count) {
    raise_type_error(std::string(signature.function) + " takes " + std::to_string(count) +
                     " positional arguments but " + std::to_string(given) + (given == 1 ? " was" : " were") +
                     " given");
    return false;
  }
  for (std::size_t i = 0; i < given; ++i) values[i] = PyTuple_GetItem(args, static_cast<Py_ssize_t>(i));
  if (kwargs != nullptr && !match_keywords(signature, kwargs, values)) return false;

  std::vector<std::string_view> missing;
  for (std::size_t i = 0; i < count; ++i) {
    if (values[i] == nullptr) missing.push_back(signature.parameters[i]);
  }
  if (missing.empty()) return true;
  raise_type_error(std::string(signature.function) + " missing " + std::to_string(missing.size()) +
                   " required positional " + (missing.size() == 1 ? "argument" : "arguments") + ": " +
                   name_list(missing));
  return false;
}

bool Utf8Argument::convert(PyObject* value, std::string_view name) {
  // The note is made only on failure: this runs for every argument of every call.
  const auto note_failure = [name] { add_note_to_current_exception("while processing " + quoted(name)); };
  if (!PyUnicode_Check(value)) {
    raise_not_instance(value, "str");
    note_failure();
    return false;
  }
  // The str's own UTF-8 form, kept with it: no copy, and none at all for an
  // ASCII str. Strict: a lone surrogate fails.
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(value, &size);
  if (data == nullptr) {
    note_failure();
    return false;
  }
  Py_INCREF(value);
  str_ = Ref(value);
  text_ = std::string_view(data, static_cast<std::size_t>(size));
  return true;
}

PyObject* to_str(std::string_view text) {
  PyObject* str = PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
  if (str != nullptr) return str;
  PyErr_WriteUnraisable(nullptr);
  return raise_engine_fault("could not create the result string");
}

}  // namespace halvern::python
