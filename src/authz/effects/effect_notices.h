// The escalate and observe notices: effects that leave the decision alone
// and only announce that a policy asked for human review (escalate) or runs
// in monitor mode (observe).
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "authz/effects/effect_notice.h"
#include "authz/effects/effect_parts.h"
#include "policy/policy_evaluator.h"

namespace halvern {

// One notice per policy that decided Deny (applicable, decision Deny)
// with the escalate effect: reason "Agent action escalated to SOC/HITL by
// policy {id} (enforcement_effect=escalate)". Each is announced, in the
// order of `results`, as a governance_escalation_raised event (source
// "ve-dera.authz.escalate") when the principal's agent resolves and the
// event's limits hold; the notice is kept either way. Returned sorted by
// policy id (byte order, stable). Never fails.
[[nodiscard]] std::vector<EffectNotice> emit_escalate_notices(const EffectParts& parts, const EffectRequest& on,
                                                              std::span<const PolicyResult> results);

// As emit_escalate_notices, for the observe effect: reason "Agent action
// observed (monitor mode) by policy {id} (enforcement_effect=observe)",
// event governance_policy_observed, source "ve-dera.authz.observe".
[[nodiscard]] std::vector<EffectNotice> emit_observe_notices(const EffectParts& parts, const EffectRequest& on,
                                                             std::span<const PolicyResult> results);

// Whether the result is one of the policies that decided the Deny.
[[nodiscard]] inline bool decides_deny(const PolicyResult& result) {
  return result.applicable && result.decision == Decision::Deny;
}

}  // namespace halvern
