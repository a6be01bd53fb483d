// The intent stage through AuthzService::authorize: validation, the approval
// demand, and approvals honoured once.
#include <string>
#include <vector>

#include "authorize_fixture.h"
#include "authz/context/approval_fingerprint.h"
#include "authz/intent/intent_stage.h"

namespace halvern {
namespace {

using testing_support::request_from;
using testing_support::response_text;
using testing_support::TestService;

// Whole requests go through the service, and the tests then read the response, the approval store
// and the recorded events. The usual path is: a request whose intent needs approval is denied and
// files an approval record, the test takes the record's id from the response details and approves
// it in the store, and the same request sent again with that id as approval_token is allowed and
// consumes the record. Matching rests on a fingerprint of the request, so many tests change one
// part and expect a refusal. with_intent splices its second argument in after the intent object,
// so that text must begin with a comma.
AuthorizationRequest with_intent(std::string intent, std::string extra = "") {
  return request_from(R"({"principal":"Agent::\"a1\"","action":"Action::\"read\"","resource":"Document::\"d1\"",)"
                      R"("request_id":"req-1","context":{"tenant_id":"t1"},"intent":)" +
                      intent + extra + "}");
}

// The category demands approval even at low risk, and the justification is present, so the
// approval demand is the only error this intent raises.
const std::string kPayment = R"({"objective":"pay invoice","category":"financial_operation",)"
                             R"("justification":"due","risk_level":"low"})";

// The policy permits everything, so a denial in these tests comes from the intent stage.
// GoogleTest builds a new fixture for each test, which lets the tests count approvals from zero.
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
  EXPECT_EQ(test.service->approvals->size(), 0u);

  // A request without an intent carries no validation result at all, which differs from a result
  // that says valid.
  const auto plain = test.decide(request_from(R"({"principal":"p","action":"read","resource":"doc","context":{}})"));
  EXPECT_FALSE(plain.intent_validation);
}

TEST_F(IntentStage, AnIntentNeedingApprovalIsRefusedWithANewApprovalRequest) {
  const auto response = test.decide(with_intent(kPayment));
  ASSERT_EQ(response.decision, "Deny");
  const std::string approval_id(response.details.find("approval_request_id")->as_string());
  EXPECT_TRUE(approval_id.starts_with("appr_"));
  // The prefix takes 5 characters, leaving 36 for the id itself.
  EXPECT_EQ(approval_id.size(), 41u);
  // The id is not known beforehand, so it is swapped for a fixed text and the rest of the response
  // can be compared literally, field order included.
  std::string text = response_text(response);
  text.replace(text.find(approval_id), approval_id.size(), "appr_ID");
  // Alignment, capability and expiry all pass here; valid is false only because of the approval
  // demand. The details repeat the objective, category and risk level of the intent but not its
  // justification, and the risk level sent as "low" comes back as "Low".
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
  // The recorded event gets a generated execution id although the request had none, while the
  // approval record above leaves the field unset.
  EXPECT_TRUE(events[0].execution_id.starts_with("exec_"));
  EXPECT_EQ(testing_support::decision_payload(events[0]).reason, kIntentApprovalReason);

  // Saying it was approved is not an approval.
  const auto claimed = test.decide(with_intent(
      R"({"objective":"pay invoice","category":"financial_operation","justification":"due","human_approved":true})",
      R"(,"execution_id":"exec-7")"));
  EXPECT_EQ(claimed.reason, kIntentApprovalReason);
  // human_approved removes the error text but not the requirement, so the request is refused with
  // an empty error list. An empty list therefore does not mean that the intent passed.
  EXPECT_TRUE(claimed.intent_validation->errors.empty());
  EXPECT_EQ(claimed.execution_id, "exec-7");
  // The refused claim files an approval request of its own, next to the one from the first
  // decision.
  EXPECT_EQ(test.service->approvals->size(), 2u);
}

TEST_F(IntentStage, AnApprovalAdmitsOneRequestWithTheSameFingerprint) {
  // The response is a temporary that dies at the end of this statement, so the id is copied into a
  // string of its own here.
  const std::string approval_id(test.decide(with_intent(kPayment)).details.find("approval_request_id")->as_string());
  ASSERT_TRUE(test.service->approvals->approve(approval_id));
  // These are the fields of kPayment plus the token. The request filed had no token and still
  // matches, so the token must stay out of the fingerprint.
  const std::string token = R"({"objective":"pay invoice","category":"financial_operation","justification":"due",)"
                            R"("risk_level":"low","approval_token":")" +
                            approval_id + "\"}";

  // Another resource, or another tenant in the context: not this approval's request.
  AuthorizationRequest elsewhere = with_intent(token);
  elsewhere.resource = R"(Document::"d2")";
  EXPECT_EQ(test.decide(elsewhere).reason, kIntentApprovalReason);
  AuthorizationRequest other_tenant = with_intent(token);
  other_tenant.context = json::Value(json::Object::from_entries({{"tenant_id", json::Value("t2")}}));
  EXPECT_EQ(test.decide(other_tenant).reason, kIntentApprovalReason);
  // A mismatch must leave the approval unconsumed; otherwise a wrong request carrying the token
  // would spend it before the right one arrives.
  EXPECT_FALSE(test.service->approvals->get(approval_id)->consumed);

  const auto approved = test.decide(with_intent(token));
  EXPECT_EQ(approved.decision, "Allow");
  EXPECT_TRUE(approved.intent_validation->valid);
  // A matched approval lifts the requirement itself as well as its error, which human_approved
  // alone does not do.
  EXPECT_FALSE(approved.intent_validation->requires_approval);
  EXPECT_TRUE(approved.intent_validation->errors.empty());
  EXPECT_TRUE(test.service->approvals->get(approval_id)->consumed);

  EXPECT_EQ(test.decide(with_intent(token)).reason, kIntentApprovalReason);  // used up
}

TEST_F(IntentStage, OtherIntentErrorsSurviveAnApproval) {
  // Without a justification this intent raises two errors, yet an approval request is still filed
  // for it.
  const std::string unjustified = R"({"objective":"pay invoice","category":"financial_operation"})";
  const std::string approval_id(
      test.decide(with_intent(unjustified)).details.find("approval_request_id")->as_string());
  ASSERT_TRUE(test.service->approvals->approve(approval_id));
  const auto response = test.decide(with_intent(R"({"objective":"pay invoice","category":"financial_operation",)"
                                                R"("approval_token":")" +
                                                approval_id + "\"}"));
  EXPECT_EQ(response.decision, "Deny");
  // The approval removes only its own demand. The justification error stays, still denies the
  // request, and now supplies the reason after the fixed prefix.
  EXPECT_EQ(response.reason, "Intent validation failed: Category 'financial_operation' requires justification");
  EXPECT_FALSE(response.intent_validation->valid);
  EXPECT_FALSE(response.intent_validation->requires_approval);
}

// A request's context and intent, as JSON texts.
struct PaymentParts {
  std::string context;
  std::string intent;  // an object without its closing brace, so that a token can follow
};

// Adds the token, if there is one, and then the brace that the intent text lacks. With the token
// appr_1 the intent ends in ,"approval_token":"appr_1"}; with an empty token no such key is
// written, which gives the request that files the approval.
AuthorizationRequest payment_request(const PaymentParts& parts, const std::string& token = "") {
  const std::string intent = parts.intent + (token.empty() ? "" : R"(,"approval_token":")" + token + "\"") + "}";
  return request_from(R"({"principal":"Agent::\"a1\"","action":"Action::\"pay\"","resource":"Document::\"invoice-17\"",)"
                      R"("context":)" +
                      parts.context + R"(,"intent":)" + intent + "}");
}

// The baseline that most cases below alter in one place. Its expected action and resource repeat
// the full texts that payment_request sends, so both align.
const PaymentParts kInvoice17{
    .context = R"({"tenant_id":"t1","amount":50})",
    .intent = R"({"objective":"pay invoice 17","category":"financial_operation","risk_level":"low",)"
              R"("justification":"invoice due","expected_actions":["Action::\"pay\""],)"
              R"("expected_resources":["Document::\"invoice-17\""])",
};

// The approval's fingerprint took only the principal, action, resource,
// objective and tenant, an absent field counting as an empty one: approved
// for {"amount": 50}, it admitted {"amount": 99, "payee": "attacker"} at
// risk level critical.
TEST(ApprovalBinding, AnApprovalAdmitsOnlyTheRequestItWasGivenFor) {
  // The approved parts are sent first and their approval is granted; the presented parts follow
  // with the token. admitted tells whether that second request may consume the approval.
  struct Case {
    const char* name;
    PaymentParts approved;
    PaymentParts presented;
    bool admitted;
  };
  const std::string& intent = kInvoice17.intent;
  // The intent with one piece of its text replaced.
  const auto intent_with = [&](std::string_view from, std::string_view to) {
    std::string changed = intent;
    // Only the first occurrence is replaced. If the text is not found, replace throws, so a
    // mistyped case fails instead of quietly testing the unchanged intent.
    changed.replace(changed.find(from), from.size(), to);
    return PaymentParts{kInvoice17.context, std::move(changed)};
  };
  const std::string unjustified = R"({"objective":"pay invoice 17","category":"financial_operation")";
  // Key order does not count, nor does a key that the pipeline strips, but values count as
  // written: 50 and 50.0 differ. Absent and empty also differ, for a justification as well as for
  // a tenant.
  const std::vector<Case> cases = {
      {"the same request", kInvoice17, kInvoice17, true},
      {"its context keys in another order", kInvoice17, {R"({"amount":50,"tenant_id":"t1"})", intent}, true},
      {"a server key added, which the pipeline strips", kInvoice17,
       {R"({"tenant_id":"t1","amount":50,"trust_level":"high"})", intent}, true},
      {"amount changed", kInvoice17, {R"({"tenant_id":"t1","amount":99})", intent}, false},
      {"amount written 50.0", kInvoice17, {R"({"tenant_id":"t1","amount":50.0})", intent}, false},
      {"extra key", kInvoice17, {R"({"tenant_id":"t1","amount":50,"payee":"attacker"})", intent}, false},
      {"risk level critical", kInvoice17, intent_with(R"("low")", R"("critical")"), false},
      {"all three at once", kInvoice17,
       {R"({"tenant_id":"t1","amount":99,"payee":"attacker"})", intent_with(R"("low")", R"("critical")").intent},
       false},
      {"objective changed", kInvoice17, intent_with("invoice 17", "invoice 18"), false},
      {"justification changed", kInvoice17, intent_with("invoice due", "urgent"), false},
      {"expected actions changed", kInvoice17,
       intent_with(R"(["Action::\"pay\""])", R"(["Action::\"pay\"","Action::\"refund\""])"), false},
      {"expected resources changed", kInvoice17, intent_with("invoice-17", "invoice-18"), false},
      {"an absent justification given empty", {kInvoice17.context, unjustified},
       {kInvoice17.context, unjustified + R"(,"justification":"")"}, false},
      {"an absent tenant given empty", {R"({"amount":50})", intent}, {R"({"amount":50,"tenant_id":""})", intent},
       false},
  };
  for (const Case& c : cases) {
    // A new service for each case keeps approvals and their consumed marks from reaching the next
    // one.
    TestService test;
    test.add_policy("allow", "permit(principal, action, resource);");
    const auto filed = test.decide(payment_request(c.approved));
    // The lines below need the id of a filed approval, so a case that files none stops the test
    // here.
    ASSERT_EQ(filed.reason, kIntentApprovalReason) << c.name;
    const std::string approval_id(filed.details.find("approval_request_id")->as_string());
    ASSERT_TRUE(test.service->approvals->approve(approval_id)) << c.name;

    const auto presented = test.decide(payment_request(c.presented, approval_id));
    // The consumed mark and the decision must agree: an admitted request uses the approval up, and
    // any other leaves it untouched and meets the approval demand again.
    EXPECT_EQ(test.service->approvals->get(approval_id)->consumed, c.admitted) << c.name;
    if (c.admitted) {
      EXPECT_EQ(presented.decision, "Allow") << c.name;
    } else {
      EXPECT_EQ(presented.decision, "Deny") << c.name;
      EXPECT_EQ(presented.reason, kIntentApprovalReason) << c.name;
    }
  }
}

// A request given up by its caller lends its context to the evaluation; a
// require_approval gate files the fingerprint of the context as the caller
// sent it, the one a later request presenting the approval is matched with.
TEST(ApprovalBinding, AGateFilesTheFingerprintOfTheRequestAsSent) {
  TestService test;
  test.add_policy("allow", "permit(principal, action, resource);");
  test.add_policy("gate", R"(@enforcement_effect("require_approval") forbid(principal, action, resource);)");
  // The category is research and not financial_operation, so the demand comes from the gate policy
  // instead of the intent's category. The context includes trust_level, a key the pipeline strips,
  // so a fingerprint taken after stripping could be told from one taken before.
  AuthorizationRequest request = payment_request({R"({"tenant_id":"t1","amount":50,"trust_level":"high"})",
                                                  R"({"objective":"pay invoice 17","category":"research")"});
  // The fingerprint has to be taken before the next statement, which moves the request away.
  const std::string expected = approval_fingerprint(request);
  const auto response = test.service->authorize(std::move(request));
  ASSERT_TRUE(response);
  const auto filed = test.service->approvals->get(response->details.find("approval_request_id")->as_string());
  ASSERT_TRUE(filed);
  EXPECT_EQ(filed->fingerprint, expected);
}

// A text is dropped when it contains the phrase, with or without other words before it. The
// remaining texts keep their order.
TEST(DropApprovalNotices, RemovesEveryTextNamingTheDemand) {
  std::vector<std::string> texts{"a", "x requires human approval", "b", "requires human approval"};
  drop_approval_notices(texts);
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace halvern
