/*
 * Words and assembles the Deny answer of a refusal, taking the elapsed time and the timestamp from
 * one clock and leaving the request unchanged.
 */
#include "authz/response/deny_response.h"

#include <utility>

#include "authz/internal/evaluation_time.h"
#include "authz/internal/object_of.h"
#include "authz/internal/pipeline_ids.h"
#include "platform/str_cat.h"

namespace halvern {

std::string agent_not_trusted_reason(std::string_view agent_id, AgentTrustState state) {
  return str_cat("Agent '", agent_id, "' has trust state '", agent_trust_state_name(state),
                 "' \u2014 only trusted agents may be authorized");
}

AuthorizationResponse build_deny_response(const Clock& clock, const AuthorizationRequest& request,
                                          std::int64_t started_at_nanos, std::string reason,
                                          std::string agent_trust_state, std::string_view denial_reason) {
  // Taken before the details are built, so it covers the time since started_at_nanos but not the
  // assembly of the response.
  const std::uint64_t elapsed_ms = evaluation_time_ms(clock, started_at_nanos);
  // The denial_reason here is the fixed code for programs to match; the readable reason goes into
  // the response itself.
  json::Value details(authz_internal::object_of({
      {"principal", json::Value(request.principal)},
      {"action", json::Value(request.action)},
      {"resource", json::Value(request.resource)},
      {"agent_trust_state", json::Value(std::move(agent_trust_state))},
      {"evaluation_time_ms", json::Value(elapsed_ms)},
      {"denial_reason", json::Value(denial_reason)},
  }));
  // The request is const, so its id is copied here, where the completed decision path moves it.
  return AuthorizationResponse{
      .decision = decision_text(Decision::Deny),
      .reason = std::move(reason),
      .request_id = new_uuid_string(request.request_id),
      .timestamp = clock.now(),
      .details = std::move(details),
  };
}

}  // namespace halvern
