// How an enforcement outcome shows in the details of a decided request: the
// "quarantine" object of a quarantine, and the flat "enforcement" object.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "authz/effects/enforcement_outcome.h"
#include "platform/json_value.h"

namespace halvern {

// One {"policy_id", "reason"} object per escalate notice, in the notices'
// order; other notices are skipped (the details' "escalations", written only
// when not empty).
[[nodiscard]] json::Array policy_reason_entries(std::span<const EffectNotice> notices);

// terminate 1, quarantine 2, sever_subtree 3, revoke 4; every other effect 0.
[[nodiscard]] std::uint64_t effect_severity(EnforcementEffect effect);

// {"reason", "anomaly_score", "contributing_features": [{"name", "value",
// "baseline_median", "baseline_p95", "contribution"}], "model_version" (text
// or null), "policy_id"}; numbers that are not finite are written as null.
[[nodiscard]] json::Value quarantine_value(const QuarantineDetail& detail);

// None when the outcome holds nothing: no terminal effect, approval gate,
// downgrade or refusal, and no escalation, observation or attenuation.
// Otherwise one flat object built in parts, a later part replacing an
// earlier part's key in its first position:
//  1. terminal: "effect", "severity", "reason" (its code), "lift_required",
//     "policy_id", then with sever data "severed", "descendants_severed",
//     "root_run_handle_id" and "sever_failure" (each when present);
//  2. escalations: "side_effects" (every notice, class "side_effect"), then
//     "escalations" ({"policy_id", "reason"} of the escalate notices);
//  3. approval gate: "effect", "class" "gate", "severity", "policy_id", "reason";
//  4. downgrade: the same with class "allow_downgrade";
//  5. refusal: the same with class "downgrade_refused" and its code as
//     "reason", then "detail" (its message);
//  6. "observations", 7. "attenuations": one object per notice, class
//     "allow_downgrade" (attenuations add "narrowed", "descendants_affected").
[[nodiscard]] std::optional<json::Value> enforcement_value(const EnforcementOutcome& outcome);

}  // namespace halvern
