// The policy_decision_made event of a request refused before any policy is
// evaluated (the governance, run-handle, agent, delegation-chain and intent
// approval gates).
#pragma once

#include <string_view>

#include "authz/request_facts.h"
#include "lineage/event.h"
#include "lineage/publisher.h"
#include "models/authorization.h"

namespace halvern {

// The event: execution id as given; agent_id = lineage_actor_id(principal);
// the request's session_id and parent_execution_id; root_execution_id and
// tenant_id from the request's facts (its context's texts); details
// {"source": "ve-dera.authz"}; payload principal, action, resource, decision
// Deny, the reason, evaluation_ms 0, no policies, and the server's
// enforcement point when the request carries one. Throws InternalFault only
// when the OS random source fails (the event id).
[[nodiscard]] lineage::LineageEvent denial_event(const AuthorizationRequest& request, const RequestFacts& facts,
                                                 std::string_view execution_id, std::string_view reason);

// Publishes denial_event(...) best effort (emit_lineage_event).
void record_denial_event(lineage::LineagePublisher& publisher, const AuthorizationRequest& request,
                         const RequestFacts& facts, std::string_view execution_id, std::string_view reason);

// Writes the point's name ("gateway" or "secrets_broker") into the payload,
// replacing any earlier text; EnforcementPoint::None leaves it as it was.
void set_enforcement_point(lineage::PolicyDecisionMade& payload, EnforcementPoint point);

}  // namespace halvern
