// Method bodies of the engine: read the text, run the operation, write the
// answer, and word each failure with its method's prefix. Covered through
// the module by tests/python.
#include "python/engine.h"

#include <utility>

#include "attenuation/attenuate_scope.h"
#include "models/authorization_json.h"
#include "models/policy_json.h"
#include "platform/clock.h"

#ifndef HALVERN_VERSION
#error "HALVERN_VERSION must name the package version"
#endif

namespace halvern::python {
namespace {

CallError value_error(std::string_view prefix, const json::Error& error) {
  return CallError{ErrorKind::Value, std::string(prefix) + error.to_string()};
}

CallError runtime_error(std::string_view prefix, std::string_view message) {
  return CallError{ErrorKind::Runtime, std::string(prefix) + std::string(message)};
}

}  // namespace

CallResult<Engine> Engine::create() {
  auto service = AuthzService::new_in_memory();
  if (!service) return std::unexpected(runtime_error("engine init: ", service.error().message()));
  return Engine(std::move(*service));
}

CallResult<void> Engine::add_policy(std::string_view policy_json) {
  auto value = json::parse(policy_json);
  if (!value) return std::unexpected(value_error("invalid policy JSON: ", value.error()));
  fill_policy_defaults(*value, utc_now());
  auto policy = policy_from_value(*value);
  if (!policy) return std::unexpected(value_error("policy does not match schema: ", policy.error()));
  auto added = service_->add_policy(std::move(*policy));
  if (!added) return std::unexpected(runtime_error("add_policy failed: ", added.error().message()));
  return {};
}

CallResult<void> Engine::authorize(std::string_view request_json, std::string& out) {
  out.clear();
  auto request = parse_authorization_request(request_json);
  if (!request) return std::unexpected(value_error("invalid request JSON: ", request.error()));
  // The request is ours to give up: its context is not copied. Only the
  // response's text is wanted, so the service writes it without building
  // the response whole.
  auto written = service_->authorize_text(std::move(*request), out, AuthorizeOptions{.omit_goal_action_count = false});
  if (!written && written.error().kind() == AuthzErrorKind::Json) {
    return std::unexpected(runtime_error("response serialization failed: ", written.error().text()));
  }
  if (!written) return std::unexpected(runtime_error("authorize failed: ", written.error().message()));
  return {};
}

CallResult<std::string> attenuate_scope_call(std::string_view parent_scope_json,
                                             std::string_view requested_scope_json) {
  auto result = attenuate_scope(parent_scope_json, requested_scope_json);
  if (!result) return std::unexpected(CallError{ErrorKind::Value, std::move(result.error().message)});
  return std::move(*result);
}

std::string_view version() { return HALVERN_VERSION; }

}  // namespace halvern::python
