// The run-handle gate through AuthzService::authorize, with a run-handle
// store whose handles the test registers.
#include <string>
#include <vector>

#include "authorize_fixture.h"

namespace halvern {
namespace {

using testing_support::decision_payload;
using testing_support::kNow;
using testing_support::request_from;
using testing_support::response_text;
using testing_support::ServiceOptions;
using testing_support::TestService;

// Presents run handles to the service and follows what the gate does with them: who may use a
// handle, which calls it covers, and when it ends. The fixture registers one handle for kAgent,
// covering the tool "read" until 60 seconds after kNow, along with a policy that permits
// everything, so a Deny comes from a gate. A call outside the scope or past the deadline publishes
// a violation event before the decision event and invalidates the handle, so the order of calls
// within a test matters. The time moves only when a test advances the clock.
const Uuid kAgent = Uuid::parse("11111111-1111-4111-8111-111111111111").value();
const Uuid kOtherAgent = Uuid::parse("22222222-2222-4222-8222-222222222222").value();
const Uuid kParentAgent = Uuid::parse("33333333-3333-4333-8333-333333333333").value();
const Uuid kHandle = Uuid::parse("aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa").value();
const Uuid kParentHandle = Uuid::parse("bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb").value();

// The result is meant for pasting into JSON text: the quotes around the id keep their backslashes,
// and parsing the request removes them. Set directly on a request object, the backslashes would
// remain in the principal.
std::string agent_principal(const Uuid& id) { return "Agent::\\\"" + id.to_string() + "\\\""; }

// Each call returns the same kHandle id, so a test that needs a second handle must change the id
// before registering it. Tenant "default" is what the violation event falls back on when the
// request's context names no tenant.
RunHandle handle_for(const Uuid& agent, std::vector<std::string> tools = {"read"}) {
  return RunHandle{.tenant_id = "default",
                   .scope = GrantedScope{.allowed_tools = std::move(tools), .deadline = UtcTime{kNow.seconds + 60, 0}},
                   .run_handle_id = kHandle,
                   .agent_id = agent,
                   .parent_agent_id = kParentAgent,
                   .parent_run_handle_id = kParentHandle};
}

// A request by `principal` presenting `handle_text` (raw JSON value).
AuthorizationRequest call(const std::string& principal, const std::string& handle_json,
                          const std::string& action = "Action::\\\"read\\\"",
                          const std::string& extra = R"(,"execution_id":"exec-1","request_id":"req-1")") {
  // Pieces are pasted in unescaped, so principal and action must already carry JSON escapes. The
  // handle is a raw JSON value, which lets a caller pass 7, null or a quoted string. `extra` must
  // begin with its own comma; an empty `extra` leaves out both ids.
  return request_from(R"({"principal":")" + principal + R"(","action":")" + action +
                      R"(","resource":"Document::\"d1\"","context":{"run_handle_id":)" + handle_json + "}" + extra +
                      "}");
}

std::string handle_json() { return "\"" + kHandle.to_string() + "\""; }

// Googletest builds a new fixture for each test, so an invalidated handle or an advanced clock
// never carries over to the next test.
class RunHandleGate : public ::testing::Test {
 protected:
  void SetUp() override {
    test.add_policy("allow", "permit(principal, action, resource);");
    // A fatal failure here keeps the test body from running against a store without the handle.
    ASSERT_TRUE(test.run_handles->register_handle(handle_for(kAgent)));
  }
  TestService test{ServiceOptions{.run_handles = true}};
};

// The single event is the decision; a call inside the scope publishes no violation.
TEST_F(RunHandleGate, ACallInsideTheScopeGoesOnToTheDecision) {
  const auto response = test.decide(call(agent_principal(kAgent), handle_json()));
  EXPECT_EQ(response.decision, "Allow");
  EXPECT_EQ(test.events().size(), 1u);
}

TEST_F(RunHandleGate, RefusalReasonsAreTheirOwnCodes) {
  const Uuid unknown = Uuid::parse("cccccccc-cccc-4ccc-8ccc-cccccccccccc").value();
  const Uuid unavailable = Uuid::parse("dddddddd-dddd-4ddd-8ddd-dddddddddddd").value();
  // The store is told that this handle cannot be looked up at the moment, which must give another
  // reason than the `unknown` id that was never registered.
  test.run_handles->mark_unavailable(unavailable);
  test.run_handles->mark_known_sub_agent(kOtherAgent);
  struct Case {
    std::string principal;
    std::string handle;
    std::string reason;  // empty: the request is decided
  };
  // The rows share one store and one handle, so they work only because none of these refusals
  // invalidates it. The last two rows show the other side of the sub-agent rule: a principal not
  // known as a sub-agent may come without a usable handle and is simply decided.
  const std::vector<Case> cases = {
      {agent_principal(kAgent), "\"" + unknown.to_string() + "\"", "run_handle_not_found"},
      {agent_principal(kAgent), "\"" + unavailable.to_string() + "\"", "run_handle_unavailable"},
      {R"(User::\"u1\")", handle_json(), "run_handle_principal_unresolved"},
      {R"(Agent::\"not-a-uuid\")", handle_json(), "run_handle_principal_unresolved"},
      {agent_principal(kOtherAgent), handle_json(), "run_handle_principal_mismatch"},
      // No usable handle presented: a known sub-agent must present one.
      {agent_principal(kOtherAgent), "7", "subagent_run_handle_required"},
      {agent_principal(kOtherAgent), R"("not-a-uuid")", "subagent_run_handle_required"},
      {agent_principal(kParentAgent), "7", ""},
      {R"(User::\"u1\")", "false", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.principal + " " + c.handle);
    const auto response = test.decide(call(c.principal, c.handle));
    if (c.reason.empty()) {
      EXPECT_EQ(response.decision, "Allow");
      continue;
    }
    EXPECT_EQ(response.decision, "Deny");
    EXPECT_EQ(response.reason, c.reason);
    // These refusals happen before any scope is compared, so the violations list is empty and
    // nothing is invalidated.
    EXPECT_EQ(testing_support::text_of(response.details),
              R"({"scope_violation":{"violations":[],"invalidated":false},"evaluation_time_ms":0})");
    EXPECT_EQ(response.execution_id, "exec-1");
  }
  // A mismatch leaves the handle live.
  EXPECT_EQ(test.run_handles->run_handle_status(kHandle).kind(), RunHandleStatus::Kind::Live);
}

// Regression: the run-handle gate knew an agent only by the UUID its
// principal spelled, so a sub-agent named by its lookup name was not known
// as a sub-agent and went on without its run handle; it is checked as the
// agent the agent gate finds, and the gates still refuse in their order.
TEST_F(RunHandleGate, AnAgentNamedByItsLookupNameIsCheckedAsThatAgent) {
  // The lookup name leads to the agent's UUID, and that UUID is compared with the handle's agent:
  // "worker" is kAgent and may use the handle, "other" is not. No test code marks kAgent as a
  // sub-agent here; the handle registered in SetUp, which names a parent, is what ties it to one.
  test.add_agent(Agent{.id = kAgent.to_string(), .lookup_name = "worker", .trust_state = AgentTrustState::Trusted});
  test.add_agent(Agent{.id = kOtherAgent.to_string(), .lookup_name = "other", .trust_state = AgentTrustState::Trusted});
  const Uuid revoked = Uuid::parse("44444444-4444-4444-8444-444444444444").value();
  test.add_agent(Agent{.id = revoked.to_string(), .lookup_name = "revoked-sub", .trust_state = AgentTrustState::Revoked});
  // Makes the revoked agent fail both gates, so the reason returned tells which gate answered
  // first.
  test.run_handles->mark_known_sub_agent(revoked);
  struct Case {
    std::string principal;
    std::string handle;
    std::string reason;  // the run-handle gate's refusal, else the decision
  };
  const std::vector<Case> cases = {
      {R"(Agent::\"worker\")", "null", "subagent_run_handle_required"},
      {R"(Agent::\"worker\")", handle_json(), "Allow"},
      {R"(Agent::\"other\")", handle_json(), "run_handle_principal_mismatch"},
      {R"(Agent::\"nobody\")", handle_json(), "run_handle_principal_unresolved"},
      // Refused by both gates: the run-handle gate answers, as before.
      {R"(Agent::\"revoked-sub\")", "null", "subagent_run_handle_required"},
      {agent_principal(revoked), "null", "subagent_run_handle_required"},
      {R"(Agent::\"revoked-sub\")", handle_json(), "run_handle_principal_mismatch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.principal + " " + c.handle);
    const auto response = test.decide(call(c.principal, c.handle));
    // Folds the two outcomes into one string: the reason when denied, otherwise the decision
    // itself, so a row can expect "Allow" or a refusal code.
    EXPECT_EQ(response.decision == "Deny" ? response.reason : response.decision, c.reason);
  }
}

TEST_F(RunHandleGate, ACallOutsideTheScopeInvalidatesTheHandleForGood) {
  // The handle grants only "read", so "delete" breaks the tool list while the deadline still
  // holds.
  const auto response = test.decide(call(agent_principal(kAgent), handle_json(), "Action::\\\"delete\\\""));
  // The whole text is compared, member order included. The execution id appears because the
  // request gave one.
  EXPECT_EQ(response_text(response),
            R"j({"decision":"Deny","reason":"scope_attenuation_violation (action Action::\"delete\" not in )j"
            R"j(granted.allowed_tools)","request_id":"req-1","timestamp":"2026-01-01T00:00:00Z","details":)j"
            R"j({"scope_violation":{"violations":["allowed_tools"],"invalidated":true},"evaluation_time_ms":0},)j"
            R"j("error":null,"execution_id":"exec-1"})j");

  const auto events = test.events();
  // The violation comes first and the decision second; the indexes below rely on that order.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].event_type(), lineage::LineageEventType::ScopeViolationObserved);
  const auto& observed = std::get<lineage::ScopeViolationObserved>(events[0].payload);
  EXPECT_EQ(observed.child_agent_id, kAgent);
  EXPECT_EQ(observed.parent_agent_id, kParentAgent);
  // The event holds the bare tool name taken out of `Action::"delete"`, the same form that the
  // handle's list of allowed tools uses.
  EXPECT_EQ(observed.attempted_scope.allowed_tools, std::vector<std::string>{"delete"});
  EXPECT_EQ(events[0].execution_id, "exec-1");
  EXPECT_EQ(events[0].tenant_id, "default");  // the handle's tenant, the context naming none
  EXPECT_EQ(decision_payload(events[1]).reason, response.reason);

  // This call asks for "read", which the scope covers, and is refused all the same: the first
  // violation ended the handle, and the reason names the cause. The violations list is empty this
  // time because the call itself broke nothing.
  const auto again = test.decide(call(agent_principal(kAgent), handle_json()));
  EXPECT_EQ(again.reason, "run_handle_invalidated (out_of_scope_tool_call)");
  EXPECT_EQ(testing_support::text_of(again.details),
            R"({"scope_violation":{"violations":[],"invalidated":true},"evaluation_time_ms":0})");
}

// Keeps what reaches publish and refuses every try_publish without
// publishing.
class PublishOnlyPublisher final : public lineage::LineagePublisher {
 public:
  void publish(const lineage::LineageEvent& event) override { published.push_back(event.event_type()); }
  [[nodiscard]] std::string_view name() const override { return "publish-only"; }
  // Records nothing, so an event that was offered only here is missing from `published`.
  [[nodiscard]] std::expected<void, lineage::PublishError> try_publish(const lineage::LineageEvent&) override {
    return std::unexpected(lineage::PublishError{"refused"});
  }
  std::vector<lineage::LineageEventType> published;
};

TEST(RunHandleGateEvents, TheScopeViolationGoesToPublishItselfTheDecisionThroughTryPublish) {
  auto clock = std::make_shared<ManualClock>(kNow);
  auto run_handles = std::make_shared<RunHandleStore>(*clock);
  // The store must be ready, or the governance gate would refuse the agent before the run-handle
  // gate saw the call.
  run_handles->set_ready(true);
  ASSERT_TRUE(run_handles->register_handle(handle_for(kAgent)));
  auto publisher = std::make_shared<PublishOnlyPublisher>();
  // Built by hand because the test needs its own publisher. The environment function returns no
  // value for any name, which keeps the variables of the machine running the test out of the
  // result.
  const auto service = AuthzServiceBuilder()
                           .clock(clock)
                           .publisher(publisher)
                           .run_handles(run_handles)
                           .environment([](const char*) { return std::optional<std::string>(); })
                           .build()
                           .value();

  const auto response = service->authorize(call(agent_principal(kAgent), handle_json(), "Action::\\\"delete\\\""));
  ASSERT_TRUE(response);
  // The Deny still reaches the caller although the publisher refused the event that announces it.
  EXPECT_EQ(response->decision, "Deny");
  // Only the violation was recorded. The decision event, turned away by try_publish, is not sent
  // again through publish.
  EXPECT_EQ(publisher->published, std::vector{lineage::LineageEventType::ScopeViolationObserved});
}

TEST_F(RunHandleGate, AMissedDeadlineAloneEndsTheRunsTime) {
  // 61 seconds, one more than the 60 the handle was granted.
  test.clock->advance_nanos(61'000'000'000);
  // "read" is allowed, so the deadline is the only rule broken. The empty last argument leaves out
  // the execution and request ids, which the checks on generated ids below need.
  const auto late = test.decide(call(agent_principal(kAgent), handle_json(), "Action::\\\"read\\\"", ""));
  EXPECT_TRUE(late.reason.starts_with("scope_attenuation_violation (granted deadline")) << late.reason;
  EXPECT_FALSE(late.execution_id);
  EXPECT_EQ(test.run_handles->run_handle_status(kHandle).invalidation()->reason,
            InvalidationReason::TimeBudgetExceeded);
  // The refusal event carries an "exec_" id although the response has none;
  // the violation event, "exec_unknown".
  const auto events = test.events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].execution_id, "exec_unknown");
  EXPECT_TRUE(events[1].execution_id.starts_with("exec_"));
  EXPECT_NE(events[1].execution_id, "exec_unknown");
}

TEST_F(RunHandleGate, ABadToolAndAMissedDeadlineAreAnOutOfScopeCall) {
  test.clock->advance_nanos(61'000'000'000);
  const auto response = test.decide(call(agent_principal(kAgent), handle_json(), "Action::\\\"delete\\\""));
  // Both violations are listed, the tool before the time.
  EXPECT_EQ(testing_support::text_of(*response.details.find("scope_violation")),
            R"({"violations":["allowed_tools","time_budget"],"invalidated":true})");
  // Only one reason can be stored for the handle, and the tool violation wins over the missed
  // deadline.
  EXPECT_EQ(test.run_handles->run_handle_status(kHandle).invalidation()->reason,
            InvalidationReason::OutOfScopeToolCall);
}

TEST_F(RunHandleGate, AnUnnarrowedRootHandleOfItsOwnAgentSkipsTheCallCheck) {
  // For a root handle presented by its own agent the tool list is not compared, so "delete" passes
  // although the handle lists only "read".
  test.run_handles->mark_root_handle(kHandle);
  EXPECT_EQ(test.decide(call(agent_principal(kAgent), handle_json(), "Action::\\\"delete\\\"")).decision, "Allow");
  // Another agent presenting it still meets the per-call check.
  EXPECT_EQ(test.decide(call(agent_principal(kOtherAgent), handle_json())).reason, "run_handle_principal_mismatch");
  // Once narrowed, the root handle is checked like any other.
  test.run_handles->narrow_run_handle(kHandle, handle_for(kAgent).scope);
  EXPECT_TRUE(test.decide(call(agent_principal(kAgent), handle_json(), "Action::\\\"delete\\\""))
                  .reason.starts_with("scope_attenuation_violation"));
}

// Regression: the root-handle shortcut skipped the whole per-call check,
// the deadline included, so a root run was accepted after its deadline.
TEST_F(RunHandleGate, AnUnnarrowedRootHandleStillEndsAtItsDeadline) {
  test.run_handles->mark_root_handle(kHandle);
  test.clock->advance_nanos(61'000'000'000);
  // Asks for "delete" on purpose: if the tool list were compared as well, "allowed_tools" would
  // show up among the violations below.
  const auto late = test.decide(call(agent_principal(kAgent), handle_json(), "Action::\\\"delete\\\""));
  EXPECT_TRUE(late.reason.starts_with("scope_attenuation_violation (granted deadline")) << late.reason;
  // The deadline is the only thing checked: no tool violation is reported.
  EXPECT_EQ(testing_support::text_of(*late.details.find("scope_violation")),
            R"({"violations":["time_budget"],"invalidated":true})");
  EXPECT_EQ(test.run_handles->run_handle_status(kHandle).invalidation()->reason,
            InvalidationReason::TimeBudgetExceeded);
  // The handle stays invalidated, and a later call gets the stored reason instead of a new scope
  // violation.
  EXPECT_EQ(test.decide(call(agent_principal(kAgent), handle_json())).reason,
            "run_handle_invalidated (time_budget_exceeded)");
}

TEST_F(RunHandleGate, AnUnnarrowedRootHandleWithoutADeadlineIsRefused) {
  RunHandle root = handle_for(kAgent);
  // Takes another id, so that this handle stands beside the one from SetUp instead of sharing its
  // id.
  root.run_handle_id = kParentHandle;
  // A missing deadline does not mean unlimited time. The call below asks for the allowed "read"
  // and is refused for the lack of a deadline alone, root handle or not.
  root.scope.deadline.reset();
  ASSERT_TRUE(test.run_handles->register_handle(root));
  test.run_handles->mark_root_handle(kParentHandle);
  const auto response = test.decide(call(agent_principal(kAgent), "\"" + kParentHandle.to_string() + "\""));
  EXPECT_EQ(response.reason, "scope_attenuation_violation (granted scope missing canonical deadline)");
}

TEST_F(RunHandleGate, TheAttemptedScopeNamesLongResourcesOnlyByTheirSize) {
  // The two sides of the limit: 128 characters are still written out, 129 are replaced.
  for (const std::size_t size : {128u, 129u}) {
    (void)test.publisher->take();
    const std::string resource(size, 'x');
    RunHandle handle = handle_for(kAgent);
    // Each round needs a handle of its own, because the out-of-scope call ends the one it
    // presents.
    handle.run_handle_id = Uuid::new_v4();
    ASSERT_TRUE(test.run_handles->register_handle(handle));
    AuthorizationRequest request =
        call(agent_principal(kAgent), "\"" + handle.run_handle_id.to_string() + "\"", "Action::\\\"delete\\\"");
    // Set after parsing, replacing the resource that the request text always carries. The action
    // stays "delete", since without a violation no attempted scope would be published.
    request.resource = resource;
    EXPECT_EQ(test.decide(request).decision, "Deny");
    const auto events = test.events();
    const auto& observed = std::get<lineage::ScopeViolationObserved>(events.at(0).payload);
    // A resource over the limit is replaced as a whole by a fixed word, not cut short, so no part
    // of its text reaches the event.
    EXPECT_EQ(observed.attempted_scope.allowed_resources.at(0).matcher,
              size == 128 ? resource : std::string("oversize_resource"));
  }
}

}  // namespace
}  // namespace halvern
