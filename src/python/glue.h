// The binding layer between the interpreter and the engine: the guard around
// every entry point, the one place where failures become Python exceptions,
// argument matching and text conversion.
//
// Every function here is called with the interpreter lock held (entry points
// never release it).
#pragma once

#include <span>
#include <string_view>
#include <utility>

#include "python/engine.h"
#include "python/python_api.h"

namespace halvern::python {

// An owned (strong) reference, released when it goes out of scope.
class Ref {
 public:
  Ref() = default;
  explicit Ref(PyObject* owned) : object_(owned) {}
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  Ref& operator=(Ref&& other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~Ref() { Py_XDECREF(object_); }

  [[nodiscard]] PyObject* get() const { return object_; }
  [[nodiscard]] PyObject* release() { return std::exchange(object_, nullptr); }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  PyObject* object_ = nullptr;
};

// Raises the exception a method body asked for: ValueError or RuntimeError
// with its message. Returns nullptr, for `return raise(...)`.
PyObject* raise(const CallError& error);

// Raises EngineFault carrying `message` (a default text when null). Makes no
// C++ allocation and cannot throw, so the guard can always report a fault.
// Returns nullptr.
PyObject* raise_engine_fault(const char* message) noexcept;

// Reports a fault where nothing can be raised (a destructor): EngineFault
// goes to the interpreter's unraisable hook, and an exception that was
// already pending stays pending.
void report_unraisable_fault(const char* message) noexcept;

// Runs an entry point's body. A C++ exception (an internal fault: failed
// allocation, failing random source, broken invariant) becomes EngineFault;
// nothing native crosses into the interpreter.
template <typename Body>
PyObject* guarded(Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (const std::exception& fault) {
    return raise_engine_fault(fault.what());
  } catch (...) {
    return raise_engine_fault(nullptr);
  }
}

// The type check of the binding: TypeError "'{type}' object is not an
// instance of '{target}'" ({type} the __qualname__ of the object's type), or
// "'None' is not an instance of '{target}'". Returns nullptr.
PyObject* raise_not_instance(PyObject* object, std::string_view target);

// Adds a note (PEP 678) to the current exception; a failure to add it is
// ignored and the exception stays as it was.
void add_note_to_current_exception(std::string_view note);

// A function's parameters: all positional-or-keyword and required.
struct Signature {
  std::string_view function;                    // for messages: "PolicyEngine.authorize()"
  std::span<const std::string_view> parameters;
};

// Matches a call's positional arguments and keywords (either may be null)
// against the signature and stores borrowed references in `values` (one per
// parameter). On a mismatch raises TypeError with the interpreter's wording
// and returns false.
[[nodiscard]] bool match_arguments(const Signature& signature, PyObject* args, PyObject* kwargs,
                                   std::span<PyObject*> values);

// One argument as UTF-8 text. convert() accepts a str (or a str subclass)
// that encodes strictly; otherwise it raises the TypeError of the type check
// or the interpreter's UnicodeEncodeError, notes "while processing '{name}'"
// on it and returns false. The text stays valid while this object lives.
class Utf8Argument {
 public:
  [[nodiscard]] bool convert(PyObject* value, std::string_view name);
  [[nodiscard]] std::string_view text() const { return text_; }

 private:
  Ref str_;  // holds the UTF-8 form that text_ views
  std::string_view text_;
};

// A new str from UTF-8 text. When the interpreter cannot make it, its error
// is reported as unraisable and EngineFault is raised instead (nullptr).
PyObject* to_str(std::string_view text);

}  // namespace halvern::python
