// Tests: tests/authz/authorize_decision_test.cc.
#include "authz/response/decision_completion.h"

#include <algorithm>
#include <utility>

#include "approvals/approval_request.h"
#include "authz/gates/request_guards.h"
#include "authz/intent/approval_fingerprint.h"
#include "authz/internal/entity_refs.h"
#include "authz/internal/lineage_emission.h"
#include "authz/internal/pipeline_ids.h"
#include "authz/response/decision_details.h"
#include "authz/service.h"
#include "models/authorization_json.h"

namespace halvern {

namespace {

// The string under `key` in an object context, for the event to hold for a
// while; null when absent or not a string.
json::Value* context_slot(json::Value& context, std::string_view key) {
  if (!context.is_object()) return nullptr;
  json::Value* value = context.as_object().find(key);
  return value != nullptr && value->is_string() ? value : nullptr;
}

// A context text short enough to be held in its value itself is copied for
// the event instead of lent, and the slot cleared: nothing goes back. The
// copy can throw; taking a longer text (a move) cannot.
void copy_short_text(json::Value*& slot, std::optional<std::string>& to) {
  if (slot == nullptr || slot->as_string().size() > json::Value::kInlineTextSize) return;
  to = std::string(slot->as_string());
  slot = nullptr;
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
  for (const std::string& permit : permits) {
    std::optional<Obligations> obligations = evaluator.get_obligations(permit);
    const auto listed = std::ranges::find(results, permit, &PolicyResult::policy_id);
    if (listed != results.end()) {
      listed->obligations = std::move(obligations);
      continue;
    }
    const std::optional<Policy> policy = evaluator.get_policy(permit);
    results.push_back(PolicyResult{
        .policy_id = permit,
        .policy_name = policy ? std::make_shared<const std::string>(policy->name) : nullptr,
        .applicable = false,
        .decision = Decision::Allow,
        .reason = kGrantingPermitReason,
        .evaluation_time_ms = 0,
        .enforcement_effect = EnforcementEffect::None,
        .obligations = std::move(obligations),
        .attenuation = ToolAttenuation{},
    });
  }
}

// The decision's policy_decision_made event, built from the response
// before its details are added: its execution id, decision and reason; the
// evaluation stage's policies evaluated and matched, determining policy and
// evaluation time; the intent's alignment; the context's delegation chain
// id; the server's enforcement point; the envelope's parent execution and
// session ids from the request, root execution and tenant ids from the
// context; source "ve-dera.authz".
//
// The event takes the texts it shares with the response and its details
// instead of copying them: the response's execution id and reason, the
// stage's lists and those of the context's three ids too long to be held
// in their values themselves (each left empty where it was until give_back
// returns it; shorter ids are copied, without an allocation of their own
// in the context). A publisher reads an event only during the call
// (lineage/publisher.h), so once the event is published its texts can go
// back. The texts of a request its caller gave up (`owned_request`, which
// is `request` or null) are taken for good. Only building the envelope and
// copying the short ids can throw, and they come before anything is taken.
class DecisionEventLoan {
 public:
  DecisionEventLoan(const AuthorizationRequest& request, AuthorizationRequest* owned_request, PipelineRecord& record,
                    AuthorizationResponse& response);
  DecisionEventLoan(const DecisionEventLoan&) = delete;
  DecisionEventLoan& operator=(const DecisionEventLoan&) = delete;

  [[nodiscard]] const lineage::LineageEvent& event() const { return event_; }

  // Puts the execution id, reason and context ids back where they came
  // from; what the details write of the request (principal, action,
  // resource, policies evaluated) is handed to `texts`.
  void give_back(AuthorizationResponse& response, DecisionTexts& texts) noexcept;

 private:
  lineage::LineageEvent event_;
  // The context's texts the event holds, and where each goes back.
  json::Value* delegation_chain_slot_ = nullptr;
  json::Value* root_execution_slot_ = nullptr;
  json::Value* tenant_slot_ = nullptr;
};

// The decision event with copies of the texts of `copied`, the request,
// when it is given; otherwise those are left empty for the event to take.
// One object returned on every path, so that it is built in place.
lineage::LineageEvent new_decision_event(const AuthorizationRequest* copied, std::string_view decision) {
  const bool copy = copied != nullptr;
  auto event = lineage::LineageEvent::policy_decision_made(
      "", "", copy ? std::string_view(copied->principal) : "", copy ? std::string_view(copied->action) : "",
      copy ? std::string_view(copied->resource) : "", decision);
  if (copy) {
    event.parent_execution_id = copied->parent_execution_id;
    event.session_id = copied->session_id;
  }
  return event;
}

// The texts move only after the envelope is built and the context's short
// texts are copied, the steps that can throw: from then on to give_back
// nothing can fail, so everything taken is sure to be returned.
DecisionEventLoan::DecisionEventLoan(const AuthorizationRequest& request, AuthorizationRequest* owned_request,
                                     PipelineRecord& record, AuthorizationResponse& response)
    : event_(new_decision_event(owned_request == nullptr ? &request : nullptr, response.decision)),
      delegation_chain_slot_(context_slot(record.context, "delegation_chain_id")),
      root_execution_slot_(context_slot(record.context, "root_execution_id")),
      tenant_slot_(context_slot(record.context, "tenant_id")) {
  event_.agent_id = lineage_actor_id(request.principal);
  event_.set_source(lineage::EventSource::Authz);
  auto& payload = std::get<lineage::PolicyDecisionMade>(event_.payload);
  if (response.intent_validation) payload.intent_aligned = response.intent_validation->action_aligned;
  payload.evaluation_ms = record.evaluation.evaluation_time_ms;
  set_enforcement_point(payload, request.server_enforcement_point);
  copy_short_text(delegation_chain_slot_, payload.delegation_chain_id);
  copy_short_text(root_execution_slot_, event_.root_execution_id);
  copy_short_text(tenant_slot_, event_.tenant_id);

  // Taken, not copied. The matched and determining policies are the
  // event's alone.
  EvaluationStage& stage = record.evaluation;
  if (response.execution_id) event_.execution_id = std::move(*response.execution_id);
  payload.reason = std::move(response.reason);
  payload.policies_evaluated = std::move(stage.evaluation.policies_evaluated);
  payload.policies_matched = std::move(stage.matched_policies);
  payload.determining_policy = std::move(stage.determining_policy);
  if (delegation_chain_slot_) payload.delegation_chain_id = std::move(*delegation_chain_slot_).take_string();
  if (root_execution_slot_) event_.root_execution_id = std::move(*root_execution_slot_).take_string();
  if (tenant_slot_) event_.tenant_id = std::move(*tenant_slot_).take_string();
  if (owned_request != nullptr) {
    payload.principal = std::move(owned_request->principal);
    payload.action = std::move(owned_request->action);
    payload.resource = std::move(owned_request->resource);
    event_.parent_execution_id = std::move(owned_request->parent_execution_id);
    event_.session_id = std::move(owned_request->session_id);
  }
}

void DecisionEventLoan::give_back(AuthorizationResponse& response, DecisionTexts& texts) noexcept {
  auto& payload = std::get<lineage::PolicyDecisionMade>(event_.payload);
  if (response.execution_id) *response.execution_id = std::move(event_.execution_id);
  response.reason = std::move(*payload.reason);
  texts.policies_evaluated = std::move(payload.policies_evaluated);
  texts.principal = std::move(payload.principal);
  texts.action = std::move(payload.action);
  texts.resource = std::move(payload.resource);
  if (delegation_chain_slot_) *delegation_chain_slot_ = json::Value(std::move(*payload.delegation_chain_id));
  if (root_execution_slot_) *root_execution_slot_ = json::Value(std::move(*event_.root_execution_id));
  if (tenant_slot_) *tenant_slot_ = json::Value(std::move(*event_.tenant_id));
}

}  // namespace

std::optional<Obligations> settle_obligations(std::vector<PolicyResult>& results, Decision decision) {
  if (decision != Decision::Allow) {
    for (PolicyResult& result : results) result.obligations.reset();
    return std::nullopt;
  }
  Obligations merged;
  for (const PolicyResult& result : results) {
    if (result.obligations) merged.merge(*result.obligations);
  }
  if (merged.empty()) return std::nullopt;
  return merged;
}

namespace {

// All of the completion but the details: the response without them, and in
// `texts` what the details write of the request.
AuthorizationResponse response_without_details(const AuthzService& service, const AuthorizationRequest& request,
                                      PipelineRecord& record, AuthorizationRequest* owned_request,
                                      DecisionTexts& texts) {
  const EnforcementOutcome& outcome = record.outcome;
  if (outcome.approval_gate && !outcome.terminal) {
    record.approval_request_id = file_approval_request(service, request, *outcome.approval_gate);
  }
  record.results = std::move(record.evaluation.evaluation.policy_results);
  if (outcome.downgrade && record.decision == Decision::Allow) {
    attach_granting_permits(*service.policy_evaluator, outcome.granting_permits, record.results);
  }
  record.obligations = settle_obligations(record.results, record.decision);

  AuthorizationResponse response{
      .decision = decision_text(record.decision),
      .reason = std::move(record.reason),
      .request_id = owned_request != nullptr && owned_request->request_id ? std::move(*owned_request->request_id)
                                                                          : new_uuid_string(request.request_id),
      .timestamp = service.clock->now(),
  };
  response.intent_validation = std::move(record.intent_validation);
  response.execution_id = std::move(record.execution_id);

  // The event goes out before the details are written, so that the texts it
  // shares with them need one copy, not two.
  DecisionEventLoan loan(request, owned_request, record, response);
  emit_lineage_event(*service.publisher, loan.event());
  loan.give_back(response, texts);
  return response;
}

}  // namespace

AuthorizationResponse complete_decision(const AuthzService& service, const AuthorizationRequest& request,
                                        PipelineRecord& record, AuthorizationRequest* owned_request) {
  DecisionTexts texts;
  AuthorizationResponse response = response_without_details(service, request, record, owned_request, texts);
  response.details = decision_details(request, record, std::move(texts));
  return response;
}

// The details go straight into the text between its two parts: the same
// bytes as complete_decision's response written whole, without the details
// value built, written and destroyed.
std::expected<std::string, std::string> complete_decision_text(const AuthzService& service,
                                                                const AuthorizationRequest& request,
                                                                PipelineRecord& record,
                                                                AuthorizationRequest* owned_request) {
  DecisionTexts texts;
  const AuthorizationResponse response = response_without_details(service, request, record, owned_request, texts);
  auto text = begin_authorization_response(response);
  if (!text) return text;
  append_decision_details(*text, request, record, std::move(texts));
  finish_authorization_response(*text, response);
  return text;
}

}  // namespace halvern
