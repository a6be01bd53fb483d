// The engine behind one PolicyEngine object, in plain C++: the method bodies
// of the Python module take and return UTF-8 texts and report failures as
// CallError values; the glue (policy_engine.cc) turns those into Python
// objects and exceptions. Nothing here knows Python.
//
// Thread-safety: an Engine may be called from any thread; the interpreter
// lock that the module holds for every call keeps calls on one engine from
// overlapping. Methods throw only on internal faults (allocation failure, a
// failing random source), which the module's entry guard turns into
// EngineFault.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "authz/service.h"

namespace halvern::python {

// The Python exception a method body asks for, with its full message.
enum class ErrorKind { Value, Runtime };

struct CallError {
  ErrorKind kind;
  std::string message;
};

template <typename T>
using CallResult = std::expected<T, CallError>;

class Engine {
 public:
  // Builds the service over fresh in-memory storage. Failure: Runtime
  // "engine init: {service error}".
  [[nodiscard]] static CallResult<Engine> create();

  // Whether the engine holds its service (always, from create() on).
  [[nodiscard]] bool ready() const { return service_.use_count() > 0; }

  // Loads one policy (models/policy_json.h for the form). Failures:
  //   Value "invalid policy JSON: {reader error with line and column}"
  //   Value "policy does not match schema: {record error}"
  //   Runtime "add_policy failed: {service error}"
  // A failure before the service is reached leaves the engine unchanged.
  [[nodiscard]] CallResult<void> add_policy(std::string_view policy_json);

  // Decides one request (models/authorization_json.h for both forms) and
  // writes the response as compact JSON in place of `out`'s text, in its
  // storage (left empty on failure). Failures:
  //   Value "invalid request JSON: {reader error with line and column}"
  //   Runtime "authorize failed: {service error}"
  //   Runtime "response serialization failed: {writer error}"
  [[nodiscard]] CallResult<void> authorize(std::string_view request_json, std::string& out);

 private:
  explicit Engine(std::shared_ptr<AuthzService> service) : service_(std::move(service)) {}

  // Held from construction to destruction; the last engine holding it
  // destroys the service with everything it owns.
  std::shared_ptr<AuthzService> service_;
};

// The scope attenuation check; it uses no engine state. Failures: Value
// "invalid parent scope JSON: ..." or "invalid requested scope JSON: ...".
[[nodiscard]] CallResult<std::string> attenuate_scope_call(std::string_view parent_scope_json,
                                                           std::string_view requested_scope_json);

// The package version, "0.2.2".
[[nodiscard]] std::string_view version();

}  // namespace halvern::python
