// The intent stage through AuthzService::authorize: validation, the approval
// demand, and approvals honoured once.
#include <string>

#include "authz/intent_stage.h"
#include "authorize_fixture.h"

namespace halvern {
namespace {

using testing_support::request_from;
using testing_support::response_text;
using testing_support::TestService;

// These tests send JSON requests through a TestService and check what an intent does to the
// decision. SetUp adds a policy permitting everything, so the denials here come from the intent
// and not from a forbid. A refusal for approval files an entry in the service's approvals and puts
// its id in the response details. The tests approve that id, then send it back inside the intent
// as approval_token, in that order. Both arguments here are spliced in as raw JSON, so extra must
// begin with a comma and add whole members.
AuthorizationRequest with_intent(std::string intent, std::string extra = "") {
  return request_from(R"({"principal":"Agent::\"a1\"","action":"Action::\"read\"","resource":"Document::\"d1\"",)"
                      R"("request_id":"req-1","context":{"tenant_id":"t1"},"intent":)" +
                      intent + extra + "}");
}

// The justification is present so that the approval demand is the only error; leaving it out adds
// a second one, which OtherIntentErrorsSurviveAnApproval relies on.
const std::string kPayment = R"({"objective":"pay invoice","category":"financial_operation",)"
                             R"("justification":"due","risk_level":"low"})";

class IntentStage : public ::testing::Test {
 protected:
  void SetUp() override { test.add_policy("allow", "permit(principal, action, resource);"); }
  TestService test;
};

TEST_F(IntentStage, AnIntentWithinPolicyIsValidatedAndPassed) {
  const auto response = test.decide(with_intent(R"({"objective":"answer","category":"customer_support"})"));
  EXPECT_EQ(response.decision, "Allow");
  ASSERT_TRUE(response.intent_validation);
  EXPECT_TRUE(response.intent_validation->valid);
  EXPECT_FALSE(response.intent_validation->requires_approval);
  // An intent that passes files nothing for a human to look at.
  EXPECT_EQ(test.service->approvals->size(), 0u);

  // With no intent in the request, the validation result is absent rather than a passing one.
  const auto plain = test.decide(request_from(R"({"principal":"p","action":"read","resource":"doc","context":{}})"));
  EXPECT_FALSE(plain.intent_validation);
}

TEST_F(IntentStage, AnIntentNeedingApprovalIsRefusedWithANewApprovalRequest) {
  const auto response = test.decide(with_intent(kPayment));
  // Fatal on purpose: the next line dereferences the id that only an approval refusal puts in the
  // details.
  ASSERT_EQ(response.decision, "Deny");
  const std::string approval_id(response.details.find("approval_request_id")->as_string());
  EXPECT_TRUE(approval_id.starts_with("appr_"));
  // The prefix "appr_" takes 5 characters and the generated part 36.
  EXPECT_EQ(approval_id.size(), 41u);
  std::string text = response_text(response);
  // The id is new on each run, so it is swapped for a fixed text before the whole response is
  // compared, key order included.
  text.replace(text.find(approval_id), approval_id.size(), "appr_ID");
  EXPECT_EQ(text,
            R"({"decision":"Deny","reason":"Intent requires human approval before proceeding","request_id":)"
            R"("req-1","timestamp":"2026-01-01T00:00:00Z","details":{"principal":"Agent::\"a1\"","action":)"
            R"("Action::\"read\"","resource":"Document::\"d1\"","intent":{"objective":"pay invoice","category":)"
            R"("financial_operation","risk_level":"Low"},"evaluation_time_ms":0,"escalation_required":true,)"
            R"("approval_request_id":"appr_ID"},"error":null,"intent_validation":{"valid":false,)"
            R"("action_aligned":true,"resource_aligned":true,"capability_matched":true,"expired":false,)"
            R"("requires_approval":true,"errors":["Intent with category 'financial_operation' and risk level )"
            R"('Low' requires human approval"],"warnings":[]}})");

  const auto filed = test.service->approvals->get(approval_id);
  ASSERT_TRUE(filed);
  EXPECT_EQ(filed->reason, kIntentApprovalReason);
  EXPECT_FALSE(filed->execution_id);  // the request had none
  EXPECT_EQ(filed->intent.find("objective")->as_string(), "pay invoice");
  const auto events = test.events();
  ASSERT_EQ(events.size(), 1u);
  // The decision event gets a generated execution id, while the filed approval keeps the absence.
  EXPECT_TRUE(events[0].execution_id.starts_with("exec_"));
  EXPECT_EQ(testing_support::decision_payload(events[0]).reason, kIntentApprovalReason);

  // Saying it was approved is not an approval.
  const auto claimed = test.decide(with_intent(
      R"({"objective":"pay invoice","category":"financial_operation","justification":"due","human_approved":true})",
      R"(,"execution_id":"exec-7")"));
  EXPECT_EQ(claimed.reason, kIntentApprovalReason);
  // The claim clears the error text but not the demand, so the refusal cannot be resting on the
  // errors list alone.
  EXPECT_TRUE(claimed.intent_validation->errors.empty());
  EXPECT_EQ(claimed.execution_id, "exec-7");
  // One entry from the first refusal and one from this: each refusal filed its own.
  EXPECT_EQ(test.service->approvals->size(), 2u);
}

TEST_F(IntentStage, AnApprovalAdmitsOneRequestWithTheSameFingerprint) {
  const std::string approval_id(test.decide(with_intent(kPayment)).details.find("approval_request_id")->as_string());
  ASSERT_TRUE(test.service->approvals->approve(approval_id));
  const std::string token = R"({"objective":"pay invoice","category":"financial_operation","justification":"due",)"
                            R"("risk_level":"low","approval_token":")" +
                            approval_id + "\"}";

  // Another resource, or another tenant in the context: not this approval's request.
  AuthorizationRequest elsewhere = with_intent(token);
  elsewhere.resource = R"(Document::"d2")";
  EXPECT_EQ(test.decide(elsewhere).reason, kIntentApprovalReason);
  AuthorizationRequest other_tenant = with_intent(token);
  // The context built by with_intent holds only tenant_id, so t1 becoming t2 is the sole
  // difference.
  other_tenant.context = json::Value(json::Object::from_entries({{"tenant_id", json::Value("t2")}}));
  EXPECT_EQ(test.decide(other_tenant).reason, kIntentApprovalReason);
  // A mismatched request must leave the approval unspent, or the matching one below would be
  // refused.
  EXPECT_FALSE(test.service->approvals->get(approval_id)->consumed);

  // The approval was filed for an intent without approval_token, so adding the token must not
  // change the fingerprint.
  const auto approved = test.decide(with_intent(token));
  EXPECT_EQ(approved.decision, "Allow");
  EXPECT_TRUE(approved.intent_validation->valid);
  EXPECT_FALSE(approved.intent_validation->requires_approval);
  EXPECT_TRUE(approved.intent_validation->errors.empty());
  EXPECT_TRUE(test.service->approvals->get(approval_id)->consumed);

  EXPECT_EQ(test.decide(with_intent(token)).reason, kIntentApprovalReason);  // used up
}

TEST_F(IntentStage, OtherIntentErrorsSurviveAnApproval) {
  const std::string unjustified = R"({"objective":"pay invoice","category":"financial_operation"})";
  const std::string approval_id(
      test.decide(with_intent(unjustified)).details.find("approval_request_id")->as_string());
  ASSERT_TRUE(test.service->approvals->approve(approval_id));
  const auto response = test.decide(with_intent(R"({"objective":"pay invoice","category":"financial_operation",)"
                                                R"("approval_token":")" +
                                                approval_id + "\"}"));
  EXPECT_EQ(response.decision, "Deny");
  // The approval removes only its own demand; the missing justification is then the one error
  // left, and it becomes the reason.
  EXPECT_EQ(response.reason, "Intent validation failed: Category 'financial_operation' requires justification");
  EXPECT_FALSE(response.intent_validation->valid);
  EXPECT_FALSE(response.intent_validation->requires_approval);
}

// The phrase counts wherever it stands in a text, even as the whole of it, and the remaining texts
// keep their order.
TEST(DropApprovalNotices, RemovesEveryTextNamingTheDemand) {
  std::vector<std::string> texts{"a", "x requires human approval", "b", "requires human approval"};
  drop_approval_notices(texts);
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace halvern
