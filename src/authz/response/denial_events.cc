/*
 * Builds and publishes the decision event of a refusal, and holds the enforcement point setter
 * that the completed decision path uses too. The request and facts are only read and their texts
 * copied, so a caller can still answer from them afterwards.
 */
#include "authz/response/denial_events.h"

#include <string>

#include "authz/internal/entity_refs.h"
#include "authz/internal/lineage_emission.h"

namespace halvern {

lineage::LineageEvent denial_event(const AuthorizationRequest& request, const RequestFacts& facts,
                                   std::string_view execution_id, std::string_view reason) {
  auto event = lineage::LineageEvent::policy_decision_made(execution_id, lineage_actor_id(request.principal),
                                                           request.principal, request.action, request.resource,
                                                           decision_name(Decision::Deny));
  // A reference into the event's own variant, so the writes below land in the event that is
  // returned.
  auto& payload = std::get<lineage::PolicyDecisionMade>(event.payload);
  payload.reason = std::string(reason);
  // No policy ran, so the event says 0; build_deny_response puts the refusal's elapsed time in its
  // details.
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
  // A point without a name skips the assignment, so callers need not test for one first.
  if (const auto name = enforcement_point_name(point)) payload.enforcement_point = std::string(*name);
}

}  // namespace halvern
