// Tests: tests/authz/authorize_details_test.cc.
#include "authz/decision_details.h"

#include <string_view>
#include <utility>
#include <vector>

#include "authz/enforcement_details.h"
#include "authz/internal/object_of.h"

namespace halvern {

namespace {

// The keys of a policy result, built once. Copying a key held inline is a
// copy of its fixed 24 bytes, where building one from its text copies a
// length known only at run time, once per entry of every result.
const json::Key kPolicyIdKey("policy_id");
const json::Key kPolicyNameKey("policy_name");
const json::Key kApplicableKey("applicable");
const json::Key kDecisionKey("decision");
const json::Key kReasonKey("reason");
const json::Key kEvaluationTimeKey("evaluation_time_ms");
const json::Key kEnforcementEffectKey("enforcement_effect");
const json::Key kObligationsKey("obligations");

}  // namespace

// Built as a list of entries in their final order: the keys are fixed and
// distinct, so no key needs the lookup set() makes nor the look for repeats
// from_entries makes. Called once per result, which it takes by reference:
// a by-value result would be moved whole (attenuation and obligations
// included) into a temporary and destroyed again. An object, so that the
// details array constructs its element in place from it.
json::Object policy_result_value(PolicyResult&& result) {
  const std::optional<std::string_view> effect = enforcement_effect_name(result.enforcement_effect);
  json::Object::Entries entries;
  entries.reserve(5 + std::size_t{result.policy_name != nullptr} + std::size_t{effect.has_value()} +
                  std::size_t{result.obligations.has_value()});
  entries.emplace_back(kPolicyIdKey, std::move(result.policy_id));
  // Copied from a view: straight into the entry's text, not through a
  // temporary string moved in.
  if (result.policy_name) entries.emplace_back(kPolicyNameKey, std::string_view(*result.policy_name));
  entries.emplace_back(kApplicableKey, result.applicable);
  entries.emplace_back(kDecisionKey, std::move(result.decision));
  entries.emplace_back(kReasonKey, result.reason);
  entries.emplace_back(kEvaluationTimeKey, result.evaluation_time_ms);
  if (effect) entries.emplace_back(kEnforcementEffectKey, *effect);
  if (result.obligations) entries.emplace_back(kObligationsKey, obligations_to_value(*result.obligations));
  return json::Object::from_distinct_entries(std::move(entries));
}

json::Value intent_details_value(const IntentDeclaration& intent) {
  return json::Value(authz_internal::object_of({
      {"objective", json::Value(intent.objective)},
      {"category", json::Value(display_intent_category(intent.category))},
      {"risk_level", json::Value(risk_level_title(intent.risk_level))},
      {"has_justification", json::Value(intent.justification.has_value())},
      {"human_approved", json::Value(intent.human_approved)},
  }));
}

// Fixed, distinct keys in their final order, as for a policy result. The
// request's texts are moved in, each allocated once for the event and the
// details.
json::Value decision_details(const AuthorizationRequest& request, PipelineRecord& record, DecisionTexts&& texts) {
  using namespace std::string_view_literals;
  json::Array results;
  results.reserve(record.results.size());
  for (PolicyResult& result : record.results) results.emplace_back(policy_result_value(std::move(result)));
  json::Array policies_evaluated;
  policies_evaluated.reserve(texts.policies_evaluated.size());
  for (std::string& policy : texts.policies_evaluated) policies_evaluated.emplace_back(std::move(policy));

  // Reserved to the count written: an allocation grown past 1 KiB would
  // make the allocator consolidate its free chunks first.
  const EnforcementOutcome& outcome = record.outcome;
  const bool quarantined = outcome.terminal && outcome.terminal->quarantine;
  std::optional<json::Value> enforcement = enforcement_value(outcome);
  json::Object::Entries details;
  details.reserve(8 + std::size_t{record.obligations.has_value()} + std::size_t{quarantined} +
                  2 * std::size_t{record.approval_request_id.has_value()} + std::size_t{enforcement.has_value()});
  details.emplace_back("principal"sv, std::move(texts.principal));
  details.emplace_back("action"sv, std::move(texts.action));
  details.emplace_back("resource"sv, std::move(texts.resource));
  details.emplace_back("context"sv, std::move(record.context));
  details.emplace_back("evaluation_time_ms"sv, record.evaluation.evaluation_time_ms);
  details.emplace_back("policies_evaluated"sv, std::move(policies_evaluated));
  details.emplace_back("policy_results"sv, std::move(results));
  details.emplace_back("intent"sv, request.intent ? intent_details_value(*request.intent) : json::Value());
  if (record.obligations) details.emplace_back("obligations"sv, obligations_to_value(*record.obligations));
  if (quarantined) details.emplace_back("quarantine"sv, quarantine_value(*outcome.terminal->quarantine));
  if (record.approval_request_id) {
    details.emplace_back("escalation_required"sv, true);
    details.emplace_back("approval_request_id"sv, std::move(*record.approval_request_id));
  }
  if (enforcement) details.emplace_back("enforcement"sv, std::move(*enforcement));
  return json::Value(json::Object::from_distinct_entries(std::move(details)));
}

}  // namespace halvern
