// The details are laid out once, in templates over a sink of json_writer.h:
// json::ObjectBuilder builds the json::Object the C++ API returns,
// json::ObjectWriter appends the same object's JSON text straight to the
// response text (the Python module's route, which would otherwise build the
// value, write it and destroy it: a quarter of its work, and most of its
// allocations, went there). Both routes follow the one layout below, so
// their texts cannot drift apart; tests/authz/authorize_text_test.cc compares
// them over every key.
//
// Tests: tests/authz/response_details_test.cc, authorize_text_test.cc.
#include "authz/response/decision_details.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "authz/response/enforcement_details.h"
#include "platform/json_writer.h"
#include "platform/prefetch.h"

namespace halvern {

namespace {

using namespace json::literals;

constexpr json::Name kPolicyIdName = "policy_id"_name;
constexpr json::Name kPolicyNameName = "policy_name"_name;
constexpr json::Name kApplicableName = "applicable"_name;
constexpr json::Name kDecisionName = "decision"_name;
constexpr json::Name kReasonName = "reason"_name;
constexpr json::Name kEvaluationTimeName = "evaluation_time_ms"_name;
constexpr json::Name kEnforcementEffectName = "enforcement_effect"_name;
constexpr json::Name kObligationsName = "obligations"_name;

constexpr json::Name kObjectiveName = "objective"_name;
constexpr json::Name kCategoryName = "category"_name;
constexpr json::Name kRiskLevelName = "risk_level"_name;
constexpr json::Name kHasJustificationName = "has_justification"_name;
constexpr json::Name kHumanApprovedName = "human_approved"_name;

constexpr json::Name kPrincipalName = "principal"_name;
constexpr json::Name kActionName = "action"_name;
constexpr json::Name kResourceName = "resource"_name;
constexpr json::Name kContextName = "context"_name;
constexpr json::Name kPoliciesEvaluatedName = "policies_evaluated"_name;
constexpr json::Name kPolicyResultsName = "policy_results"_name;
constexpr json::Name kIntentName = "intent"_name;
constexpr json::Name kQuarantineName = "quarantine"_name;
constexpr json::Name kEscalationRequiredName = "escalation_required"_name;
constexpr json::Name kApprovalRequestIdName = "approval_request_id"_name;
constexpr json::Name kEnforcementName = "enforcement"_name;

// Room for the details' text but for the results: the request's names and
// the context, as callers usually send them.
constexpr std::size_t kDetailsTextRoom = 4096;
// Room for one policy result's text and its entry in policies_evaluated:
// some 130 bytes of names and punctuation and the result's texts (its id
// twice), for ids and names of a few dozen bytes.
constexpr std::size_t kPolicyResultTextRoom = 256;

// The members of a policy result that most results of one decision share:
// the decision is the same in all, the reason and the time share in few
// kinds, so the text writes them once per kind and copies them after.
struct SharedResultFields {
  bool applicable = false;
  Decision decision = Decision::Deny;
  std::string_view reason;
  std::uint64_t evaluation_time_ms = 0;

  // Reasons are the fixed static texts (policy_evaluator.h), so one reason
  // is one address: compared by it, not by its bytes. Equal texts at two
  // addresses would only be written as two kinds.
  friend bool operator==(const SharedResultFields& a, const SharedResultFields& b) {
    return a.applicable == b.applicable && a.decision == b.decision && a.reason.data() == b.reason.data() &&
           a.reason.size() == b.reason.size() && a.evaluation_time_ms == b.evaluation_time_ms;
  }
};
using SharedResultRun = json::RepeatedRun<SharedResultFields>;

// The layout of one policy result (decision_details.h). Called once per
// result, which it takes by reference: a by-value result would be moved
// whole (attenuation and obligations included) into a temporary and
// destroyed again.
template <typename Sink>
void put_policy_result(Sink& sink, PolicyResult& result, SharedResultRun& shared_run) {
  // Most results carry no effect: no lookup for them.
  std::optional<std::string_view> effect;
  if (result.enforcement_effect != EnforcementEffect::None) effect = enforcement_effect_name(result.enforcement_effect);
  const std::optional<std::string_view> name = result.policy_name();
  sink.reserve(5 + std::size_t{name.has_value()} + std::size_t{effect.has_value()} +
               std::size_t{result.obligations.has_value()});
  sink.member(kPolicyIdName, result.policy_id());
  if (name) sink.member(kPolicyNameName, *name);
  const SharedResultFields shared{result.applicable, result.decision, result.reason, result.evaluation_time_ms};
  sink.repeated(shared_run, shared, [&](Sink& run) {
    run.member(kApplicableName, shared.applicable);
    run.member(kDecisionName, decision_name(shared.decision));
    run.member(kReasonName, shared.reason);
    run.member(kEvaluationTimeName, shared.evaluation_time_ms);
  });
  if (effect) sink.member(kEnforcementEffectName, *effect);
  if (result.obligations) sink.member(kObligationsName, obligations_to_value(*result.obligations));
}

// Each result's label lies in an allocation of its own, seldom in cache
// when its result is written: the label a few results ahead is fetched.
constexpr std::size_t kLabelsFetchedAhead = 8;

void fetch_label_ahead(std::span<const PolicyResult> results, std::size_t writing) {
  const std::size_t ahead = writing + kLabelsFetchedAhead;
  if (ahead < results.size()) prefetch(results[ahead].label.block());
}

template <typename Sink>
void put_intent(Sink& sink, const IntentDeclaration& intent) {
  sink.reserve(5);
  sink.member(kObjectiveName, std::string_view(intent.objective));
  sink.member(kCategoryName, display_intent_category(intent.category));
  sink.member(kRiskLevelName, risk_level_title(intent.risk_level));
  sink.member(kHasJustificationName, intent.justification.has_value());
  sink.member(kHumanApprovedName, intent.human_approved);
}

// The layout of the details (decision_details.h). The request's texts are
// given as views: a value copies them (held inline in it when short), the
// text writes them. The rarer parts (obligations, quarantine, enforcement)
// are built as values on both routes: they are seldom present and have
// layouts of their own.
//
// Flattened, so that the entries' emplace_back, shared by every object
// through one ObjectBuilder::member, is inlined and not left out of line.
template <typename Sink>
[[gnu::flatten]] void put_decision_details(Sink& sink, const AuthorizationRequest& request, PipelineRecord& record) {
  // Reserved to the count written: an allocation grown past 1 KiB would
  // make the allocator consolidate its free chunks first.
  const EnforcementOutcome& outcome = record.outcome;
  const bool quarantined = outcome.terminal && outcome.terminal->quarantine;
  std::optional<json::Value> enforcement = enforcement_value(outcome);
  sink.reserve(8 + std::size_t{record.obligations.has_value()} + std::size_t{quarantined} +
               2 * std::size_t{record.approval_request_id.has_value()} + std::size_t{enforcement.has_value()});
  sink.member(kPrincipalName, std::string_view(request.principal));
  sink.member(kActionName, std::string_view(request.action));
  sink.member(kResourceName, std::string_view(request.resource));
  sink.member(kContextName, std::move(record.context));
  sink.member(kEvaluationTimeName, record.evaluation.evaluation_time_ms);
  sink.texts(kPoliciesEvaluatedName, std::span<const std::string>(record.evaluation.evaluation.policies_evaluated));
  SharedResultRun shared_run;
  const std::span<const PolicyResult> results(record.results);
  sink.objects(kPolicyResultsName, record.results, [&](Sink& element, PolicyResult& result) {
    fetch_label_ahead(results, static_cast<std::size_t>(&result - results.data()));
    put_policy_result(element, result, shared_run);
    // Nothing reads a result's label once written: let go while in cache.
    result.label = {};
  });
  if (request.intent) {
    sink.object(kIntentName, [&](Sink& inner) { put_intent(inner, *request.intent); });
  } else {
    sink.member(kIntentName, nullptr);
  }
  if (record.obligations) sink.member(kObligationsName, obligations_to_value(*record.obligations));
  if (quarantined) sink.member(kQuarantineName, quarantine_value(*outcome.terminal->quarantine));
  if (record.approval_request_id) {
    sink.member(kEscalationRequiredName, true);
    sink.member(kApprovalRequestIdName, std::move(*record.approval_request_id));
  }
  if (enforcement) sink.member(kEnforcementName, std::move(*enforcement));
}

}  // namespace

// An object, so that the details array constructs its element in place from it.
json::Object policy_result_value(PolicyResult&& result) {
  json::ObjectBuilder builder;
  SharedResultRun unused;
  put_policy_result(builder, result, unused);
  return builder.take();
}

json::Value intent_details_value(const IntentDeclaration& intent) {
  json::ObjectBuilder builder;
  put_intent(builder, intent);
  return json::Value(builder.take());
}

json::Value decision_details(const AuthorizationRequest& request, PipelineRecord& record) {
  json::ObjectBuilder builder;
  put_decision_details(builder, request, record);
  return json::Value(builder.take());
}

void append_decision_details(std::string& out, const AuthorizationRequest& request, PipelineRecord& record) {
  // Room for the usual details reserved at once, rather than the text grown
  // (and copied) a doubling at a time as the results are written. Room
  // reserved and not written costs no memory: pages untouched are never
  // faulted in.
  out.reserve(out.size() + kDetailsTextRoom + record.results.size() * kPolicyResultTextRoom);
  json::ObjectWriter writer(out);
  put_decision_details(writer, request, record);
  writer.close();
}

}  // namespace halvern
