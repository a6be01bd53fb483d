// Tests: tests/authz/authorize_decision_test.cc.
#include "authz/evaluation_stage.h"

#include <cstddef>
#include <string_view>
#include <utility>

#include "authz/internal/evaluation_time.h"
#include "platform/result_macros.h"

namespace halvern {

namespace {

bool decided(const PolicyResult& result) {
  return result.applicable && (result.decision == Decision::Allow || result.decision == Decision::Deny);
}

void settle_decision(EvaluationStage& stage, const IntentValidation* validation) {
  const Decision cedar = stage.evaluation.decision;
  if (validation != nullptr && !validation->valid && !validation->errors.empty()) {
    stage.decision = Decision::Deny;
    stage.reason = std::string(kIntentValidationFailed) + join_with_comma(validation->errors);
    stage.intent_failed = true;
    return;
  }
  stage.decision = cedar;
  const bool alignment_warning = validation != nullptr && cedar == Decision::Allow && !validation->action_aligned;
  stage.reason = alignment_warning ? kEvaluationCompletedWithWarning : kEvaluationCompleted;
}

}  // namespace

std::string join_with_comma(const std::vector<std::string>& texts) {
  std::string joined;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) joined += ", ";
    joined += texts[i];
  }
  return joined;
}

AuthzResult<void> evaluate_policies(const PolicyEvaluator::Snapshot& policies, const Clock& clock,
                                    const AuthorizationRequest& request,
                                    std::string_view principal, const json::Value& context,
                                    const json::Value& principal_attributes,
                                    const IntentValidation* intent_validation, std::int64_t started_at_nanos,
                                    EvaluationStage& stage) {
  HALVERN_ASSIGN_OR_RETURN(
      stage.evaluation, policies.evaluate(principal, request.action, request.resource, context, principal_attributes));
  stage.evaluation_time_ms = evaluation_time_ms(clock, started_at_nanos);
  settle_decision(stage, intent_validation);
  // Reserved to the most there can be, not grown a doubling at a time: with
  // thousands of results every growth would move the ids gathered so far.
  // Room reserved and not used is never touched, so it costs no pass over
  // the results to count them first. The ids are read from
  // policies_evaluated, which lists each result's id in order in one dense
  // array: a result's own id lies in its label, an allocation apart, which
  // among thousands of results is seldom in cache by now.
  const std::vector<PolicyResult>& results = stage.evaluation.policy_results;
  const std::vector<std::string>& ids = stage.evaluation.policies_evaluated;
  const auto id_of = [&](std::size_t i) -> std::string_view {
    return ids.size() == results.size() ? std::string_view(ids[i]) : results[i].policy_id();
  };
  stage.matched_policies.reserve(results.size());
  for (std::size_t i = 0; i < results.size(); ++i) {
    if (!stage.determining_policy && results[i].applicable) stage.determining_policy = std::string(id_of(i));
    if (decided(results[i])) stage.matched_policies.emplace_back(id_of(i));
  }
  return {};
}

}  // namespace halvern
