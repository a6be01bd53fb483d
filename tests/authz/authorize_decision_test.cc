// The decision path of AuthzService::authorize: the evaluation stage, the
// obligations, the response and its policy_decision_made event.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "authorize_fixture.h"
#include "authz/response/decision_completion.h"

namespace halvern {
namespace {

using testing_support::decision_payload;
using testing_support::request_from;
using testing_support::TestService;
using testing_support::text_of;

// Sends whole requests through the service and compares the views of one outcome: the response,
// its details and the captured policy_decision_made event. The loaded policies give Cedar's
// answer, which intent validation or an enforcement effect may then change, and the expected
// reason text tells which stage had the last word. Table tests build a new service for each row,
// because policies and captured events pile up in a service and its publisher, and the first event
// must belong to that row. The merging of obligations is also tested directly, on policy results
// built by hand.
AuthorizationRequest read_doc(std::string extra = "") {
  // The extra text lands between the context object and the closing brace, so it must be empty or
  // start with a comma, as in ,"session_id":"s1".
  return request_from(R"({"principal":"User::\"u1\"","action":"Action::\"read\"","resource":"Document::\"d1\"",)"
                      R"("context":{"tenant_id":"t1","root_execution_id":"root","delegation_chain_id":"dc"})" +
                      extra + "}");
}

TEST(DecisionPath, WithoutPoliciesTheAnswerIsDenyAndAnnounced) {
  TestService test;
  const auto response = test.decide(read_doc(R"(,"session_id":"s1","parent_execution_id":"pe")"));
  EXPECT_EQ(response.decision, "Deny");
  EXPECT_EQ(response.reason, "Policy evaluation completed");
  // The request names no execution id, so the service makes one with the prefix exec_. The
  // assertion guards the dereferences below.
  ASSERT_TRUE(response.execution_id);
  EXPECT_TRUE(response.execution_id->starts_with("exec_"));
  EXPECT_TRUE(Uuid::parse(response.request_id));
  EXPECT_FALSE(response.error);
  EXPECT_FALSE(response.intent_validation);  // no intent declared

  const auto events = test.events();
  ASSERT_EQ(events.size(), 1u);
  const lineage::LineageEvent& event = events[0];
  EXPECT_EQ(event.execution_id, *response.execution_id);
  // A user principal has no agent id of its own; the event carries the user's id behind the prefix
  // user: instead.
  EXPECT_EQ(event.agent_id, "user:u1");
  EXPECT_EQ(event.parent_execution_id, "pe");
  EXPECT_EQ(event.session_id, "s1");
  EXPECT_EQ(event.root_execution_id, "root");
  EXPECT_EQ(event.tenant_id, "t1");
  EXPECT_EQ(event.details, json::Object::from_entries({{"source", json::Value("ve-dera.authz")}}));
  const auto& payload = decision_payload(event);
  EXPECT_EQ(payload.decision, "Deny");
  EXPECT_EQ(payload.reason, "Policy evaluation completed");
  EXPECT_TRUE(payload.policies_evaluated.empty());
  EXPECT_FALSE(payload.determining_policy);
  EXPECT_EQ(payload.delegation_chain_id, "dc");
  EXPECT_FALSE(payload.intent_aligned);
  // The fixture's manual clock is not moved during the decision, so the start and end readings are
  // equal and the elapsed time is exactly 0.
  EXPECT_EQ(payload.evaluation_ms, 0u);
  EXPECT_FALSE(payload.enforcement_point);
}

TEST(DecisionPath, TheDecisionIsAnnouncedAfterTheResponseIsComplete) {
  // On the system clock, which the events' own times come from too.
  auto publisher = std::make_shared<lineage::CapturingPublisher>();
  const auto service = AuthzServiceBuilder().publisher(publisher).build().value();
  const auto response = service->authorize(read_doc());
  ASSERT_TRUE(response);
  const auto events = publisher->events();
  ASSERT_EQ(events.size(), 1u);
  // Equal instants are accepted, since two readings of the system clock may fall in the same tick.
  EXPECT_GE(events[0].occurred_at, response->timestamp);
}

// A clock whose monotonic reading moves 10 ms each time it is read.
class SteppingClock final : public Clock {
 public:
  // The wall clock stands still, so a duration taken from it would be 0; a non-zero one must come
  // from the monotonic reading.
  [[nodiscard]] UtcTime now() const override { return testing_support::kNow; }
  // fetch_add returns the count before the increment, so successive readings are 0, 10 ms, 20 ms
  // and so on, in nanoseconds.
  [[nodiscard]] std::int64_t monotonic_nanos() const override { return reads_.fetch_add(1) * 10'000'000; }

 private:
  // Mutable because the reading method is const, and atomic so that readings from several threads
  // stay distinct.
  mutable std::atomic<std::int64_t> reads_{0};
};

TEST(DecisionPath, TheEvaluationTimeRunsFromTheRequestsStartToTheEndOfEvaluation) {
  // The request's start, the evaluator's two readings and the reading after
  // it are at least three steps apart; the evaluator's own time is one step.
  auto publisher = std::make_shared<lineage::CapturingPublisher>();
  const auto service =
      AuthzServiceBuilder().clock(std::make_shared<SteppingClock>()).publisher(publisher).build().value();
  ASSERT_TRUE(service->add_policy(Policy{.id = "p", .name = "p", .code = "permit(principal, action, resource);"}));
  const auto response = service->authorize(read_doc());
  ASSERT_TRUE(response);
  std::uint64_t elapsed = 0;
  ASSERT_TRUE(response->details.find("evaluation_time_ms")->get_uint64(elapsed));
  // With the start read at step n, the evaluator at n+1 and n+2 and the end at n+3, the difference
  // is 30 ms; further readings in between can only add to it. The evaluator's own time would be 10
  // ms and fail here.
  EXPECT_GE(elapsed, 30u);
  EXPECT_EQ(decision_payload(publisher->events().at(0)).evaluation_ms, elapsed);
}

TEST(DecisionPath, AFailingCedarEvaluationIsAnErrorAndPublishesNothing) {
  TestService test;
  test.add_policy("allow", "permit(principal, action, resource);");
  // Uses authorize and not decide, because decide fails the test on an error. The loaded policy
  // permits everything, so a failure here cannot be mistaken for a policy's refusal.
  const auto response = test.authorize(request_from(R"({"principal":"p","action":"a","resource":"r"})"));
  ASSERT_FALSE(response);
  EXPECT_TRUE(response.error().message().starts_with("Cedar policy evaluation error: Context creation error: "))
      << response.error().message();
  // An error is not a decision, so there is nothing to announce, not even a Deny.
  EXPECT_TRUE(test.events().empty());
}

TEST(DecisionPath, TheServersEnforcementPointReachesTheContextAndTheEvent) {
  TestService test;
  AuthorizationRequest request = read_doc();
  // Set on the parsed request and not in its JSON text: the value is the server's own, and it must
  // still appear, as snake-case text, in both the context and the event.
  request.server_enforcement_point = EnforcementPoint::SecretsBroker;
  const auto response = test.decide(request);
  EXPECT_EQ(response.details.find("context")->find("enforcement_point")->as_string(), "secrets_broker");
  EXPECT_EQ(decision_payload(test.events().at(0)).enforcement_point, "secrets_broker");
}

// One row of the table. The intent is raw JSON, spliced unquoted into the request, and the
// decision and reason are compared in full.
struct IntentCase {
  const char* policy;   // Cedar's answer comes from this policy
  const char* intent;
  const char* decision;
  const char* reason;
};

// Validation errors turn a permit into a Deny, with the errors joined by a comma in the order
// found; an objective of one space counts as empty. A mismatch with the expected actions keeps the
// Allow and only adds a suffix to the reason. On a Cedar Deny the same mismatch leaves the reason
// as it was, as the fifth row shows.
TEST(DecisionPath, TheIntentValidationCanOverruleCedar) {
  const std::vector<IntentCase> cases = {
      {"permit(principal, action, resource);", R"({"objective":" ","category":"research"})", "Deny",
       "Intent validation failed: Intent objective cannot be empty"},
      {"permit(principal, action, resource);", R"({"objective":" ","category":"research","parent_intent_id":""})",
       "Deny", "Intent validation failed: Intent objective cannot be empty, Parent intent ID cannot be empty when "
               "specified"},
      {"permit(principal, action, resource);", R"({"objective":"o","category":"content_generation"})", "Allow",
       "Policy evaluation completed"},
      // An action the intent does not expect: a warning on an Allow.
      {"permit(principal, action, resource);", R"({"objective":"o","category":"research",)"
                                               R"("expected_actions":["Action::\"write\""]})",
       "Allow", "Policy evaluation completed (intent alignment warning)"},
      {"forbid(principal, action, resource);", R"({"objective":"o","category":"research",)"
                                               R"("expected_actions":["Action::\"write\""]})", "Deny",
       "Policy evaluation completed"},
      // A resource warning alone changes nothing.
      {"permit(principal, action, resource);", R"({"objective":"o","category":"research"})", "Allow",
       "Policy evaluation completed"},
  };
  for (const IntentCase& c : cases) {
    SCOPED_TRACE(c.intent);
    TestService test;
    test.add_policy("p", c.policy);
    const auto response = test.decide(read_doc(std::string(R"(,"intent":)") + c.intent));
    EXPECT_EQ(response.decision, c.decision);
    EXPECT_EQ(response.reason, c.reason);
    // Every row declares an intent, so intent_validation is set and can be dereferenced; without
    // an intent both it and the event's intent_aligned are empty, as in the first test.
    EXPECT_EQ(decision_payload(test.events().at(0)).intent_aligned, response.intent_validation->action_aligned);
  }
}

// For a read, allow-read and allow-all apply and deny-write does not, though all three are loaded.
// The test fixes no order between the two permits, only that the event and the details agree on
// it.
TEST(DecisionPath, MatchedAndDeterminingPoliciesReachTheEvent) {
  TestService test;
  test.add_policy("allow-read", R"(permit(principal, action == Action::"read", resource);)");
  test.add_policy("allow-all", "permit(principal, action, resource);");
  test.add_policy("deny-write", R"(forbid(principal, action == Action::"write", resource);)");
  const auto response = test.decide(read_doc());
  EXPECT_EQ(response.decision, "Allow");
  // decision_payload returns a copy, whose life the reference extends; the vector that events
  // returns is gone after this statement.
  const auto& payload = decision_payload(test.events().at(0));
  // The expected ids are gathered from the response's own results, in their order, so the first
  // one found must also be the determining policy.
  std::vector<std::string> applicable;
  for (const json::Value& result : response.details.find("policy_results")->as_array()) {
    if (result.find("applicable")->as_bool()) applicable.emplace_back(result.find("policy_id")->as_string());
  }
  EXPECT_EQ(payload.policies_matched, applicable);
  // Needed before front, which is undefined on an empty vector.
  ASSERT_FALSE(applicable.empty());
  EXPECT_EQ(payload.determining_policy, applicable.front());
  EXPECT_EQ(payload.policies_evaluated.size(), response.details.find("policies_evaluated")->as_array().size());
}

TEST(DecisionPath, TheTextsTheEventSharesStayWholeInTheResponse) {
  // The event holds the response's texts while it is published; long texts,
  // so that none fits in a string's inline buffer.
  TestService test;
  test.add_policy("policy-with-a-long-identifier-0001", "permit(principal, action, resource);");
  // The condition is never true, so this forbid is evaluated and listed but cannot turn the Allow
  // around.
  test.add_policy("policy-with-a-long-identifier-0002", "forbid(principal, action, resource) when { false };");
  const auto response = test.decide(request_from(
      R"({"principal":"User::\"a-user-with-a-long-name\"","action":"Action::\"read-a-long-document\"",)"
      R"("resource":"Document::\"a-document-with-a-long-name\"","execution_id":"exec-with-a-long-identifier-1",)"
      R"("context":{"tenant_id":"tenant-with-a-long-identifier","root_execution_id":"root-with-a-long-identifier",)"
      R"("delegation_chain_id":"chain-with-a-long-identifier"}})"));
  EXPECT_EQ(response.reason, "Policy evaluation completed");
  EXPECT_EQ(response.execution_id, "exec-with-a-long-identifier-1");
  const json::Value& details = response.details;
  EXPECT_EQ(details.find("principal")->as_string(), R"(User::"a-user-with-a-long-name")");
  EXPECT_EQ(details.find("action")->as_string(), R"(Action::"read-a-long-document")");
  EXPECT_EQ(details.find("resource")->as_string(), R"(Document::"a-document-with-a-long-name")");
  EXPECT_EQ(text_of(*details.find("policies_evaluated")),
            R"(["policy-with-a-long-identifier-0001","policy-with-a-long-identifier-0002"])");
  const json::Value& context = *details.find("context");
  EXPECT_EQ(context.find("tenant_id")->as_string(), "tenant-with-a-long-identifier");
  EXPECT_EQ(context.find("root_execution_id")->as_string(), "root-with-a-long-identifier");
  EXPECT_EQ(context.find("delegation_chain_id")->as_string(), "chain-with-a-long-identifier");

  // Copied out, because events returns a temporary vector and a reference into it would dangle
  // after this line.
  const lineage::LineageEvent event = test.events().at(0);
  EXPECT_EQ(event.execution_id, "exec-with-a-long-identifier-1");
  EXPECT_EQ(event.tenant_id, "tenant-with-a-long-identifier");
  EXPECT_EQ(event.root_execution_id, "root-with-a-long-identifier");
  const auto& payload = decision_payload(event);
  EXPECT_EQ(payload.principal, R"(User::"a-user-with-a-long-name")");
  EXPECT_EQ(payload.reason, "Policy evaluation completed");
  EXPECT_EQ(payload.delegation_chain_id, "chain-with-a-long-identifier");
  EXPECT_EQ(payload.policies_evaluated,
            (std::vector<std::string>{"policy-with-a-long-identifier-0001", "policy-with-a-long-identifier-0002"}));
}

// The context's ids of sizes around what a JSON value holds in itself (32
// bytes): a shorter one is copied for the event, a longer one lent to it
// and given back; either way both the event and the details have it whole.
TEST(DecisionPath, ContextIdsOfEverySizeReachTheEventAndTheDetails) {
  // 32 and 33 lie on either side of the limit, while 3 and 60 are well clear of it.
  for (const std::size_t size : {3U, 32U, 33U, 60U}) {
    SCOPED_TRACE(size);
    // Each id has its own letter, so that two fields given back to the wrong place would not
    // compare equal.
    const std::string tenant(size, 't');
    const std::string root(size, 'r');
    const std::string chain(size, 'c');
    TestService test;
    test.add_policy("permit-all", "permit(principal, action, resource);");
    const auto response = test.decide(request_from(
        R"({"principal":"User::\"u1\"","action":"Action::\"read\"","resource":"Document::\"d1\"",)"
        R"("context":{"tenant_id":")" + tenant + R"(","root_execution_id":")" + root +
        R"(","delegation_chain_id":")" + chain + R"("}})"));
    const json::Value& context = *response.details.find("context");
    EXPECT_EQ(context.find("tenant_id")->as_string(), tenant);
    EXPECT_EQ(context.find("root_execution_id")->as_string(), root);
    EXPECT_EQ(context.find("delegation_chain_id")->as_string(), chain);
    const lineage::LineageEvent event = test.events().at(0);
    EXPECT_EQ(event.tenant_id, tenant);
    EXPECT_EQ(event.root_execution_id, root);
    EXPECT_EQ(decision_payload(event).delegation_chain_id, chain);
  }
}

// Makes an applicable Allow entry. Its obligations are present even when the value passed has no
// field set, which is different from an entry that has none.
PolicyResult obliged(std::string id, Obligations obligations) {
  return PolicyResult{.label = PolicyLabel::of(id, std::nullopt), .applicable = true, .decision = Decision::Allow,
                      .obligations = std::move(obligations)};
}

// Merging takes the union of the redact lists in first-seen order, the smallest max_items and
// false over true for log_values: {a, b} with {b, c} gives {a, b, c}, and 10 with 5 gives 5. The
// extra entries are not carried into the merged value. For a Deny or a Terminate nothing is
// returned and the entries lose their obligations in place.
TEST(SettleObligations, AnAllowMergesThemAndAnythingElseStripsThem) {
  std::vector<PolicyResult> results{
      obliged("a", Obligations{.redact = {"a", "b"}, .max_items = 10, .log_values = true}),
      obliged("b", Obligations{.redact = {"b", "c"}, .max_items = 5, .log_values = false}),
      obliged("c", Obligations{.extra = {{"k", "v"}}}),
  };
  const auto merged = settle_obligations(results, Decision::Allow);
  ASSERT_TRUE(merged);
  EXPECT_EQ(*merged, (Obligations{.redact = {"a", "b", "c"}, .max_items = 5, .log_values = false}));
  EXPECT_TRUE(results[2].obligations);  // entries keep their own

  std::vector<PolicyResult> only_extra{obliged("c", Obligations{.extra = {{"k", "v"}}})};
  // With only extra entries there is nothing to merge, so the result is empty and not an
  // Obligations with no fields set; the policy's own entry still keeps them.
  EXPECT_FALSE(settle_obligations(only_extra, Decision::Allow));
  EXPECT_TRUE(only_extra[0].obligations);

  // An unset log_values has no say: true beside unset stays true, whereas true beside false gives
  // false.
  std::vector<PolicyResult> one_sided{obliged("a", Obligations{.log_values = true}), obliged("b", Obligations{})};
  EXPECT_EQ(settle_obligations(one_sided, Decision::Allow)->log_values, true);

  for (const Decision decision : {Decision::Deny, Decision::Terminate}) {
    // Each round strips its own copy. Otherwise the Terminate round would start from entries
    // already stripped by the Deny round and pass whatever the function did.
    std::vector<PolicyResult> stripped = results;
    EXPECT_FALSE(settle_obligations(stripped, decision));
    for (const PolicyResult& result : stripped) EXPECT_FALSE(result.obligations);
  }
}

// User::"alice" reads Document::"d" with an empty context.
AuthorizationRequest alice_reads() {
  return request_from(
      R"({"principal":"User::\"alice\"","action":"Action::\"read\"","resource":"Document::\"d\"","context":{}})");
}

// Returns the list as JSON text, so that one comparison covers the ids and their order. The
// details must hold the key, since the result of find is dereferenced.
std::string policies_evaluated(const AuthorizationResponse& response) {
  return text_of(*response.details.find("policies_evaluated"));
}

// Regression: a Cedar Deny was downgraded to Allow by a monitor-mode forbid
// while a plain forbid denied too. The pre-filter had not selected the plain
// one (it reads "principal::x" in a comment, or a string naming a resource
// or an action, as a reference no request matches), and only an Allow
// reported the determining policies outside the selection.
TEST(DecisionPath, AForbidThePreFilterMissedStillBlocksADowngrade) {
  // All three forbids do apply to the request. The first has its reference in a comment, which the
  // newline ends before the semicolon; the second's condition compares two different strings with
  // != and is true; the third's unless compares two different strings with == and is false.
  for (const char* plain : {"forbid(principal, action, resource) // principal::x\n;",
                            R"(forbid(principal, action, resource) when { "resource::prod" != "" };)",
                            R"(forbid(principal, action, resource) unless { "action::none" == "" };)"}) {
    SCOPED_TRACE(plain);
    TestService test;
    test.add_policy("p0", "permit(principal, action, resource);");
    // The observing forbid is what could bring the downgrade about; p0 supplies the permit that it
    // needs, so p2 alone stands in the way of an Allow.
    test.add_policy("p1", R"(@enforcement_effect("observe") forbid(principal, action, resource);)");
    test.add_policy("p2", plain);
    const auto response = test.decide(alice_reads());
    EXPECT_EQ(response.decision, "Deny");
    EXPECT_EQ(response.reason, "Policy evaluation completed");
    EXPECT_EQ(policies_evaluated(response), R"(["p0","p1","p2"])");
    const json::Array& results = response.details.find("policy_results")->as_array();
    // p2 must get an entry of its own although the pre-filter left it out, and the fixed index
    // below relies on it being the last of three.
    ASSERT_EQ(results.size(), 3u);
    const json::Value& hidden = results[2];
    EXPECT_EQ(text_of(hidden),
              R"j({"policy_id":"p2","policy_name":"p2","applicable":true,"decision":"Deny",)j"
              R"j("reason":"Policy evaluated (matched outside the selection pre-filter)","evaluation_time_ms":0})j");
    // For a Deny the determining policies are the forbids that apply, so the permit p0 was
    // evaluated but is not among the matched ones.
    EXPECT_EQ(decision_payload(test.events().back()).policies_matched, (std::vector<std::string>{"p1", "p2"}));
  }
}

// One row: the policies in the order they are loaded, the expected decision and reason, and the
// expected policies_evaluated as JSON text.
struct InactiveCase {
  const char* name;
  std::vector<Policy> policies;
  const char* decision;
  std::string reason;
  const char* evaluated;
};

Policy policy(std::string id, std::string code, bool active = true) {
  return Policy{.id = id, .name = id, .code = std::move(code), .active = active};
}

// Regression: an inactive permit granted. The flag was carried but never
// read; through the Python module it is a policy's only off switch.
TEST(DecisionPath, AnInactivePolicyTakesNoPartInTheDecision) {
  const std::string permit = "permit(principal, action, resource);";
  const std::string observe = R"(@enforcement_effect("observe") forbid(principal, action, resource);)";
  const std::string terminate = R"(@enforcement_effect("terminate") forbid(principal, action, resource);)";
  // Users have no attribute "department" here: the forbid fails to evaluate.
  const std::string broken = R"(forbid(principal, action, resource) when { principal.department == "x" };)";
  const std::string completed = "Policy evaluation completed";
  // Each row holds an inactive policy that would matter if it took part: a permit that would
  // grant, a terminating or failing forbid beside a permit, a permit that would allow a downgrade,
  // and an observing forbid that could start one. The evaluated lists name active policies only.
  // They do not follow the loading order: the last row loads deny before p and lists p first.
  const std::vector<InactiveCase> cases = {
      {"InactivePermitAlone", {policy("p1", permit, false)}, "Deny", completed, "[]"},
      {"InactiveForbidsBesideAPermit",
       {policy("p", permit), policy("stop", terminate, false), policy("broken", broken, false)},
       "Allow",
       completed,
       R"(["p"])"},
      {"InactivePermitIsNoGrantingPermit",
       {policy("watch", observe), policy("p", permit, false)},
       "Deny",
       "Downgrade to Allow refused (no_granting_permit): no permit grants this request, so policy watch is not the "
       "sole reason for the Cedar Deny; downgrade to Allow refused (fail-closed)",
       R"(["watch"])"},
      {"InactiveObserveForbidNeitherDowngradesNorObserves",
       {policy("watch", observe, false), policy("deny", "forbid(principal, action, resource);"), policy("p", permit)},
       "Deny",
       completed,
       R"(["p","deny"])"},
  };
  for (const InactiveCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestService test;
    // Loaded through the service itself, since the fixture's add_policy has no parameter for the
    // active flag.
    for (const Policy& loaded : c.policies) ASSERT_TRUE(test.service->add_policy(loaded));
    const auto response = test.decide(alice_reads());
    EXPECT_EQ(response.decision, c.decision);
    EXPECT_EQ(response.reason, c.reason);
    EXPECT_EQ(policies_evaluated(response), c.evaluated);
    // The details have an enforcement entry only where an effect came into play. The one row left
    // out here is the refused downgrade, a Deny with a reason of its own.
    if (std::string_view(c.decision) == "Allow" || c.reason == completed) {
      EXPECT_EQ(response.details.find("enforcement"), nullptr);
    }
    // Loaded and listed all the same.
    EXPECT_EQ(test.service->storage.policy_store->list()->size(), c.policies.size());
  }
}

// Both permits apply to a read, so their annotations are merged: the redact texts are split at
// commas and trimmed, email is kept once, and of the limits 10 and 5 the smaller wins.
TEST(DecisionPath, PermitsBringTheirObligationsToAnAllow) {
  TestService test;
  test.add_policy("p1", R"(@obligate_redact("ssn, email") @obligate_max_items("10")
                          permit(principal, action, resource);)");
  test.add_policy("p2", R"(@obligate_redact("email,phone") @obligate_max_items("5")
                          permit(principal, action == Action::"read", resource);)");
  const auto response = test.decide(read_doc());
  ASSERT_EQ(response.decision, "Allow");
  EXPECT_EQ(text_of(*response.details.find("obligations")), R"({"redact":["ssn","email","phone"],"max_items":5})")
      << text_of(*response.details.find("policy_results"));
}

}  // namespace
}  // namespace halvern
