// The enforcement stage: a Deny of the evaluation stage goes to the
// enforcement effects, and their outcome settles the final decision and
// reason.
#pragma once

#include <string>

#include "authz/effects/effect_parts.h"
#include "authz/effects/enforcement_outcome.h"
#include "authz/pipeline_record.h"
#include "models/authorization.h"

namespace halvern {

// "Downgrade to Allow refused ({code}): {reason}".
[[nodiscard]] std::string downgrade_refused_reason(const DowngradeRefusal& refusal);

// Settles record.decision and record.reason from record.outcome by the
// first of: the terminal effect (its decision and reason), the approval
// gate (Deny, its message), the downgrade (Allow, its message), the
// downgrade refusal (Deny, downgrade_refused_reason), else the evaluation
// stage's decision and reason (the reason moved out of the stage, which is
// not read for it again).
//
// A Deny of a failed intent validation is final: a downgrade the effects
// offer for it is dropped from the outcome with its granting permits, so
// it neither turns the Deny into Allow nor shows in the details. Its
// notices and other effects stand.
void settle_final_decision(PipelineRecord& record);

// Runs apply_enforcement_effects when the evaluation stage decided Deny (an
// Allow keeps the empty outcome), against the record's snapshot of the
// policies (which must be taken), on the request with the record's facts,
// execution id, evaluation context and principal attributes; then
// settle_final_decision.
void settle_enforcement(const EffectParts& parts, const AuthorizationRequest& request, PipelineRecord& record);

}  // namespace halvern
