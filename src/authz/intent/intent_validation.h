// Intent validation: a declared intent checked against the request it comes
// with and against the service's IntentPolicy.
#pragma once

#include <vector>

#include "models/authorization.h"
#include "models/intent.h"
#include "platform/time.h"

namespace halvern {

// What the service demands of declared intents.
struct IntentPolicy {
  // Categories whose intents must carry a justification.
  std::vector<IntentCategory> justification_required{{IntentCategoryKind::FinancialOperation, {}},
                                                     {IntentCategoryKind::SystemAdministration, {}},
                                                     {IntentCategoryKind::SecurityCompliance, {}}};
  // Categories whose intents always need human approval.
  std::vector<IntentCategory> approval_required{{IntentCategoryKind::FinancialOperation, {}}};
  // The highest risk level allowed without human approval.
  RiskLevel max_unapproved_risk = RiskLevel::High;

  friend bool operator==(const IntentPolicy&, const IntentPolicy&) = default;
};

// Checks, in this order (errors and warnings keep that order):
//  1. expiry: `now` later than expires_at gives exactly {valid false,
//     expired true, errors ["Intent has expired"]} and no other check runs;
//  2. an objective that is blank after trimming: error
//     "Intent objective cannot be empty";
//  3. action alignment: with expected_actions, the whole action must equal
//     an entry; otherwise the action's verb (after the last "::", outer
//     double quotes removed; the whole text without "::") must be one of the
//     category's verbs (custom: any). Else warning "Action '{action}' may
//     not align with declared intent objective: '{objective}'" and
//     action_aligned false;
//  4. resource alignment: with expected_resources, the whole resource must
//     equal an entry; otherwise its entity type (entity_type_of) must be one
//     of the category's types (system_administration and custom: any). Else
//     warning "Resource '{resource}' may not align with declared intent" and
//     resource_aligned false;
//  5. a category in justification_required without a justification (an
//     empty one counts as given): error "Category '{category}' requires
//     justification";
//  6. approval: requires_approval when the category is in approval_required
//     or the risk level is above max_unapproved_risk; then, unless
//     human_approved, error "Intent with category '{category}' and risk level
//     '{Risk}' requires human approval";
//  7. a parent_intent_id that is blank after trimming: error
//     "Parent intent ID cannot be empty when specified".
// Every error clears `valid`; warnings never do. capability_matched stays
// true. Categories are written by display_intent_category, risk levels by
// risk_level_title. Pure and thread-safe.
[[nodiscard]] IntentValidation validate_intent(const IntentPolicy& policy, const IntentDeclaration& intent,
                                               const AuthorizationRequest& request, UtcTime now);

}  // namespace halvern
