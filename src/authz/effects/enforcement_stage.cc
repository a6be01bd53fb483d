// Tests: tests/authz/response_enforcement_outcome_test.cc.
#include "authz/effects/enforcement_stage.h"

#include <utility>

#include "platform/str_cat.h"

namespace halvern {

std::string downgrade_refused_reason(const DowngradeRefusal& refusal) {
  return str_cat("Downgrade to Allow refused (", refusal.code, "): ", refusal.reason);
}

void settle_enforcement(const EffectParts& parts, const AuthorizationRequest& request, PipelineRecord& record) {
  const EvaluationStage& stage = record.evaluation;
  // For any other decision the outcome is left as it was, and the settling below still runs.
  if (stage.decision == Decision::Deny) {
    record.outcome = apply_enforcement_effects(parts, *record.policies,
                                               EffectRequest{request, record.facts, record.execution_id},
                                               stage.evaluation, record.context, record.principal_attributes,
                                               principal_for_policies(request, record));
  }
  settle_final_decision(record);
}

void settle_final_decision(PipelineRecord& record) {
  EvaluationStage& stage = record.evaluation;
  EnforcementOutcome& outcome = record.outcome;
  // A failed intent validation denies by itself, so no policy downgrade may lift it. This has to
  // run before the chain below: an outcome holding only a downgrade then falls through to the
  // stage's own decision and reason. A terminal effect or an approval gate is kept.
  if (stage.intent_failed) {
    outcome.downgrade.reset();
    outcome.granting_permits.clear();
  }

  if (outcome.terminal) {
    record.decision = outcome.terminal->decision;
    record.reason = outcome.terminal->reason;
  } else if (outcome.approval_gate) {
    record.decision = Decision::Deny;
    record.reason = outcome.approval_gate->reason;
  } else if (outcome.downgrade) {
    record.decision = Decision::Allow;
    record.reason = outcome.downgrade->reason;
  } else if (outcome.downgrade_refused) {
    record.decision = Decision::Deny;
    record.reason = downgrade_refused_reason(*outcome.downgrade_refused);
  } else {
    record.decision = stage.decision;
    // The reason is moved out of the stage, so read record.reason, not stage.reason, from here on.
    record.reason = std::move(stage.reason);
  }
}

}  // namespace halvern
