/*
 * Turns one refusal into two separate outputs: the response returned to the caller and the lineage
 * event that records it. Both take principal, action and resource from the request as written,
 * while the event's agent id, tenant and root execution come from the request facts. The functions
 * share no state and nothing here ties the two outputs together, so a caller has to pass matching
 * reason text to both.
 */
#include "authz/internal/refusal.h"

#include <utility>

#include "authz/internal/evaluation_time.h"
#include "authz/internal/lineage_emission.h"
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
  // Taken before the details are built, so building them does not count towards the reported time.
  const std::uint64_t elapsed_ms = evaluation_time_ms(clock, started_at_nanos);
  json::Value details(authz::internal::object_of({
      {"principal", json::Value(request.principal)},
      {"action", json::Value(request.action)},
      {"resource", json::Value(request.resource)},
      {"agent_trust_state", json::Value(std::move(agent_trust_state))},
      {"evaluation_time_ms", json::Value(elapsed_ms)},
      {"denial_reason", json::Value(denial_reason)},
  }));
  return AuthorizationResponse{
      .decision = decision_text(Decision::Deny),
      .reason = std::move(reason),
      .request_id = new_uuid_string(request.request_id),
      .timestamp = clock.now(),
      .details = std::move(details),
  };
}

lineage::LineageEvent denial_event(const AuthorizationRequest& request, const RequestFacts& facts,
                                   std::string_view execution_id, std::string_view reason) {
  auto event = lineage::LineageEvent::policy_decision_made(execution_id, facts.principal.actor_id,
                                                           request.principal, request.action, request.resource,
                                                           decision_name(Decision::Deny));
  // std::get throws std::bad_variant_access unless the event holds this alternative, so this line
  // depends on the factory call above. The reference edits the event in place and is valid only
  // while the payload keeps that alternative.
  auto& payload = std::get<lineage::PolicyDecisionMade>(event.payload);
  payload.reason = std::string(reason);
  // A fixed zero, unlike the response, whose evaluation_time_ms is derived from started_at_nanos.
  payload.evaluation_ms = 0;
  set_enforcement_point(payload, request.server_enforcement_point);
  event.session_id = request.session_id;
  event.parent_execution_id = request.parent_execution_id;
  event.root_execution_id = facts.root_execution_id;
  event.tenant_id = facts.tenant_id;
  event.set_source(lineage::EventSource::Authz);
  return event;
}

void record_denial_event(lineage::LineagePublisher& publisher, const AuthorizationRequest& request,
                         const RequestFacts& facts, std::string_view execution_id, std::string_view reason) {
  emit_lineage_event(publisher, denial_event(request, facts, execution_id, reason));
}

void set_enforcement_point(lineage::PolicyDecisionMade& payload, EnforcementPoint point) {
  // A point without a name yields an empty optional, so the field is skipped rather than
  // overwritten with an empty string.
  if (const auto name = enforcement_point_name(point)) payload.enforcement_point = std::string(*name);
}

}  // namespace halvern
