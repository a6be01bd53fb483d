// The policy evaluation stage: one Cedar evaluation through the policy
// evaluator, turned into the pipeline's decision and reason.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "models/authorization.h"
#include "models/authz_error.h"
#include "platform/clock.h"
#include "platform/json_value.h"
#include "policy/policy_evaluator.h"

namespace halvern {

inline constexpr std::string_view kEvaluationCompleted = "Policy evaluation completed";
inline constexpr std::string_view kEvaluationCompletedWithWarning =
    "Policy evaluation completed (intent alignment warning)";
inline constexpr std::string_view kIntentValidationFailed = "Intent validation failed: ";

struct EvaluationStage {
  PolicyEvaluation evaluation{};
  std::uint64_t evaluation_time_ms = 0;  // from the request's start to the end of the evaluation
  Decision decision = Decision::Deny;      // Allow or Deny
  std::string reason{};
  // The intent validation overruled Cedar; such a Deny is final.
  bool intent_failed = false;
  // Applicable results decided Allow or Deny, in result order.
  std::vector<std::string> matched_policies{};
  std::optional<std::string> determining_policy{};  // the first applicable result
};

// The texts joined with ", ".
[[nodiscard]] std::string join_with_comma(const std::vector<std::string>& texts);

// Evaluates `principal` (the request's, or the one policies are asked
// about instead: principal_for_policies) with the request's action and
// resource, the evaluation context and principal attributes against the
// snapshot of the policies into `stage` (its time read on `clock`), which must be fresh
// (default-constructed): it is filled in place, since a stage returned by
// value would be moved whole twice more on its way into the pipeline's
// record. An evaluator error is returned
// unchanged and leaves `stage` as it was. The decision is Cedar's, except
// that an intent validation that is not valid and has errors makes it Deny
// with "Intent validation failed: {errors joined}". A Cedar Allow whose
// valid intent's action is not aligned stays Allow with the
// alignment-warning reason; everything else is "Policy evaluation completed".
[[nodiscard]] AuthzResult<void> evaluate_policies(const PolicyEvaluator::Snapshot& policies, const Clock& clock,
                                                  const AuthorizationRequest& request, std::string_view principal,
                                                  const json::Value& context, const json::Value& principal_attributes,
                                                  const IntentValidation* intent_validation,
                                                  std::int64_t started_at_nanos, EvaluationStage& stage);

}  // namespace halvern
