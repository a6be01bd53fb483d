// Tests: tests/authz/authorize_decision_test.cc, authorize_text_test.cc.
#include "authz/response/decision_completion.h"

#include <algorithm>
#include <utility>

#include "approvals/approval_request.h"
#include "authz/context/approval_fingerprint.h"
#include "authz/internal/lineage_emission.h"
#include "authz/internal/pipeline_ids.h"
#include "authz/internal/refusal.h"
#include "authz/response/decision_details.h"
#include "models/authorization_json.h"
#include "platform/text_index.h"
#include "platform/text_map.h"

namespace halvern {

namespace {

// The approval request of a require_approval gate; its id goes into the
// details. The request no longer holds its context: the evaluation context
// gives the same fingerprint.
std::string file_approval_request(ApprovalMap& approvals, const AuthorizationRequest& request,
                                  const json::Value& evaluation_context, const EffectNotice& gate) {
  return create_approval_request(approvals,
                                 NewApprovalRequest{
                                     .principal = request.principal,
                                     .action = request.action,
                                     .resource = request.resource,
                                     .reason = gate.reason,
                                     .fingerprint = approval_fingerprint(request, evaluation_context),
                                     .execution_id = request.execution_id,
                                     .session_id = request.session_id,
                                     .intent = request.intent ? intent_declaration_to_value(*request.intent)
                                                              : json::Value(),
                                 });
}

// A downgraded Allow carries the obligations of the permits that grant it,
// as the snapshot the request was decided in holds them. The results are
// found by id through an index of their positions: thousands of granting
// permits against thousands of results stay linear.
void attach_granting_permits(const PolicyEvaluator::Snapshot& policies, const std::vector<std::string>& permit_ids,
                             std::vector<PolicyResult>& results) {
  const auto id_at = [&results](std::size_t position) -> std::string_view { return results[position].policy_id(); };
  TextIndex<TextHash> listed;  // keyed: policy ids are chosen by whoever loads policies
  listed.reset(results.size() + permit_ids.size());
  for (std::size_t i = 0; i < results.size(); ++i) {
    if (listed.find(results[i].policy_id(), id_at) == listed.kAbsent) listed.add(i, id_at);
  }
  for (GrantingPermit& permit : policies.granting_permits(permit_ids)) {
    if (const std::size_t place = listed.find(permit.label.id(), id_at); place != listed.kAbsent) {
      results[place].obligations = std::move(permit.obligations);
      continue;
    }
    results.push_back(PolicyResult{
        .label = std::move(permit.label),
        .applicable = false,
        .decision = Decision::Allow,
        .enforcement_effect = EnforcementEffect::None,
        .reason = kGrantingPermitReason,
        .evaluation_time_ms = 0,
        .obligations = std::move(permit.obligations),
    });
    listed.add(results.size() - 1, id_at);
  }
}

// All of the completion but the details and the event: the approval gate's
// request, the completed results and obligations, and the response.
AuthorizationResponse response_without_details(const CompletionParts& parts, AuthorizationRequest& request,
                                               PipelineRecord& record) {
  const EnforcementOutcome& outcome = record.outcome;
  if (outcome.approval_gate && !outcome.terminal) {
    record.approval_request_id = file_approval_request(parts.approvals, request, record.context,
                                                       *outcome.approval_gate);
  }
  record.results = std::move(record.evaluation.evaluation.policy_results);
  if (outcome.downgrade && record.decision == Decision::Allow) {
    attach_granting_permits(*record.policies, outcome.granting_permits, record.results);
  }
  // Nothing reads the policies after this: writers need not wait on the rest.
  record.policies.reset();
  record.obligations = settle_obligations(record.results, record.decision);

  AuthorizationResponse response{
      .decision = decision_text(record.decision),
      .reason = std::move(record.reason),
      .request_id = new_uuid_string(std::move(request.request_id)),
      .timestamp = parts.clock.now(),
  };
  response.intent_validation = std::move(record.intent_validation);
  response.execution_id = std::move(record.execution_id);
  return response;
}

// The decision's policy_decision_made event: the response's decision,
// reason and execution id (given, copied or taken by the caller), and its
// intent validation's alignment; the evaluation stage's policies evaluated
// and matched, determining policy and evaluation time; the request's
// principal (agent_id its reading's actor_id), action, resource, server
// enforcement point, parent execution and session ids; the facts' delegation
// chain id, root execution id and tenant; source "ve-dera.authz". Takes the
// request's, the stage's and the facts' texts: nothing reads them after.
lineage::LineageEvent decision_event(const AuthorizationResponse& response, std::string reason,
                                     std::optional<std::string> execution_id, AuthorizationRequest&& request,
                                     PipelineRecord& record) {
  auto event = lineage::LineageEvent::policy_decision_made("", std::move(record.facts.principal.actor_id), "", "", "",
                                                           response.decision);
  auto& payload = std::get<lineage::PolicyDecisionMade>(event.payload);
  payload.principal = std::move(request.principal);
  payload.action = std::move(request.action);
  payload.resource = std::move(request.resource);
  payload.reason = std::move(reason);
  EvaluationStage& stage = record.evaluation;
  payload.policies_evaluated = std::move(stage.evaluation.policies_evaluated);
  payload.policies_matched = std::move(stage.matched_policies);
  payload.determining_policy = std::move(stage.determining_policy);
  payload.evaluation_ms = stage.evaluation_time_ms;
  if (response.intent_validation) payload.intent_aligned = response.intent_validation->action_aligned;
  payload.delegation_chain_id = std::move(record.facts.delegation_chain_id);
  set_enforcement_point(payload, request.server_enforcement_point);
  if (execution_id) event.execution_id = std::move(*execution_id);
  event.parent_execution_id = std::move(request.parent_execution_id);
  event.session_id = std::move(request.session_id);
  event.root_execution_id = std::move(record.facts.root_execution_id);
  event.tenant_id = std::move(record.facts.tenant_id);
  event.set_source(lineage::EventSource::Authz);
  return event;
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

// The response is returned: the event copies the texts it shares with it.
AuthorizationResponse complete_decision(const CompletionParts& parts, AuthorizationRequest&& request,
                                        PipelineRecord& record) {
  AuthorizationResponse response = response_without_details(parts, request, record);
  response.details = decision_details(request, record);
  emit_lineage_event(parts.publisher, decision_event(response, response.reason, response.execution_id,
                                                     std::move(request), record));
  return response;
}

// The details go straight into the text between its two parts: the same
// bytes as complete_decision's response written whole, without the details
// value built, written and destroyed. Once the text is written (or could
// not be), the response is done with, and the event takes its texts.
std::expected<void, std::string> complete_decision_text(const CompletionParts& parts, AuthorizationRequest&& request,
                                                        PipelineRecord& record, std::string& out) {
  AuthorizationResponse response = response_without_details(parts, request, record);
  auto written = begin_authorization_response(response, out);
  if (written) {
    append_decision_details(out, request, record);
    finish_authorization_response(out, response);
  }
  emit_lineage_event(parts.publisher, decision_event(response, std::move(response.reason),
                                                     std::move(response.execution_id), std::move(request), record));
  return written;
}

}  // namespace halvern
