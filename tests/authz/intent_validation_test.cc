// Intent validation: each check, its texts, and the order of the findings.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "authz/intent/intent_validation.h"

namespace halvern {
namespace {

// validate_intent takes the policy, the declared intent, the request and the current time as
// arguments, so these tests need no service and no clock. The helper intent builds a minimal
// declaration, validate runs it with the default policy at this fixed moment, and each test varies
// the fields it is about. Findings are either errors, which make the intent invalid, or warnings,
// which report a misaligned action or resource without refusing it. An expired intent ends the
// validation before the other checks.
constexpr UtcTime kNow{1'700'000'000, 0};
// Medium is the risk level reported for a declaration that sets none.
constexpr std::string_view kApprovalError =
    "Intent with category 'financial_operation' and risk level 'Medium' requires human approval";

// Justification, risk level, expiry, parent and expected lists keep their defaults, so a test sets
// only what it checks.
IntentDeclaration intent(IntentCategoryKind kind, std::string objective = "help the customer") {
  IntentDeclaration declared;
  declared.objective = std::move(objective);
  declared.category = IntentCategory{kind, {}};
  return declared;
}

// The default action and resource align with customer_support, so a test that leaves them alone
// gets no alignment warning for that category.
IntentValidation validate(const IntentDeclaration& declared, std::string action = R"(Action::"read")",
                          std::string resource = R"(Document::"report")") {
  const AuthorizationRequest request{.principal = R"(Agent::"a1")", .action = std::move(action),
                                     .resource = std::move(resource)};
  return validate_intent(IntentPolicy{}, declared, request, kNow);
}

TEST(IntentValidation, AnExpiredIntentReportsOnlyItsExpiry) {
  // Everything else is wrong too: a blank objective, a missing justification, a category that
  // needs approval, and an unknown action and resource. Comparing the whole result shows that none
  // of this is reported once the intent has expired.
  IntentDeclaration declared = intent(IntentCategoryKind::FinancialOperation, " ");
  declared.expires_at = UtcTime{kNow.seconds - 1, 0};
  EXPECT_EQ(validate(declared, "Action::\"nope\"", "Nope::\"x\""),
            (IntentValidation{.valid = false, .expired = true, .errors = {"Intent has expired"}}));

  declared.expires_at = kNow;  // expiring now is not expired
  EXPECT_FALSE(validate(declared).expired);
}

TEST(IntentValidation, ActionAlignment) {
  struct Case {
    IntentCategoryKind category;
    std::vector<std::string> expected_actions;
    std::string action;
    bool aligned;
  };
  using K = IntentCategoryKind;
  // Without expected actions, the verb after the last "::" is stripped of its quotes and looked up
  // among the category's verbs, so App::Action::"chat" counts as chat. With expected actions, the
  // full action text must equal one of them, so "read" does not cover Action::"read".
  const Case cases[] = {
      {K::CustomerSupport, {}, R"(Action::"read")", true},
      {K::CustomerSupport, {}, "read", true},
      {K::CustomerSupport, {}, R"("read")", false},          // no "::": the quotes stay
      {K::CustomerSupport, {}, R"(Action::"Read")", false},  // case matters
      {K::CustomerSupport, {}, R"(App::Action::"chat")", true},
      {K::CustomerSupport, {}, "Action::", false},
      {K::FinancialOperation, {}, R"(Action::"approve")", true},
      {K::CodeGeneration, {}, R"(Action::"approve")", false},
      {K::Custom, {}, "Action::", true},                    // every verb, the empty one too
      {K::CustomerSupport, {"read"}, R"(Action::"read")", false},  // the whole text must match
      {K::CustomerSupport, {R"(Action::"delete")"}, R"(Action::"delete")", true},
  };
  for (const Case& c : cases) {
    IntentDeclaration declared = intent(c.category);
    declared.expected_actions = c.expected_actions;
    const IntentValidation result = validate(declared, c.action);
    EXPECT_EQ(result.action_aligned, c.aligned) << c.action;
    if (!c.aligned) {
      // Only the first warning is compared, so a further warning about the resource would not fail
      // the case.
      EXPECT_EQ(result.warnings.front(),
                "Action '" + c.action + "' may not align with declared intent objective: 'help the customer'");
    }
  }
}

TEST(IntentValidation, ResourceAlignment) {
  struct Case {
    IntentCategoryKind category;
    std::vector<std::string> expected_resources;
    std::string resource;
    bool aligned;
  };
  using K = IntentCategoryKind;
  // Here the entity type decides, not the name. Unlike an action, a resource does not have its
  // namespace skipped: App::Document is not accepted where Document is. A text without a type
  // fails for customer_support but passes for system_administration and custom.
  const Case cases[] = {
      {K::CustomerSupport, {}, R"(Document::"report")", true},
      {K::CustomerSupport, {}, R"(App::Document::"report")", false},
      {K::CustomerSupport, {}, "report", false},
      {K::SystemAdministration, {}, "report", true},
      {K::Custom, {}, "anything", true},
      {K::ExternalIntegration, {}, R"(Webhook::"w")", true},
      {K::Research, {"report"}, R"(Document::"report")", false},
      {K::Research, {"report"}, "report", true},
  };
  for (const Case& c : cases) {
    IntentDeclaration declared = intent(c.category);
    declared.expected_resources = c.expected_resources;
    const IntentValidation result = validate(declared, R"(Action::"read")", c.resource);
    EXPECT_EQ(result.resource_aligned, c.aligned) << c.resource;
    if (!c.aligned) {
      // The full list is compared, so the action must not add a warning of its own; read suits
      // both categories that have a misaligned row.
      EXPECT_EQ(result.warnings,
                std::vector<std::string>{"Resource '" + c.resource + "' may not align with declared intent"});
    }
  }
}

TEST(IntentValidation, JustificationApprovalAndParentIntent) {
  using K = IntentCategoryKind;
  // This category needs a justification but no approval at the default risk level, so exactly one
  // error is expected.
  IntentDeclaration declared = intent(K::SystemAdministration);
  EXPECT_EQ(validate(declared).errors,
            std::vector<std::string>{"Category 'system_administration' requires justification"});
  declared.justification = "";  // present, even empty, satisfies the rule
  EXPECT_TRUE(validate(declared).valid);

  declared = intent(K::FinancialOperation);
  declared.justification = "month end";
  // The lowest level used here shows that the category alone is enough to demand approval.
  declared.risk_level = RiskLevel::Low;
  IntentValidation result = validate(declared);
  EXPECT_TRUE(result.requires_approval);
  EXPECT_EQ(result.errors,
            std::vector<std::string>{
                "Intent with category 'financial_operation' and risk level 'Low' requires human approval"});
  declared.human_approved = true;  // suppresses the error, not the requirement
  result = validate(declared);
  EXPECT_TRUE(result.requires_approval);
  EXPECT_TRUE(result.valid);

  // Research needs no approval as a category, so the risk level decides: critical demands it, high
  // does not yet.
  declared = intent(K::Research);
  declared.risk_level = RiskLevel::Critical;
  EXPECT_TRUE(validate(declared).requires_approval);
  declared.risk_level = RiskLevel::High;
  EXPECT_FALSE(validate(declared).requires_approval);

  // A no-break space counts as blank, so this id is treated as empty. An absent parent id is fine,
  // as the checks before this one show.
  declared.parent_intent_id = " \u00A0";
  EXPECT_EQ(validate(declared).errors, std::vector<std::string>{"Parent intent ID cannot be empty when specified"});
  declared.parent_intent_id = "p1";
  EXPECT_TRUE(validate(declared).valid);
}

TEST(IntentValidation, ErrorsFollowTheOrderOfTheChecks) {
  // Unlike expiry, these errors do not end the validation: all four are collected. The objective
  // holds only spaces and a tab and counts as empty.
  IntentDeclaration declared = intent(IntentCategoryKind::FinancialOperation, " \t ");
  declared.parent_intent_id = "";
  const IntentValidation result = validate(declared, R"(Action::"chat")", R"(Document::"d")");
  EXPECT_EQ(result.errors, (std::vector<std::string>{"Intent objective cannot be empty",
                                                     "Category 'financial_operation' requires justification",
                                                     std::string(kApprovalError),
                                                     "Parent intent ID cannot be empty when specified"}));
  EXPECT_FALSE(result.valid);
  // The misaligned action appears in its flag but not among the errors compared above.
  EXPECT_FALSE(result.action_aligned);
  EXPECT_TRUE(result.capability_matched);
  EXPECT_TRUE(result.requires_approval);
}

TEST(IntentValidation, CustomCategoriesMatchByTheirText) {
  IntentPolicy policy;
  // The assignment replaces the whole default list, so under this policy ops is the only category
  // that demands approval.
  policy.approval_required = {IntentCategory::custom("ops")};
  IntentDeclaration declared = intent(IntentCategoryKind::Custom);
  declared.category = IntentCategory::custom("ops");
  const AuthorizationRequest request{.principal = "p", .action = "a", .resource = "r"};
  EXPECT_EQ(validate_intent(policy, declared, request, kNow).errors,
            std::vector<std::string>{
                "Intent with category 'custom:ops' and risk level 'Medium' requires human approval"});
  // The text is compared with case, so Ops is another category than ops and passes without
  // approval.
  declared.category = IntentCategory::custom("Ops");
  EXPECT_TRUE(validate_intent(policy, declared, request, kNow).valid);
}

}  // namespace
}  // namespace halvern
