// Tests: tests/authz/authorize_details_test.cc.
#include "authz/decision_details.h"

#include <utility>

#include "authz/context_values.h"
#include "authz/enforcement_details.h"

namespace halvern {

json::Value policy_result_value(PolicyResult result) {
  json::Object object;
  object.reserve(8);
  object.set("policy_id", json::Value(std::move(result.policy_id)));
  if (result.policy_name) object.set("policy_name", json::Value(*result.policy_name));
  object.set("applicable", json::Value(result.applicable));
  object.set("decision", json::Value(std::move(result.decision)));
  object.set("reason", json::Value(result.reason));
  object.set("evaluation_time_ms", json::Value(result.evaluation_time_ms));
  if (const auto effect = enforcement_effect_name(result.enforcement_effect)) {
    object.set("enforcement_effect", json::Value(*effect));
  }
  if (result.obligations) object.set("obligations", obligations_to_value(*result.obligations));
  return json::Value(std::move(object));
}

json::Value intent_details_value(const IntentDeclaration& intent) {
  return json::Value(json::Object::from_entries({
      {"objective", json::Value(intent.objective)},
      {"category", json::Value(display_intent_category(intent.category))},
      {"risk_level", json::Value(risk_level_title(intent.risk_level))},
      {"has_justification", json::Value(intent.justification.has_value())},
      {"human_approved", json::Value(intent.human_approved)},
  }));
}

json::Value decision_details(const AuthorizationRequest& request, PipelineRecord& record) {
  json::Array results;
  results.reserve(record.results.size());
  for (PolicyResult& result : record.results) results.push_back(policy_result_value(std::move(result)));

  json::Object details;
  details.reserve(13);
  details.set("principal", json::Value(request.principal));
  details.set("action", json::Value(request.action));
  details.set("resource", json::Value(request.resource));
  details.set("context", std::move(record.context));
  details.set("evaluation_time_ms", json::Value(record.evaluation.evaluation_time_ms));
  details.set("policies_evaluated", text_array(record.evaluation.evaluation.policies_evaluated));
  details.set("policy_results", json::Value(std::move(results)));
  details.set("intent", request.intent ? intent_details_value(*request.intent) : json::Value());
  if (record.obligations) details.set("obligations", obligations_to_value(*record.obligations));
  const EnforcementOutcome& outcome = record.outcome;
  if (outcome.terminal && outcome.terminal->quarantine) {
    details.set("quarantine", quarantine_value(*outcome.terminal->quarantine));
  }
  if (record.approval_request_id) {
    details.set("escalation_required", json::Value(true));
    details.set("approval_request_id", json::Value(*record.approval_request_id));
  }
  if (auto enforcement = enforcement_value(outcome)) details.set("enforcement", std::move(*enforcement));
  return json::Value(std::move(details));
}

}  // namespace halvern
