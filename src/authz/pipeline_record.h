// The working record of one authorization: what the stages of
// AuthzService::authorize hand on to the later ones. It lives for one call
// and belongs to it alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "anomaly/anomaly_entry.h"
#include "authz/effects/enforcement_outcome.h"
#include "authz/evaluation_stage.h"
#include "authz/request_facts.h"
#include "models/authorization.h"
#include "models/obligations.h"
#include "platform/json_value.h"
#include "policy/policy_evaluator.h"

namespace halvern {

struct PipelineRecord {
  std::int64_t started_at_nanos = 0;              // the clock's monotonic reading at the start
  RequestFacts facts{};                             // the request checks' reading of the context
  std::optional<AnomalyKey> anomaly_key{};          // the anomaly-key check
  std::optional<std::string> policy_principal{};    // when the text reads otherwise (policy_principal_text)
  std::optional<IntentValidation> intent_validation{};  // the intent stage
  std::string execution_id{};                       // the request's, else a fresh "exec_" id
  json::Value context{};                            // the evaluation context
  json::Value principal_attributes{};
  // The one view of the policies that the evaluation, the effects' permit
  // check and completion read; taken for the evaluation, let go by
  // completion before the decision event.
  std::optional<PolicyEvaluator::Snapshot> policies{};
  EvaluationStage evaluation{};                     // the evaluation stage
  EnforcementOutcome outcome{};                     // the enforcement stage; empty unless it ran
  Decision decision = Decision::Deny;               // final
  std::string reason{};                             // final
  std::optional<std::string> approval_request_id{};  // filed for a require_approval gate
  std::vector<PolicyResult> results{};              // the evaluation's results as completed
  std::optional<Obligations> obligations{};         // merged, for an Allow
};

// The principal the policies are asked about: the record's policy_principal,
// else the request's own.
[[nodiscard]] inline std::string_view principal_for_policies(const AuthorizationRequest& request,
                                                             const PipelineRecord& record) {
  return record.policy_principal ? std::string_view(*record.policy_principal) : std::string_view(request.principal);
}

}  // namespace halvern
