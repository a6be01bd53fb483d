// The intent stage: a declared intent is validated against the service's
// IntentPolicy, and a request whose intent needs human approval proceeds
// only with an approval granted for exactly this request.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "approvals/approval_map.h"
#include "authz/intent/intent_validation.h"
#include "authz/request_facts.h"
#include "lineage/publisher.h"
#include "models/authorization.h"
#include "platform/clock.h"

namespace halvern {

// What the intent stage takes of the service.
struct IntentParts {
  const IntentPolicy& policy;
  const Clock& clock;
  ApprovalMap& approvals;                // an approval consumed, or a request filed
  lineage::LineagePublisher& publisher;  // the refusal's event
};

inline constexpr std::string_view kIntentApprovalReason = "Intent requires human approval before proceeding";

// Removes, in place, every text containing "requires human approval"; the
// others keep their order.
void drop_approval_notices(std::vector<std::string>& texts);

// Without an intent: none (the response carries no intent_validation).
// Otherwise validate_intent against the policy, at the clock's now. When approval is required and the intent's
// approval_token names an approved, unconsumed approval filed for this
// request's fingerprint, that approval is consumed and the requirement and
// its error are dropped (valid again when no other error remains); the
// validation is returned. Intent errors do not stop the request here.
// Still requiring approval: a new approval request is filed, the refusal
// is published (its event reads the request's facts), and the Deny
// response comes back as the error: reason
// kIntentApprovalReason, details {"principal", "action", "resource",
// "intent": {"objective", "category", "risk_level"}, "evaluation_time_ms",
// "escalation_required": true, "approval_request_id"}, the validation, and
// the request's own execution_id (absent when it has none).
[[nodiscard]] std::expected<std::optional<IntentValidation>, AuthorizationResponse> intent_stage(
    const IntentParts& parts, const AuthorizationRequest& request, const RequestFacts& facts,
    std::int64_t started_at_nanos);

}  // namespace halvern
