// Tests: tests/authz/authorize_decision_test.cc.
#include "authz/decision_completion.h"

#include <algorithm>
#include <utility>

#include "approvals/approval_request.h"
#include "authz/approval_fingerprint.h"
#include "authz/decision_details.h"
#include "authz/entity_refs.h"
#include "authz/lineage_emission.h"
#include "authz/pipeline_ids.h"
#include "authz/request_context.h"
#include "authz/request_guards.h"
#include "authz/service.h"

namespace halvern {

namespace {

// Returns a copy, so the text stays usable after the context it came from has been moved away.
std::optional<std::string> context_text(const json::Value& context, std::string_view key) {
  const std::string* text = context_string(context, key);
  return text ? std::optional<std::string>(*text) : std::nullopt;
}

// The approval request of a require_approval gate; its id goes into the details.
std::string file_approval_request(const AuthzService& service, const AuthorizationRequest& request,
                                  const EffectNotice& gate) {
  return create_approval_request(*service.approvals,
                                 NewApprovalRequest{
                                     .principal = request.principal,
                                     .action = request.action,
                                     .resource = request.resource,
                                     .reason = gate.reason,
                                     .fingerprint = approval_fingerprint(request),
                                     .execution_id = request.execution_id,
                                     .session_id = request.session_id,
                                     .intent = request.intent ? intent_declaration_to_value(*request.intent)
                                                              : json::Value(),
                                 });
}

// A downgraded Allow carries the current obligations of the permits that
// grant it.
void attach_granting_permits(const PolicyEvaluator& evaluator, const std::vector<std::string>& permits,
                             std::vector<PolicyResult>& results) {
  // Obligations are asked of the evaluator here, per permit, rather than taken from what the
  // evaluation left in the results.
  for (const std::string& permit : permits) {
    std::optional<Obligations> obligations = evaluator.get_obligations(permit);
    // The search also covers entries appended by earlier rounds, so a permit listed twice still
    // ends up with one result.
    const auto listed = std::ranges::find(results, permit, &PolicyResult::policy_id);
    if (listed != results.end()) {
      // Assigned even when the evaluator has none, which clears whatever obligations the result
      // held before.
      listed->obligations = std::move(obligations);
      continue;
    }
    const std::optional<Policy> policy = evaluator.get_policy(permit);
    // The permit had no result of its own, so this entry is marked not applicable, with no
    // enforcement effect and zero evaluation time; its obligations are what settle_obligations
    // later merges. The name stays null when the evaluator no longer gives the policy.
    results.push_back(PolicyResult{
        .policy_id = permit,
        .policy_name = policy ? std::make_shared<const std::string>(policy->name) : nullptr,
        .applicable = false,
        .decision = std::string(kAllowDecision),
        .reason = kGrantingPermitReason,
        .evaluation_time_ms = 0,
        .enforcement_effect = EnforcementEffect::None,
        .obligations = std::move(obligations),
        .attenuation = ToolAttenuation{},
    });
  }
}

}  // namespace

// Makes the results and the merged obligations agree with the final decision. Any text other than
// exactly "Allow" strips the obligations from every result and gives none; an Allow leaves each
// result's own in place and returns their union as merge() builds it, in result order.
std::optional<Obligations> settle_obligations(std::vector<PolicyResult>& results, std::string_view decision) {
  if (decision != "Allow") {
    for (PolicyResult& result : results) result.obligations.reset();
    return std::nullopt;
  }
  Obligations merged;
  for (const PolicyResult& result : results) {
    if (result.obligations) merged.merge(*result.obligations);
  }
  // Nothing to oblige is reported as none, so a caller has one empty case to handle and not two.
  if (merged.empty()) return std::nullopt;
  return merged;
}

DecisionEventContext decision_event_context(const json::Value& context) {
  return DecisionEventContext{
      .delegation_chain_id = context_text(context, "delegation_chain_id"),
      .root_execution_id = context_text(context, "root_execution_id"),
      .tenant_id = context_text(context, "tenant_id"),
  };
}

// The stage and context are taken by reference: moving the whole stage into
// a parameter only to take three of its members would cost a move and a
// destruction of everything else it holds.
lineage::LineageEvent decision_event(const AuthorizationRequest& request, EvaluationStage&& stage,
                                     const AuthorizationResponse& response, DecisionEventContext&& context) {
  // A response without an execution id gives the event an empty one. The view points into
  // `response`, which outlives this call.
  const std::string_view execution_id = response.execution_id ? std::string_view(*response.execution_id) : "";
  auto event = lineage::LineageEvent::policy_decision_made(execution_id, lineage_actor_id(request.principal),
                                                           request.principal, request.action, request.resource,
                                                           response.decision);
  // std::get throws if the payload holds another alternative, so this relies on
  // policy_decision_made having built a PolicyDecisionMade.
  auto& payload = std::get<lineage::PolicyDecisionMade>(event.payload);
  payload.reason = response.reason;
  // From here on the stage is used up: its lists and determining policy are moved into the
  // payload, and the caller must not read them afterwards.
  payload.policies_evaluated = std::move(stage.evaluation.policies_evaluated);
  payload.policies_matched = std::move(stage.matched_policies);
  payload.determining_policy = std::move(stage.determining_policy);
  payload.delegation_chain_id = std::move(context.delegation_chain_id);
  // Left unset without an intent validation, which keeps "no intent" apart from "not aligned". It
  // is read from the response, so the response must have received the validation first.
  if (response.intent_validation) payload.intent_aligned = response.intent_validation->action_aligned;
  payload.evaluation_ms = stage.evaluation_time_ms;
  set_enforcement_point(payload, request.server_enforcement_point);
  event.parent_execution_id = request.parent_execution_id;
  event.root_execution_id = std::move(context.root_execution_id);
  event.session_id = request.session_id;
  event.tenant_id = std::move(context.tenant_id);
  event.set_source(lineage::EventSource::Authz);
  return event;
}

// Turns the finished pipeline record into the response and publishes the decision's lineage event.
// The record is consumed on the way, member by member, so the order of the steps decides what each
// one can still read.
AuthorizationResponse complete_decision(const AuthzService& service, const AuthorizationRequest& request,
                                        PipelineRecord& record) {
  const EnforcementOutcome& outcome = record.outcome;
  // A terminal outcome files no approval request even when a gate is present. The id is stored in
  // the record before the details are built from it.
  if (outcome.approval_gate && !outcome.terminal) {
    record.approval_request_id = file_approval_request(service, request, *outcome.approval_gate);
  }
  // Moved out first because the next two steps append to these results and edit their obligations.
  record.results = std::move(record.evaluation.evaluation.policy_results);
  // Both conditions are needed: a downgrade whose final decision is not Allow gets no granting
  // permits.
  if (outcome.downgrade && record.decision == "Allow") {
    attach_granting_permits(*service.policy_evaluator, outcome.granting_permits, record.results);
  }
  // Runs after the permits are attached, so their obligations join the merge. If a downgraded
  // Allow has one granting permit outside the results, that permit is appended above and its
  // obligations are counted here.
  record.obligations = settle_obligations(record.results, record.decision);
  DecisionEventContext event_context = decision_event_context(record.context);  // the details take the context

  // Decision and reason leave the record here, which is why the comparisons with "Allow" come
  // earlier.
  AuthorizationResponse response{
      .decision = std::move(record.decision),
      .reason = std::move(record.reason),
      .request_id = new_uuid_string(request.request_id),
      .timestamp = service.clock->now(),
  };
  // Built while the record still holds its intent validation and execution id, which the next two
  // lines move into the response.
  response.details = decision_details(request, record);
  response.intent_validation = std::move(record.intent_validation);
  response.execution_id = std::move(record.execution_id);

  // Comes last because the event reads decision, reason, execution id and intent validation from
  // the completed response, and takes over what remains of the evaluation.
  emit_lineage_event(*service.publisher,
                     decision_event(request, std::move(record.evaluation), response, std::move(event_context)));
  return response;
}

}  // namespace halvern
