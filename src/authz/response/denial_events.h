// The policy_decision_made event of a request refused before any policy is
// evaluated (the governance, run-handle, agent, delegation-chain and intent
// approval gates), and the escalations a decision's details list.
#pragma once

#include <span>
#include <string_view>

#include "authz/effects/effect_notice.h"
#include "lineage/event.h"
#include "lineage/publisher.h"
#include "models/authorization.h"
#include "platform/json_value.h"

namespace halvern {

// The event: execution id as given; agent_id = lineage_actor_id(principal);
// the request's session_id and parent_execution_id; root_execution_id and
// tenant_id from the request context when they are JSON strings; details
// {"source": "ve-dera.authz"}; payload principal, action, resource, decision
// Deny, the reason, evaluation_ms 0, no policies, and the server's
// enforcement point when the request carries one. Throws InternalFault only
// when the OS random source fails (the event id).
[[nodiscard]] lineage::LineageEvent denial_event(const AuthorizationRequest& request, std::string_view execution_id,
                                                 std::string_view reason);

// Publishes denial_event(...) best effort (emit_lineage_event).
void record_denial_event(lineage::LineagePublisher& publisher, const AuthorizationRequest& request,
                         std::string_view execution_id, std::string_view reason);

// One {"policy_id", "reason"} object per escalate notice, in the notices'
// order; other notices are skipped. The pipeline writes the array under the
// details key "escalations" only when it is not empty.
[[nodiscard]] json::Array policy_reason_entries(std::span<const EffectNotice> notices);

}  // namespace halvern
