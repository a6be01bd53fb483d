// The PolicyEngine heap type: construction, destruction, and the glue of its
// four methods. Each Python object holds one Engine (python/engine.h) in
// place after its object header, with a borrow counter that calls take
// shared access through. Covered by tests/python.
#include "python/policy_engine.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

#include "platform/thread_kept.h"
#include "python/glue.h"

namespace halvern::python {
namespace {

struct EngineState {
  explicit EngineState(Engine built) noexcept : engine(std::move(built)) {}

  Engine engine;
  // 0: no call inside; n > 0: n calls hold shared access; -1: one call holds
  // exclusive access (no operation of the module takes it).
  std::atomic<std::intptr_t> borrows{0};
};

// The instance layout: the interpreter's header, then the engine's state.
struct EngineObject {
  PyObject header;
  alignas(EngineState) std::byte storage[sizeof(EngineState)];
};

EngineState& state_of(PyObject* self) {
  return *std::launder(reinterpret_cast<EngineState*>(reinterpret_cast<EngineObject*>(self)->storage));
}

constexpr std::string_view kBorrowConflict = "PolicyEngine is already mutably borrowed";

// Shared access to one engine for the length of a call.
class SharedBorrow {
 public:
  explicit SharedBorrow(std::atomic<std::intptr_t>& borrows) : borrows_(borrows) {
    std::intptr_t current = borrows_.load();
    do {
      if (current < 0) return;
    } while (!borrows_.compare_exchange_weak(current, current + 1));
    held_ = true;
  }
  SharedBorrow(const SharedBorrow&) = delete;
  SharedBorrow& operator=(const SharedBorrow&) = delete;
  ~SharedBorrow() {
    if (held_) borrows_.fetch_sub(1);
  }
  [[nodiscard]] bool held() const { return held_; }

 private:
  std::atomic<std::intptr_t>& borrows_;
  bool held_ = false;
};

constexpr std::string_view kPolicyParameters[] = {"policy_json"};
constexpr std::string_view kRequestParameters[] = {"request_json"};
constexpr std::string_view kScopeParameters[] = {"parent_scope_json", "requested_scope_json"};

constexpr Signature kNewSignature{"PolicyEngine.__new__()", {}};
constexpr Signature kAddPolicySignature{"PolicyEngine.add_policy()", kPolicyParameters};
constexpr Signature kAuthorizeSignature{"PolicyEngine.authorize()", kRequestParameters};
constexpr Signature kAttenuateScopeSignature{"PolicyEngine.attenuate_scope()", kScopeParameters};

template <std::size_t N>
using Texts = std::array<Utf8Argument, N>;

// The glue of a method with N text parameters: match the arguments, take
// shared access, convert the texts in parameter order, run the body.
template <std::size_t N, typename Body>
PyObject* call_method(PyObject* self, const Signature& signature, PyObject* args, PyObject* kwargs, Body body) {
  std::array<PyObject*, N> values{};
  if (!match_arguments(signature, args, kwargs, values)) return nullptr;
  EngineState& state = state_of(self);
  // Declared before the borrow, so that every way out releases shared access
  // first and discards the texts after it.
  Texts<N> texts;
  SharedBorrow borrow(state.borrows);
  if (!borrow.held()) return raise(CallError{ErrorKind::Runtime, std::string(kBorrowConflict)});
  for (std::size_t i = 0; i < N; ++i) {
    if (!texts[i].convert(values[i], signature.parameters[i])) return nullptr;
  }
  return body(state.engine, texts);
}

PyObject* text_result(CallResult<std::string> result) {
  if (!result) return raise(result.error());
  return to_str(*result);
}

PyObject* policy_engine_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
  return guarded([&]() -> PyObject* {
    if (!match_arguments(kNewSignature, args, kwargs, {})) return nullptr;
    auto engine = Engine::create();
    if (!engine) return raise(engine.error());
    // The object is allocated only once the engine exists; when allocation
    // fails, the engine (and its service) is released on the way out.
    auto base_new = reinterpret_cast<newfunc>(PyType_GetSlot(&PyBaseObject_Type, Py_tp_new));
    Ref no_arguments(PyTuple_New(0));
    if (!no_arguments) return nullptr;
    PyObject* object = base_new(type, no_arguments.get(), nullptr);
    if (object == nullptr) return nullptr;
    new (reinterpret_cast<EngineObject*>(object)->storage) EngineState(std::move(*engine));
    return object;
  });
}

void policy_engine_dealloc(PyObject* self) {
  PyTypeObject* type = Py_TYPE(self);
  try {
    state_of(self).~EngineState();  // releases the service
    auto free_slot = reinterpret_cast<freefunc>(PyType_GetSlot(type, Py_tp_free));
    if (free_slot == nullptr) {
      report_unraisable_fault("PyBaseObject_Type should have tp_free");
      return;
    }
    free_slot(self);
    Py_DECREF(type);  // an instance of a heap type holds a reference to it
  } catch (const std::exception& fault) {
    report_unraisable_fault(fault.what());
  } catch (...) {
    report_unraisable_fault(nullptr);
  }
}

PyObject* py_ready(PyObject* self, PyObject* /*unused*/) {
  return guarded([&]() -> PyObject* {
    EngineState& state = state_of(self);
    SharedBorrow borrow(state.borrows);
    if (!borrow.held()) return raise(CallError{ErrorKind::Runtime, std::string(kBorrowConflict)});
    return PyBool_FromLong(state.engine.ready() ? 1 : 0);
  });
}

PyObject* py_add_policy(PyObject* self, PyObject* args, PyObject* kwargs) {
  return guarded([&] {
    return call_method<1>(self, kAddPolicySignature, args, kwargs, [](Engine& engine, Texts<1>& texts) -> PyObject* {
      auto added = engine.add_policy(texts[0].text());
      if (!added) return raise(added.error());
      Py_RETURN_NONE;
    });
  });
}

// The response texts of a thread's authorize calls are written into one
// buffer, kept from call to call (cleared, not freed), so that a large
// response is neither allocated nor faulted in anew on each call. A buffer
// grown past this size is freed once its str is made: one huge response
// does not pin its memory for the thread's life.
constexpr std::size_t kKeptResponseCapacity = std::size_t{8} << 20;

PyObject* py_authorize(PyObject* self, PyObject* args, PyObject* kwargs) {
  return guarded([&] {
    return call_method<1>(self, kAuthorizeSignature, args, kwargs, [](Engine& engine, Texts<1>& texts) {
      // Nothing between the write and the str runs Python code, so no other
      // call on this thread can come in and reuse the buffer meanwhile.
      thread_local ThreadKept<std::string> kept_text(kKeptResponseCapacity);
      std::string& response_text = kept_text.get();
      auto written = engine.authorize(texts[0].text(), response_text);
      PyObject* result = written ? to_str(response_text) : raise(written.error());
      kept_text.trim();
      return result;
    });
  });
}

PyObject* py_attenuate_scope(PyObject* self, PyObject* args, PyObject* kwargs) {
  return guarded([&] {
    return call_method<2>(self, kAttenuateScopeSignature, args, kwargs, [](Engine&, Texts<2>& texts) {
      return text_result(attenuate_scope_call(texts[0].text(), texts[1].text()));
    });
  });
}

// Docstrings: a signature line, "--" and an empty line, which the
// interpreter turns into __text_signature__, then the text of __doc__.
constexpr const char* kClassDoc =
    "PolicyEngine()\n--\n\n"
    "The in-process Halvern policy engine.\n"
    "\n"
    "Wraps the real ve-dera `AuthzService` over in-memory storage. Constructing\n"
    "it stands up the whole authorization pipeline; `add_policy(...)` loads Cedar\n"
    "policies and `authorize(...)` returns a real, fail-closed decision.";

constexpr const char* kReadyDoc =
    "ready($self)\n--\n\n"
    "True once the engine is constructed. Proves the real ve-dera AuthzService\n"
    "linked + constructed in-process. Touches both fields so neither is\n"
    "optimised away.";

constexpr const char* kAddPolicyDoc =
    "add_policy($self, policy_json)\n--\n\n"
    "Load a Cedar policy into the engine.\n"
    "\n"
    "`policy_json` is a JSON object with the ve-dera [`Policy`] shape \u2014 at\n"
    "minimum `{\"name\": ..., \"code\": \"<cedar>\"}`. `id` is generated when\n"
    "omitted; `active` defaults to true and `created_at`/`updated_at` default\n"
    "to now, so a developer never has to hand-write timestamps. Runs the\n"
    "REAL policy validation + load path (`AuthzService::add_policy`).";

constexpr const char* kAuthorizeDoc =
    "authorize($self, request_json)\n--\n\n"
    "Authorize a request and return the decision as a JSON string.\n"
    "\n"
    "`request_json` is the ve-dera [`AuthorizationRequest`] shape \u2014 at minimum\n"
    "`{\"principal\": ..., \"action\": ..., \"resource\": ...}`; `context`,\n"
    "`intent`, `execution_id`, etc. are optional. The returned JSON is the\n"
    "[`AuthorizationResponse`](hv_apdp::models::AuthorizationResponse):\n"
    "`decision` (\"Allow\"/\"Deny\"/...), `reason`, `details`, and more.\n"
    "\n"
    "This drives the FULL production pipeline in-process \u2014 delegation-chain\n"
    "validation, intent, goal, intelligent policy selection, Cedar\n"
    "evaluation, strict-subset scope attenuation, enforcement effects \u2014 and\n"
    "is fail-closed: an unmatched request denies.";

constexpr const char* kAttenuateScopeDoc =
    "attenuate_scope($self, parent_scope_json, requested_scope_json)\n--\n\n"
    "Attenuate a requested sub-agent scope against a parent's granted scope\n"
    "using the REAL strict-subset validator (the same\n"
    "`validate_strict_subset` the platform enforces).\n"
    "\n"
    "`parent_scope_json` is a [`GrantedScope`] and `requested_scope_json` a\n"
    "[`RequestedScope`]. Returns a JSON string:\n"
    "  * on success \u2014 `{\"decision\":\"Allow\",\"granted_scope\":{...}}` with the\n"
    "    resolved (clamped) child scope;\n"
    "  * on a strict-subset violation \u2014 `{\"decision\":\"Deny\",\"reason\":\"...\",\n"
    "    \"violations\":[...]}`.\n"
    "\n"
    "Fail-closed: a child scope that is not a strict subset of the parent\n"
    "denies. This in-process check treats parent and child as one tenant\n"
    "and applies no tenant time-budget ceiling. Cross-tenant isolation and\n"
    "tenant time-budget clamps are enforced by a separate control plane,\n"
    "not by the in-process engine, which knows no tenants of its own and\n"
    "keeps no per-tenant budgets.";

// Method functions are stored untyped in the table; the flags say how the
// interpreter calls each one.
template <typename Function>
PyCFunction method_entry(Function function) {
  return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(function));
}

PyMethodDef kMethods[] = {
    {"ready", method_entry(py_ready), METH_NOARGS, kReadyDoc},
    {"add_policy", method_entry(py_add_policy), METH_VARARGS | METH_KEYWORDS, kAddPolicyDoc},
    {"authorize", method_entry(py_authorize), METH_VARARGS | METH_KEYWORDS, kAuthorizeDoc},
    {"attenuate_scope", method_entry(py_attenuate_scope), METH_VARARGS | METH_KEYWORDS, kAttenuateScopeDoc},
    {nullptr, nullptr, 0, nullptr},
};

PyType_Slot kSlots[] = {
    {Py_tp_doc, const_cast<char*>(kClassDoc)},
    {Py_tp_new, reinterpret_cast<void*>(policy_engine_new)},
    {Py_tp_methods, kMethods},
    {Py_tp_base, &PyBaseObject_Type},
    {Py_tp_dealloc, reinterpret_cast<void*>(policy_engine_dealloc)},
    {0, nullptr},
};

// "builtins" as the module part: the class reports __module__ "builtins".
PyType_Spec kSpec{
    "builtins.PolicyEngine",
    static_cast<int>(sizeof(EngineObject)),
    0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_VERSION_TAG,  // no BASETYPE: not subclassable; no HAVE_GC
    kSlots,
};

// Replaces the current exception with RuntimeError(message) caused by it.
void raise_caused_runtime_error(const char* message) {
  PyObject* type = nullptr;
  PyObject* cause = nullptr;
  PyObject* traceback = nullptr;
  PyErr_Fetch(&type, &cause, &traceback);
  PyErr_NormalizeException(&type, &cause, &traceback);
  if (cause != nullptr && traceback != nullptr) PyException_SetTraceback(cause, traceback);
  Py_XDECREF(type);
  Py_XDECREF(traceback);
  Ref error(PyObject_CallFunction(PyExc_RuntimeError, "s", message));
  if (!error) {
    Py_XDECREF(cause);
    return;  // the interpreter's own error stands
  }
  PyException_SetCause(error.get(), cause);  // takes the reference
  PyErr_SetObject(PyExc_RuntimeError, error.get());
}

}  // namespace

PyObject* policy_engine_type_object() {
  static PyObject* type = nullptr;  // set once; never released (the module is never torn down)
  if (type != nullptr) return type;
  PyObject* created = PyType_FromSpec(&kSpec);
  if (created == nullptr) {
    raise_caused_runtime_error("An error occurred while initializing class PolicyEngine");
    return nullptr;
  }
  type = created;
  return type;
}

}  // namespace halvern::python
