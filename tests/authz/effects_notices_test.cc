// The escalate and observe notices and their events: who gets a notice, the
// event envelope, and the limits that drop an event but keep the notice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "authz/effects/effect_notices.h"
#include "effects_test_support.h"

namespace halvern {
namespace {

using namespace effects_test;

// Builds one policy result with the given id and effect. The defaults, applicable and Deny, are
// the combination that earns a notice, so a test spells out the last two arguments when it wants a
// result that is passed over.
PolicyResult result(std::string id, EnforcementEffect effect, bool applicable = true,
                    Decision decision = Decision::Deny) {
  return PolicyResult{.label = PolicyLabel::of(id, std::nullopt), .applicable = applicable, .decision = decision,
                      .enforcement_effect = effect};
}

TEST(EffectNotices, OnePerDecidingPolicyOfTheEffectSortedById) {
  EffectsWorld world;
  // Of the five escalate results three must drop out: e0 does not apply, e3 allows and e4
  // terminates. e2 stands before e1, so that sorted notices and events in result order can be told
  // apart below.
  const std::vector<PolicyResult> results = {
      result("e2", EnforcementEffect::Escalate),
      result("o1", EnforcementEffect::Observe),
      result("e1", EnforcementEffect::Escalate),
      result("e0", EnforcementEffect::Escalate, /*applicable=*/false),
      result("e3", EnforcementEffect::Escalate, true, Decision::Allow),
      result("e4", EnforcementEffect::Escalate, true, Decision::Terminate),  // any decision but Deny
  };
  // The request and the EffectTarget are temporaries that last until the end of this statement,
  // which covers the whole call.
  const auto escalations = emit_escalate_notices(world.parts(), EffectTarget(world.request(), world).on(), results);
  EXPECT_EQ(escalations, (std::vector<EffectNotice>{
                             {"e1", "Agent action escalated to SOC/HITL by policy e1 (enforcement_effect=escalate)",
                              EnforcementEffect::Escalate},
                             {"e2", "Agent action escalated to SOC/HITL by policy e2 (enforcement_effect=escalate)",
                              EnforcementEffect::Escalate}}));
  // Published in result order.
  EXPECT_EQ(event_summary(*world.publisher),
            (std::vector<std::string>{"governance_escalation_raised:e2", "governance_escalation_raised:e1"}));

  // The same results serve the observe call, which must pick o1 and leave the escalate results
  // alone.
  const auto observations = emit_observe_notices(world.parts(), EffectTarget(world.request(), world).on(), results);
  ASSERT_EQ(observations.size(), 1U);
  EXPECT_EQ(observations[0].reason, "Agent action observed (monitor mode) by policy o1 (enforcement_effect=observe)");
}

TEST(EffectNotices, EventEnvelopeAndPayload) {
  EffectsWorld world;
  const std::vector<PolicyResult> results = {result("o1", EnforcementEffect::Observe)};
  (void)emit_observe_notices(world.parts(), EffectTarget(world.request(), world).on(), results);
  const auto events = world.publisher->events();
  // Stops the test here if nothing was published, since events[0] would then be out of range.
  ASSERT_EQ(events.size(), 1U);
  const lineage::LineageEvent& event = events[0];
  EXPECT_TRUE(event.event_id.starts_with("evt_"));
  // Four characters of prefix and 36 more, the length of a UUID written with hyphens.
  EXPECT_EQ(event.event_id.size(), 40U);
  EXPECT_EQ(event.execution_id, "exec-1");
  EXPECT_EQ(event.agent_id, kAgentId);
  EXPECT_EQ(event.tenant_id, std::string(kTenantId));
  EXPECT_EQ(event.session_id, "sess-1");
  EXPECT_EQ(event.parent_execution_id, "exec-parent");
  EXPECT_EQ(event.root_execution_id, "exec-root");
  // Compares the whole object, so an extra key in the details fails the test as well as a wrong
  // source.
  EXPECT_EQ(event.details, json::Object::from_entries({{"source", json::Value("ve-dera.authz.observe")}}));
  EXPECT_EQ(notice_of(event),
            (lineage::GovernanceNotice{std::string(kTenantId), std::string(kAgentId), "o1",
                                       "Agent action observed (monitor mode) by policy o1 "
                                       "(enforcement_effect=observe)"}));
  EXPECT_EQ(event.event_type(), lineage::LineageEventType::GovernancePolicyObserved);
}

TEST(EffectNotices, EventsNeedAResolvedAgentAndAReasonWithinTheLimit) {
  EffectsWorld world;
  // The escalate message adds 75 bytes to the id: 1973 bytes fit in 2048.
  const std::string longest(1973, 'x');
  // One byte more than the longest id that fits: 1974 + 75 = 2049.
  const std::string too_long(1974, 'y');
  const std::vector<PolicyResult> results = {result(longest, EnforcementEffect::Escalate),
                                             result(too_long, EnforcementEffect::Escalate)};
  const auto notices = emit_escalate_notices(world.parts(), EffectTarget(world.request(), world).on(), results);
  // The limit applies to the event alone, so both notices come back. Sorting by id puts the x id
  // first and the y id at index 1.
  ASSERT_EQ(notices.size(), 2U);
  EXPECT_EQ(notices[1].reason.size(), 2049U);
  EXPECT_EQ(event_summary(*world.publisher), (std::vector<std::string>{"governance_escalation_raised:" + longest}));

  // A principal that is not an agent, or an agent without a tenant the
  // server vouches for (a caller's "tenant_id" is not one): notices only.
  AuthorizationRequest user = world.request();
  // The results stay the same, and the x id fits the limit, so a missing event can be put down to
  // the principal alone.
  user.principal = R"(User::"u1")";
  EXPECT_EQ(emit_escalate_notices(world.parts(), EffectTarget(user, world).on(), results).size(), 2U);
  AuthorizationRequest untenanted = world.request();
  // The agent principal is kept and just the tenant is cleared, to test that condition by itself.
  untenanted.request_tenant.reset();
  EXPECT_EQ(emit_escalate_notices(world.parts(), EffectTarget(untenanted, world).on(), results).size(), 2U);
  // Still the single event from the first call: neither of the two later calls added one.
  EXPECT_EQ(world.publisher->size(), 1U);
}

TEST(EffectNotices, ARootExecutionIdThatIsNoTextIsLeftOut) {
  EffectsWorld world;
  const std::vector<PolicyResult> results = {result("e1", EnforcementEffect::Escalate)};
  AuthorizationRequest request = world.request();
  // Replaces the whole context. The number 7 is valid JSON but not a string, and it must not be
  // turned into "7" or stop the event from being published.
  request.context = parse_json(R"({"tenant_id": "default", "root_execution_id": 7})");
  (void)emit_escalate_notices(world.parts(), EffectTarget(request, world).on(), results);
  ASSERT_EQ(world.publisher->size(), 1U);
  EXPECT_EQ(world.publisher->events()[0].root_execution_id, std::nullopt);
}

TEST(EffectNotices, APublisherFailureChangesNothing) {
  EffectsWorld world;
  // Makes the publisher fail from here on. The emit call must absorb that failure and still return
  // its notice; an exception that escaped would fail the test.
  world.publisher->fail_try_publish_with("down");
  const std::vector<PolicyResult> results = {result("e1", EnforcementEffect::Escalate)};
  EXPECT_EQ(emit_escalate_notices(world.parts(), EffectTarget(world.request(), world).on(), results).size(), 1U);
}

}  // namespace
}  // namespace halvern
