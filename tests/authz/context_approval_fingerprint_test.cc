// The approval fingerprint: tagged, length-prefixed fields under SHA-256,
// the context in canonical form without the server's keys.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "authz/context/approval_fingerprint.h"
#include "platform/json_reader.h"
#include "platform/sha256.h"

namespace halvern {
namespace {

// Baseline request that the tests below copy and then alter. The context carries "trust_level" and
// unsorted "memo" keys so that stripping and sorting both show in the canonical text. Changing a
// fingerprinted value here invalidates the digest literal in the worked example.
AuthorizationRequest payment() {
  AuthorizationRequest request{
      .principal = R"(Agent::"a1")",
      .action = R"(Action::"pay")",
      .resource = R"(Invoice::"17")",
      .context = json::parse(R"({"tenant_id":"t1","amount":50,"trust_level":"high","memo":{"b":1,"a":[2,1]}})")
                     .value(),
      .session_id = "s-1",
  };
  IntentDeclaration& intent = request.intent.emplace();
  intent.objective = "pay invoice 17";
  intent.category = IntentCategory{IntentCategoryKind::FinancialOperation, {}};
  intent.risk_level = RiskLevel::Low;
  // Present but empty on purpose: the table's "justification absent" row resets it, so that row
  // compares an absent field with an empty one.
  intent.justification = "";
  intent.expected_actions = {R"(Action::"pay")"};
  return request;
}

// The figure was computed apart from this code, by a short Python script
// (hashlib, struct, json.dumps with sort_keys) building the same bytes.
TEST(ApprovalFingerprint, MatchesTheWorkedExample) {
  const AuthorizationRequest request = payment();
  const std::string input = approval_fingerprint_input(request);
  // Keys are sorted at both levels, the array keeps its order, and "trust_level" is gone.
  // Searching for this text inside the larger input leaves the surrounding field framing to the
  // digest check.
  EXPECT_NE(input.find(R"({"amount":50,"memo":{"a":[2,1],"b":1},"tenant_id":"t1"})"), std::string::npos);
  // The literal pins the whole byte layout. A change to tags, lengths or field order would still
  // pass the next check, which compares the code with itself, but not this one.
  EXPECT_EQ(approval_fingerprint(request), "24726fd92651cfaeb5a25c2efe458a514fea3ca317172895d45d9562bd9a0f5a");
  // Shows that the digest is taken over exactly the bytes examined above, so what was found in the
  // input is what was hashed.
  EXPECT_EQ(approval_fingerprint(request), sha256_hex(input));
}

// Each row makes one change to a fresh baseline and says whether the digest must stay. A new
// request field needs a row here: false if it must separate two requests, true if it must not.
TEST(ApprovalFingerprint, TellsApartEveryChangeThatCanReachADecision) {
  struct Case {
    const char* name;
    std::function<void(AuthorizationRequest&)> change;
    bool same;  // whether the fingerprint stays
  };
  // Replaces the whole context. The lambda keeps only the pointer, which is enough because the
  // rows pass string literals. The rows leave out "trust_level", which does not count, so their
  // other differences alone decide the result.
  const auto set_context = [](const char* json) {
    return [json](AuthorizationRequest& r) { r.context = json::parse(json).value(); };
  };
  // Some rows differ only in form. 50 and 50.0 are equal as numbers yet must not match. Splitting
  // the expected action into two texts leaves the joined characters the same, Action::"pay", so
  // only the framing of the list entries can tell them apart.
  const std::vector<Case> cases = {
      {"principal", [](auto& r) { r.principal = R"(Agent::"a2")"; }, false},
      {"action", [](auto& r) { r.action = R"(Action::"refund")"; }, false},
      {"resource", [](auto& r) { r.resource = R"(Invoice::"18")"; }, false},
      {"a byte moved from one field into the next",
       [](auto& r) {
         r.principal += 'x';
         r.action = r.action.substr(1);
       },
       false},
      {"tenant named", [](auto& r) { r.request_tenant = "t1"; }, false},
      {"tenant named empty", [](auto& r) { r.request_tenant = ""; }, false},
      {"verified subject", [](auto& r) { r.subject = VerifiedSubject{.issuer = "idp", .subject = "alice"}; }, false},
      {"subject without an issuer never reaches the context",
       [](auto& r) { r.subject = VerifiedSubject{.subject = "alice"}; }, true},
      {"enforcement point", [](auto& r) { r.server_enforcement_point = EnforcementPoint::Gateway; }, false},
      {"session absent", [](auto& r) { r.session_id.reset(); }, false},
      {"session empty", [](auto& r) { r.session_id = ""; }, false},
      {"parent execution empty", [](auto& r) { r.parent_execution_id = ""; }, false},
      {"amount 99", set_context(R"({"tenant_id":"t1","amount":99,"memo":{"b":1,"a":[2,1]}})"), false},
      {"amount 50.0", set_context(R"({"tenant_id":"t1","amount":50.0,"memo":{"b":1,"a":[2,1]}})"), false},
      {"extra key", set_context(R"({"tenant_id":"t1","amount":50,"memo":{"b":1,"a":[2,1]},"payee":"x"})"), false},
      {"array order", set_context(R"({"tenant_id":"t1","amount":50,"memo":{"b":1,"a":[1,2]}})"), false},
      {"empty text for an absent key", set_context(R"({"tenant_id":"t1","amount":50,"memo":{"b":1,"a":[2,1],"c":""}})"),
       false},
      {"keys in another order", set_context(R"({"memo":{"a":[2,1],"b":1},"amount":50,"tenant_id":"t1"})"), true},
      {"server keys the pipeline strips",
       set_context(R"({"tenant_id":"t1","amount":50,"memo":{"b":1,"a":[2,1]},"execution_id":"e","agent":{}})"), true},
      {"no intent", [](auto& r) { r.intent.reset(); }, false},
      {"objective", [](auto& r) { r.intent->objective = "pay invoice 18"; }, false},
      {"category", [](auto& r) { r.intent->category = IntentCategory{IntentCategoryKind::DataAnalysis, {}}; }, false},
      {"custom category of the same name",
       [](auto& r) { r.intent->category = IntentCategory::custom("financial_operation"); }, false},
      {"risk level", [](auto& r) { r.intent->risk_level = RiskLevel::Critical; }, false},
      {"justification changed", [](auto& r) { r.intent->justification = "due"; }, false},
      {"justification absent", [](auto& r) { r.intent->justification.reset(); }, false},
      {"goal empty", [](auto& r) { r.intent->goal_id = ""; }, false},
      {"expected action added", [](auto& r) { r.intent->expected_actions.push_back(R"(Action::"refund")"); }, false},
      {"expected action moved to the resources",
       [](auto& r) { std::swap(r.intent->expected_actions, r.intent->expected_resources); }, false},
      {"expected actions split differently",
       [](auto& r) { r.intent->expected_actions = {R"(Action::")", R"(pay")"}; }, false},
      {"approval token", [](auto& r) { r.intent->approval_token = "appr_x"; }, true},
      {"human_approved and approved_by",
       [](auto& r) {
         // Approval details leave the fingerprint alone, so a request sent again with them filled
         // in still matches the one sent without them.
         r.intent->human_approved = true;
         r.intent->approved_by = "bob";
       },
       true},
      {"request and execution ids", [](auto& r) {
         // Ids name one attempt and not what is asked for, so two otherwise equal requests share a
         // fingerprint.
         r.request_id = "req-2";
         r.execution_id = "exec-2";
       },
       true},
      {"intent metadata", [](auto& r) { r.intent->metadata = json::Value("note"); }, true},
  };
  const std::string base = approval_fingerprint(payment());
  for (const Case& c : cases) {
    AuthorizationRequest changed = payment();
    // The change is applied to a new copy in each turn, so rows cannot build on one another and
    // their order does not matter.
    c.change(changed);
    // A non-fatal check: one failing row is reported by its name and the remaining rows still run.
    EXPECT_EQ(approval_fingerprint(changed) == base, c.same) << c.name;
  }
}

// An absent field used to be hashed as the empty one, so a request without
// an objective or tenant matched one with an empty objective or tenant.
TEST(ApprovalFingerprint, AbsentAndEmptyDiffer) {
  // A null context and an object without keys both hold no facts, yet they are different requests
  // and must hash differently.
  AuthorizationRequest without_context = payment();
  without_context.context = json::Value();
  AuthorizationRequest empty_context = payment();
  empty_context.context = json::Value(json::Object());
  EXPECT_NE(approval_fingerprint(without_context), approval_fingerprint(empty_context));

  AuthorizationRequest no_intent = payment();
  no_intent.intent.reset();
  AuthorizationRequest empty_intent = payment();
  // An intent that was declared with nothing but default fields still counts as declared, so it
  // must not match a request without one.
  empty_intent.intent = IntentDeclaration{};
  EXPECT_NE(approval_fingerprint(no_intent), approval_fingerprint(empty_intent));
}

}  // namespace
}  // namespace halvern
