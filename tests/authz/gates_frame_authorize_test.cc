// AuthzService::authorize: the request checks, the governance gate and the
// refusal path the trust gates share.
#include <string>
#include <vector>

#include "authorize_fixture.h"
#include "authz/gates/request_checks.h"
#include "authz/metrics_sink.h"

namespace halvern {
namespace {

using testing_support::decision_payload;
using testing_support::request_from;
using testing_support::response_text;
using testing_support::ServiceOptions;
using testing_support::TestService;

// Sends whole authorization requests through a service and follows them along three ways out. A
// malformed request comes back as an error and leaves no event. An agent request that meets a
// component which is not ready comes back as an ordinary Deny response and is announced by one
// event. Other requests reach the policies, here a single policy that permits everything, so a
// Deny in the gate tests cannot come from a policy. The depth test also calls the nesting helper
// directly, and the last test builds the service without the fixture.
constexpr std::string_view kAllowAll = "permit(principal, action, resource);";

struct CheckCase {
  const char* request;
  const char* error;  // the AuthzError's message; empty when the request passes the checks
};

// The first two rows each leave two fields empty, which pins the order of the checks: principal
// before action, action before resource. A delegation chain of `[]` or `false` is refused just
// like a filled one; only null passes. For the enforcement point even null is refused, since its
// presence alone counts.
TEST(AuthorizeRequestChecks, RefuseMalformedRequestsBeforeAnythingElse) {
  const std::vector<CheckCase> cases = {
      {R"({"principal":"","action":"","resource":"r","context":{}})", "Invalid request: Principal cannot be empty"},
      {R"({"principal":"p","action":"","resource":"","context":{}})", "Invalid request: Action cannot be empty"},
      {R"({"principal":"p","action":"a","resource":"","context":{}})", "Invalid request: Resource cannot be empty"},
      {R"({"principal":"p","action":"a","resource":"r","context":{"delegation_chain":[]}})",
       "Invalid request: context.delegation_chain is not accepted: delegation is derived by the server"},
      {R"({"principal":"p","action":"a","resource":"r","context":{"delegation_chain":false}})",
       "Invalid request: context.delegation_chain is not accepted: delegation is derived by the server"},
      {R"({"principal":"p","action":"a","resource":"r","context":{},"enforcement_point":null})",
       "Forbidden: enforcement_point_not_caller_settable"},
      {R"({"principal":"p","action":"a","resource":"r","context":{"enforcement_point":"gateway"}})",
       "Forbidden: enforcement_point_not_caller_settable"},
      // The delegation chain is refused first, wherever it stands.
      {R"({"principal":"p","action":"a","resource":"r","context":{"enforcement_point":1,"delegation_chain":{}}})",
       "Invalid request: context.delegation_chain is not accepted: delegation is derived by the server"},
      // Passing: one blank is not empty; a null delegation chain; contexts
      // that are not objects have no entries.
      {R"({"principal":" ","action":"a","resource":"r","context":{"delegation_chain":null}})", ""},
      {R"({"principal":"p","action":"a","resource":"r","context":["delegation_chain"]})", ""},
      {R"({"principal":"p","action":"a","resource":"r"})", ""},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.request);
    // A new service for each row keeps the event counts separate: exactly one event after a
    // request that passes, none after a refusal.
    TestService test;
    const auto response = test.authorize(request_from(c.request));
    // An empty message marks a passing row. No policy is added here, so the row only claims that a
    // response came back, not which decision it holds.
    if (*c.error == '\0') {
      ASSERT_TRUE(response) << response.error().message();
      EXPECT_EQ(test.events().size(), 1u);
      continue;
    }
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().message(), c.error);
    EXPECT_TRUE(test.events().empty());
  }
}

TEST(AuthorizeRequestChecks, CountsACallerSetEnforcementPointOnce) {
  TestService test;
  // Sets the field in both places at once. It must count under "body" alone: were the context
  // counted too, the "context" counter below would end at 2 instead of 1.
  const std::string both =
      R"({"principal":"p","action":"a","resource":"r","context":{"enforcement_point":1},"enforcement_point":"x"})";
  EXPECT_FALSE(test.authorize(request_from(both)));
  // The null value shows that the key's presence in the context is enough to be refused and
  // counted.
  EXPECT_FALSE(test.authorize(request_from(R"({"principal":"p","action":"a","resource":"r",
                                               "context":{"enforcement_point":null}})")));
  EXPECT_EQ(test.metrics->count(kEnforcementPointRefusedCounter, {{"field", "body"}}), 1u);
  EXPECT_EQ(test.metrics->count(kEnforcementPointRefusedCounter, {{"field", "context"}}), 1u);
}

// Nests `levels` arrays: levels 1 is [].
json::Value nested_arrays(std::size_t levels) {
  json::Value value{json::Array{}};
  // Each pass wraps the value in one more array. For levels 3 the loop runs twice, turning [] into
  // [[]] and then [[[]]]. Levels 0 gives [] as well, because the loop does not run.
  for (std::size_t i = 1; i < levels; ++i) value = json::Value(json::Array{std::move(value)});
  return value;
}

TEST(AuthorizeRequestChecks, RefusesAContextNestedDeeperThanTheRequestReaderAdmits) {
  // The deepest context a request text can carry...
  std::string text = R"({"principal":"p","action":"a","resource":"r","context":)";
  // The brackets form an array nested exactly to the limit, and the final brace closes the request
  // object around it.
  text += std::string(kMaxContextDepth, '[') + std::string(kMaxContextDepth, ']') + "}";
  TestService test;
  EXPECT_TRUE(test.authorize(request_from(text)));
  // Adds one pair around the whole context. The text before it has no square bracket, so the first
  // '[' and the last ']' are the context's own outermost pair.
  text.insert(text.find('['), "[");
  text.insert(text.rfind(']'), "]");
  EXPECT_FALSE(parse_authorization_request(text));  // ...one more level is no request

  // ...and a context built in code is held to the same bound.
  AuthorizationRequest request{.principal = "p", .action = "a", .resource = "r"};
  // The object itself is one level, so the arrays inside may take only the limit less one: 1 + 125
  // = 126 passes, while 1 + 126 = 127 below is refused.
  request.context = json::Value(json::Object::from_entries({{"deep", nested_arrays(kMaxContextDepth - 1)}}));
  EXPECT_TRUE(test.authorize(request));
  request.context = json::Value(json::Object::from_entries({{"deep", nested_arrays(kMaxContextDepth)}}));
  const auto refused = test.authorize(request);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "Invalid request: context nests deeper than 126 levels");
  EXPECT_EQ(test.events().size(), 2u);  // the two decided requests only

  // A scalar has no depth and passes even a limit of 0, but an empty object already counts as one
  // level. The limit is inclusive: three levels pass a limit of 3, four do not.
  EXPECT_FALSE(nests_deeper_than(json::Value(5), 0));
  EXPECT_TRUE(nests_deeper_than(json::Value(json::Object{}), 0));
  EXPECT_FALSE(nests_deeper_than(nested_arrays(3), 3));
  EXPECT_TRUE(nests_deeper_than(nested_arrays(4), 3));
  // Wider than the walk's stack buffer: its list of containers moves to the heap.
  json::Array wide(100, nested_arrays(2));
  EXPECT_FALSE(nests_deeper_than(json::Value(wide), 3));
  // Deepens one child out of the hundred, giving 1 + 3 = 4 levels. The walk has to find it among
  // shallow siblings, also once its list has left the stack buffer.
  wide.front() = nested_arrays(3);
  EXPECT_TRUE(nests_deeper_than(json::Value(wide), 3));
}

TEST(AuthorizeGovernanceGate, RefusesAgentRequestsWhileAComponentCannotVouchForItsState) {
  for (const bool anomaly : {true, false}) {
    SCOPED_TRACE(anomaly ? "anomaly cache" : "run-handle store");
    // Exactly one of the two components is present in each round, so a refusal can only come from
    // the one that is set to not ready.
    TestService test(ServiceOptions{.anomaly_cache = anomaly, .run_handles = !anomaly});
    if (anomaly) {
      test.anomaly_cache->set_ready(false);
    } else {
      test.run_handles->set_ready(false);
    }
    test.add_policy("allow", std::string(kAllowAll));
    // Three spellings that must all be taken for an agent: the quoted form, a bare id without a
    // type, and one with blanks around the type. The backslashes are JSON escapes, since the text
    // is pasted into a request.
    for (const char* principal : {R"(Agent::\"a1\")", "a1", R"( Agent :: \"x\")"}) {
      const auto response = test.decide(request_from(std::string(R"({"principal":")") + principal +
                                                     R"(","action":"read","resource":"doc","context":{}})"));
      EXPECT_EQ(response.decision, "Deny") << principal;
      EXPECT_EQ(response.details.find("denial_reason")->as_string(), "agent_governance_state_unavailable");
    }
    // The same service still decides for a user, which shows that the policy is in force and that
    // the gate stops agents only.
    const auto user = test.decide(
        request_from(R"({"principal":"User::\"u1\"","action":"read","resource":"doc","context":{}})"));
    EXPECT_EQ(user.decision, "Allow");
  }
}

TEST(AuthorizeGovernanceGate, ARefusalIsAnsweredAndAnnounced) {
  TestService test(ServiceOptions{.run_handles = true});
  test.run_handles->set_ready(false);
  // The execution, session and parent ids stand at the top level of the request, while the tenant
  // and root ids stand in the context. The event checked below must gather them from both places.
  const auto response = test.decide(request_from(
      R"({"principal":"Agent::\"a1\"","action":"read","resource":"doc","request_id":"req-1",
          "execution_id":"exec-9","session_id":"s1","parent_execution_id":"pe",
          "context":{"tenant_id":"t1","root_execution_id":"root"}})"));
  EXPECT_EQ(response_text(response),
            R"({"decision":"Deny","reason":"Authorization denied: the agent's governance state could not be )"
            R"(established","request_id":"req-1","timestamp":"2026-01-01T00:00:00Z","details":{"principal":)"
            R"("Agent::\"a1\"","action":"read","resource":"doc","agent_trust_state":"not_trusted",)"
            R"("evaluation_time_ms":0,"denial_reason":"agent_governance_state_unavailable"},"error":null})");

  const auto events = test.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].execution_id, "exec-9");  // the event carries it; the response does not
  // The event names the bare id, without the type and quotes of the principal.
  EXPECT_EQ(events[0].agent_id, "a1");
  EXPECT_EQ(events[0].session_id, "s1");
  EXPECT_EQ(events[0].parent_execution_id, "pe");
  EXPECT_EQ(events[0].root_execution_id, "root");
  EXPECT_EQ(events[0].tenant_id, "t1");
  const auto& payload = decision_payload(events[0]);
  EXPECT_EQ(payload.decision, "Deny");
  EXPECT_EQ(payload.reason, response.reason);
  EXPECT_EQ(payload.evaluation_ms, 0u);
}

TEST(AuthorizeGovernanceGate, RefusalsWithoutIdsGetFreshOnes) {
  TestService test(ServiceOptions{.anomaly_cache = true});
  test.anomaly_cache->set_ready(false);
  // One request is decided twice, so ids that differ between the two answers must have been made
  // by the service for each call.
  const auto request = request_from(R"({"principal":"a1","action":"read","resource":"doc"})");
  const auto first = test.decide(request);
  const auto second = test.decide(request);
  EXPECT_NE(first.request_id, second.request_id);
  EXPECT_TRUE(Uuid::parse(first.request_id));
  EXPECT_FALSE(first.execution_id);
  const auto events = test.events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_TRUE(events[0].execution_id.starts_with("exec_"));
  // The prefix "exec_" has 5 characters and the text of a UUID has 36, which makes 41.
  EXPECT_EQ(events[0].execution_id.size(), 41u);
  EXPECT_NE(events[0].execution_id, events[1].execution_id);
}

TEST(AuthorizeGovernanceGate, TheInMemoryEngineDecidesEveryWellFormedRequest) {
  auto service = AuthzService::new_in_memory().value();
  // The policy goes in through the service's own interface. The test sets up no governance
  // component, and the agent's request must still reach the decision.
  ASSERT_TRUE(service->add_policy(Policy{.id = "allow", .name = "allow", .code = std::string(kAllowAll)}));
  const auto response =
      service->authorize(request_from(R"({"principal":"Agent::\"a1\"","action":"read","resource":"doc",
                                          "context":{}})"));
  ASSERT_TRUE(response) << response.error().message();
  EXPECT_EQ(response->decision, "Allow");
  // A decided request gets its generated execution id in the response as well, unlike a gate
  // refusal, whose response leaves it out.
  EXPECT_TRUE(response->execution_id->starts_with("exec_"));
}

}  // namespace
}  // namespace halvern
