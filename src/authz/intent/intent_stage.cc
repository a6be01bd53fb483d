// Tests: tests/authz/intent_stage_authorize_test.cc.
#include "authz/intent/intent_stage.h"

#include <algorithm>
#include <utility>

#include "approvals/approval_request.h"
#include "authz/context/approval_fingerprint.h"
#include "authz/internal/evaluation_time.h"
#include "authz/internal/object_of.h"
#include "authz/internal/pipeline_ids.h"
#include "authz/internal/refusal.h"

namespace halvern {

namespace {

// Files the approval request, announces the refusal and answers Deny.
AuthorizationResponse refuse_for_approval(const IntentParts& parts, const AuthorizationRequest& request,
                                          const RequestFacts& facts, std::int64_t started_at_nanos,
                                          IntentValidation validation, std::string fingerprint) {
  // Dereferenced unchecked: intent_stage has already returned when the request declares no intent.
  const IntentDeclaration& intent = *request.intent;
  // Measured before the approval request is filed and the event recorded, so the reported time
  // leaves those two out.
  const std::uint64_t elapsed_ms = evaluation_time_ms(parts.clock, started_at_nanos);
  std::string request_id = new_uuid_string(request.request_id);
  // The fingerprint is stored with the approval request, and intent_stage hands the same kind of
  // fingerprint to consume when a request comes with a token. That ties an approval to the request
  // it was filed for.
  std::string approval_id = create_approval_request(parts.approvals,
                                                    NewApprovalRequest{
                                                        .principal = request.principal,
                                                        .action = request.action,
                                                        .resource = request.resource,
                                                        .reason = std::string(kIntentApprovalReason),
                                                        .fingerprint = std::move(fingerprint),
                                                        .execution_id = request.execution_id,
                                                        .session_id = request.session_id,
                                                        .intent = intent_declaration_to_value(intent),
                                                    });
  // The execution id made here goes to the event alone; the response below carries the request's
  // own, which may be absent.
  record_denial_event(parts.publisher, request, facts, new_execution_id(request.execution_id), kIntentApprovalReason);

  json::Value intent_facts(authz::internal::object_of({
      {"objective", json::Value(intent.objective)},
      {"category", json::Value(display_intent_category(intent.category))},
      {"risk_level", json::Value(risk_level_title(intent.risk_level))},
  }));
  return AuthorizationResponse{
      .decision = decision_text(Decision::Deny),
      .reason = std::string(kIntentApprovalReason),
      .request_id = std::move(request_id),
      .timestamp = parts.clock.now(),
      .details = json::Value(authz::internal::object_of({
          {"principal", json::Value(request.principal)},
          {"action", json::Value(request.action)},
          {"resource", json::Value(request.resource)},
          {"intent", std::move(intent_facts)},
          {"evaluation_time_ms", json::Value(elapsed_ms)},
          {"escalation_required", json::Value(true)},
          {"approval_request_id", json::Value(std::move(approval_id))},
      })),
      .intent_validation = std::move(validation),
      .execution_id = request.execution_id,
  };
}

}  // namespace

// Matching is by wording, so the phrase must stay in step with the approval error that
// validate_intent writes. If the two drifted apart, a consumed approval would leave its error
// behind and the intent would stay invalid.
void drop_approval_notices(std::vector<std::string>& texts) {
  std::erase_if(texts,
                [](const std::string& text) { return text.find("requires human approval") != std::string::npos; });
}

std::expected<std::optional<IntentValidation>, AuthorizationResponse> intent_stage(
    const IntentParts& parts, const AuthorizationRequest& request, const RequestFacts& facts,
    std::int64_t started_at_nanos) {
  if (!request.intent) return std::nullopt;
  const IntentDeclaration& intent = *request.intent;
  IntentValidation validation = validate_intent(parts.policy, intent, request, parts.clock.now());
  // The decision rests on this flag, not on valid or errors. An intent marked human_approved gets
  // no approval error but keeps the flag, so it still needs a token here.
  if (!validation.requires_approval) return validation;

  std::string fingerprint = approval_fingerprint(request);
  // The token is tested first, so consume runs only when there is one. Consuming spends the
  // approval even when other errors then leave the validation invalid.
  if (intent.approval_token && parts.approvals.consume(*intent.approval_token, fingerprint)) {
    validation.requires_approval = false;
    // Notices go before valid is recomputed, since valid is read off what remains. With a
    // justification error and an approval error, one error is left and valid stays false; with the
    // approval error alone, the list empties and valid becomes true.
    drop_approval_notices(validation.errors);
    validation.valid = validation.errors.empty();
    return validation;
  }
  // The validation moves into the refusal with requires_approval still set, so the Deny response
  // shows the caller why it was stopped.
  return std::unexpected(
      refuse_for_approval(parts, request, facts, started_at_nanos, std::move(validation), std::move(fingerprint)));
}

}  // namespace halvern
