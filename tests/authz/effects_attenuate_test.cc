// The attenuate effect: which policies narrow, why a narrowing is refused,
// what the handle and its descendants hold afterwards, and the event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "authz/effects/attenuate_effect.h"
#include "effects_test_support.h"

namespace halvern {
namespace {

using namespace effects_test;
using Texts = std::vector<std::string>;

// Runs deny results that ask for attenuation against a run handle and checks the outcomes, the
// stored scope and the published events. The helpers build such results; apply_attenuate picks the
// candidates, takes them in policy id order and gives one outcome for each, narrowed or refused
// with a reason. A narrowing is written to the handle store and passed on to descendants, so later
// policies and later calls see the smaller scope. Handles must be registered before a test can
// narrow anything. The last test calls the store step, attenuate_run_handle, directly.
PolicyResult attenuate(std::string id, ToolAttenuationKind kind, Texts tools = {}) {
  return PolicyResult{.label = PolicyLabel::of(id, std::nullopt), .applicable = true, .decision = Decision::Deny,
                      .enforcement_effect = EnforcementEffect::Attenuate,
                      .attenuation = ToolAttenuation{kind, std::move(tools)}};
}
PolicyResult drop(std::string id, Texts tools) { return attenuate(std::move(id), ToolAttenuationKind::DropTools, tools); }
// The list names what may stay, so an empty list takes every tool away.
PolicyResult keep(std::string id, Texts tools) { return attenuate(std::move(id), ToolAttenuationKind::AllowTools, tools); }

// The framework builds a new fixture for each test, so narrowings do not carry over between tests.
// The world starts with a handle store but no handles; a test calls register_handles when it needs
// them.
class AttenuateEffect : public testing::Test {
 protected:
  std::vector<AttenuationOutcome> run(const std::vector<PolicyResult>& results) {
    return run(results, world.request());
  }
  std::vector<AttenuationOutcome> run(const std::vector<PolicyResult>& results, const AuthorizationRequest& request) {
    // The temporary EffectTarget lives until the end of the full expression, so what on() returns
    // can be used throughout the call.
    return apply_attenuate(world.parts(), EffectTarget(request, world).on(), results);
  }
  static std::string reason_of(const std::vector<AttenuationOutcome>& outcomes) {
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a string. The empty check below keeps a failed expectation from
    // indexing an empty vector.
    EXPECT_EQ(outcomes.size(), 1U);
    return outcomes.empty() ? "" : outcomes[0].reason;
  }

  // Without run_handles the world has no handle store, and usable attenuations are refused for
  // want of a handle.
  EffectsWorld world{{.run_handles = true}};
};

TEST_F(AttenuateEffect, NarrowsTheToolsInTheHandlesOrder) {
  struct Case {
    PolicyResult policy;
    Texts tools;
  };
  // The handle starts with search, write and delete. Keeping {delete, search} therefore gives
  // {search, delete}: the result follows the handle's order, not the policy's.
  const Case cases[] = {
      {drop("a1", {"write"}), {"search", "delete"}},
      {keep("a1", {"delete", "search"}), {"search", "delete"}},
      {keep("a1", {}), {}},  // read_only
      {drop("a1", {"write", "Search"}), {"search", "delete"}},  // names are case-sensitive
  };
  for (const Case& test : cases) {
    // A narrowing stays in the store, so each case needs its own world. In a shared one, the
    // second case would find write already gone and be refused.
    EffectsWorld fresh({.run_handles = true});
    fresh.register_handles();
    const auto outcomes =
        apply_attenuate(fresh.parts(), EffectTarget(fresh.request(), fresh).on(), std::vector<PolicyResult>{test.policy});
    ASSERT_EQ(outcomes.size(), 1U);
    EXPECT_TRUE(outcomes[0].narrowed);
    EXPECT_EQ(fresh.tools_of(kHandleId), test.tools);
    // Both descendants are cut to fit the narrowed handle.
    EXPECT_EQ(outcomes[0].descendants_affected, 2U);
    // Checking the grandchild shows that the cut reaches below the direct child.
    EXPECT_EQ(fresh.tools_of(kGrandchildHandleId), test.tools);
  }
}

TEST_F(AttenuateEffect, SuccessOutcomeAndEvent) {
  world.register_handles();
  AuthorizationRequest request = world.request();
  // Any standard UUID form names the handle; the event writes it canonically.
  request.context = parse_json(
      R"({"run_handle_id": "{0B0B0B0B-0000-4000-8000-000000000001}", "root_execution_id": "exec-root"})");
  const auto outcomes = run({drop("a1", {"write"})}, request);
  ASSERT_EQ(outcomes.size(), 1U);
  // The count of 2 appears both in the reason text and in its own field, and the two must agree.
  EXPECT_EQ(outcomes[0], (AttenuationOutcome{"a1",
                                             "Run scope narrowed by policy a1 (enforcement_effect=attenuate); 2 "
                                             "descendant handle(s) re-narrowed/invalidated",
                                             2, true, EnforcementEffect::Attenuate}));
  const auto events = world.publisher->events();
  ASSERT_EQ(events.size(), 1U);
  // The event lists the tools that are left, not the one removed, and repeats the outcome's reason
  // word for word.
  EXPECT_EQ(std::get<lineage::GovernanceScopeAttenuated>(events[0].payload),
            (lineage::GovernanceScopeAttenuated{std::string(kTenantId), std::string(kAgentId), "a1",
                                                std::string(kHandleId), {"search", "delete"}, outcomes[0].reason}));
  EXPECT_EQ(events[0].agent_id, kAgentId);
  EXPECT_EQ(events[0].execution_id, "exec-1");
  // The root execution comes from the context set above, which does not hold the execution id
  // checked before it.
  EXPECT_EQ(events[0].root_execution_id, "exec-root");
  EXPECT_EQ(events[0].details, json::Object::from_entries({{"source", json::Value("ve-dera.authz.attenuate")}}));
}

// The cases up to the invalidation share one world, which works because a refusal leaves the
// handle as it was. Their order matters in one place: the handle is invalidated last, since the
// earlier cases need it live.
TEST_F(AttenuateEffect, RefusalReasons) {
  world.register_handles();
  const auto with_context = [&](std::string context) {
    AuthorizationRequest request = world.request();
    request.context = parse_json(context);
    return request;
  };
  AuthorizationRequest user = world.request();
  user.principal = R"(User::"0a6e1700-0000-4000-8000-000000000001")";
  AuthorizationRequest named = world.request();
  named.principal = R"(Agent::"planner")";
  AuthorizationRequest other = world.request();
  other.principal = agent_principal(kOtherAgentId);

  // This context also lacks a handle, yet the reason names the target: an unusable target is
  // reported before a missing handle.
  EXPECT_EQ(reason_of(run({attenuate("a1", ToolAttenuationKind::None)}, with_context("{}"))),
            "attenuate declared without a parseable narrowed-scope target");
  // An absent id, a number, text that is no UUID and a padded UUID all count as no handle. Padding
  // is not trimmed here.
  for (const char* context : {"{}", R"({"run_handle_id": 5})", R"({"run_handle_id": "handle-1"})",
                              R"({"run_handle_id": " 0b0b0b0b-0000-4000-8000-000000000001"})"}) {
    EXPECT_EQ(reason_of(run({drop("a1", {"write"})}, with_context(context))),
              "attenuate with no run handle to narrow")
        << context;
  }
  // The user carries the same UUID as the owning agent, but the entity type counts, so it does not
  // own the handle. The name "planner" was never registered here and gives no agent id to compare.
  EXPECT_EQ(reason_of(run({drop("a1", {"write"})}, user)), "attenuate principal does not own the presented run handle");
  EXPECT_EQ(reason_of(run({drop("a1", {"write"})}, named)),
            "attenuate principal does not own the presented run handle");
  EXPECT_EQ(reason_of(run({drop("a1", {"write"})}, other)),
            "attenuate principal does not own the presented run handle");
  // This id is well formed but was never registered, so the refusal is about a missing target and
  // not about an absent handle id.
  EXPECT_EQ(reason_of(run({drop("a1", {"write"})},
                          with_context(R"({"run_handle_id": "0b0b0b0b-0000-4000-8000-00000000ffff"})"))),
            "attenuate target run handle missing or invalidated");
  // Keeping all three tools, or dropping one the handle never had, leaves the scope unchanged. A
  // narrowing has to take something away.
  EXPECT_EQ(reason_of(run({keep("a1", {"search", "write", "delete"})})),
            "attenuate narrowed scope removes no authority (not a strict subset)");
  EXPECT_EQ(reason_of(run({drop("a1", {"execute"})})),
            "attenuate narrowed scope removes no authority (not a strict subset)");
  world.handles->invalidate_run_handle(uuid(kHandleId), InvalidationReason::OperatorKill);
  EXPECT_EQ(reason_of(run({drop("a1", {"write"})})), "attenuate target run handle missing or invalidated");
  // Refusals show up in outcomes alone; none of the cases above published an event.
  EXPECT_EQ(world.publisher->size(), 0U);

  // read_only on a handle that has no tool left removes nothing.
  EffectsWorld toolless({.run_handles = true});
  toolless.register_handles({});
  EXPECT_EQ(reason_of(apply_attenuate(toolless.parts(), EffectTarget(toolless.request(), toolless).on(),
                                      std::vector<PolicyResult>{keep("a1", {})})),
            "attenuate narrowed scope removes no authority (not a strict subset)");
}

TEST_F(AttenuateEffect, WithoutAStoreEveryUsableAttenuationHasNoHandle) {
  EffectsWorld in_memory;
  // Passed as a2, a1, a0 and returned as a0, a1, a2: outcomes follow the policy id, not the input
  // order. The target check still comes first for a0, even with no store.
  const auto outcomes = apply_attenuate(in_memory.parts(), EffectTarget(in_memory.request(), in_memory).on(),
                                        std::vector<PolicyResult>{drop("a2", {"x"}), keep("a1", {}),
                                                                  attenuate("a0", ToolAttenuationKind::None)});
  ASSERT_EQ(outcomes.size(), 3U);
  EXPECT_EQ(outcomes[0].reason, "attenuate declared without a parseable narrowed-scope target");
  EXPECT_EQ(outcomes[1].reason, "attenuate with no run handle to narrow");
  EXPECT_EQ(outcomes[2].policy_id, "a2");
  for (const AttenuationOutcome& outcome : outcomes) {
    EXPECT_FALSE(outcome.narrowed);
    EXPECT_EQ(outcome.descendants_affected, 0U);
    EXPECT_EQ(outcome.effect, EnforcementEffect::Attenuate);
  }
}

TEST_F(AttenuateEffect, OnlyDecidingAttenuatePoliciesAreCandidates) {
  // The handle is live and holds write, so each result below would narrow it if its one changed
  // field did not rule it out.
  world.register_handles();
  PolicyResult allowed = drop("a1", {"write"});
  allowed.decision = Decision::Allow;
  PolicyResult not_applicable = drop("a2", {"write"});
  not_applicable.applicable = false;
  PolicyResult observe = drop("a3", {"write"});
  observe.enforcement_effect = EnforcementEffect::Observe;
  // A result that is no candidate gives no outcome at all, not even a refusal.
  EXPECT_TRUE(run({allowed, not_applicable, observe}).empty());
  EXPECT_EQ(world.tools_of(kHandleId), (Texts{"search", "write", "delete"}));
}

TEST_F(AttenuateEffect, LaterPoliciesStartFromTheNarrowedScope) {
  world.register_handles();
  // Taken in id order: a1 drops write and leaves search and delete, a2 finds write already gone
  // and is refused, and a3 drops delete and leaves search. A refusal in the middle does not stop
  // the policies after it.
  const auto outcomes = run({drop("a2", {"write"}), drop("a1", {"write"}), drop("a3", {"delete"})});
  ASSERT_EQ(outcomes.size(), 3U);
  EXPECT_EQ(outcomes[0].policy_id, "a1");
  EXPECT_TRUE(outcomes[0].narrowed);
  EXPECT_EQ(outcomes[1].reason, "attenuate narrowed scope removes no authority (not a strict subset)");
  EXPECT_TRUE(outcomes[2].narrowed);
  EXPECT_EQ(world.tools_of(kHandleId), (Texts{"search"}));
}

TEST_F(AttenuateEffect, TheNarrowingStandsWithoutAnEvent) {
  world.register_handles();
  // No tenant for the agent: the request's own tenant names none.
  AuthorizationRequest untenanted = world.request();
  // Ownership depends on the agent and still holds, so the scope is narrowed. The event needs a
  // tenant, and without one it is left out.
  untenanted.request_tenant = "acme";
  const auto outcomes = apply_attenuate(world.parts(), EffectTarget(untenanted, world).on(),
                                        std::vector<PolicyResult>{drop("a1", {"write"})});
  ASSERT_EQ(outcomes.size(), 1U);
  EXPECT_TRUE(outcomes[0].narrowed);
  EXPECT_EQ(world.publisher->size(), 0U);

  // 257 tools left, or a reason over 2048 bytes: narrowed, no event.
  EffectsWorld wide({.run_handles = true});
  Texts tools;
  // Starts at 258 so that the first drop leaves 257 tools, too many for an event, and the later
  // ones leave 256 and then 255.
  for (int i = 0; i < 258; ++i) tools.push_back("tool" + std::to_string(i));
  wide.register_handles(tools);
  // One target serves all three calls, because the current scope is read from the store and not
  // from the target.
  const EffectTarget target(wide.request(), wide);
  EXPECT_TRUE(apply_attenuate(wide.parts(), target.on(), std::vector<PolicyResult>{drop("a1", {"tool0"})})[0].narrowed);
  // With 256 tools left the count no longer stands in the way. The 2000-character policy id,
  // together with the fixed wording around it, takes the reason to about 2100 bytes.
  EXPECT_TRUE(apply_attenuate(wide.parts(), target.on(),
                              std::vector<PolicyResult>{drop(std::string(2000, 'p'), {"tool1"})})[0]
                  .narrowed);
  EXPECT_EQ(wide.publisher->size(), 0U);
  // A short id and 255 tools publish again, so it was the limits that held back the two earlier
  // events.
  EXPECT_TRUE(apply_attenuate(wide.parts(), target.on(), std::vector<PolicyResult>{drop("a3", {"tool2"})})[0].narrowed);
  EXPECT_EQ(wide.publisher->size(), 1U);  // 255 tools left
}

TEST_F(AttenuateEffect, StoreStepRefusals) {
  world.register_handles();
  RunHandleStore& store = *world.handles;
  const GrantedScope current = scope_with_tools({"search", "write", "delete"});
  using Kind = AttenuateRunHandleResult::Kind;
  // The requested scope is a valid narrowing, so nothing but the owner can cause this refusal.
  EXPECT_EQ(attenuate_run_handle(store, uuid(kHandleId), uuid(kOtherAgentId), scope_with_tools({"search"})).kind,
            Kind::NotOwner);
  // The new scope is passed in directly here, so it can name a tool the handle does not hold. The
  // store step refuses to widen.
  EXPECT_EQ(attenuate_run_handle(store, uuid(kHandleId), uuid(kAgentId), scope_with_tools({"execute"})).kind,
            Kind::NotSubset);
  EXPECT_EQ(attenuate_run_handle(store, uuid(kHandleId), uuid(kAgentId), current).kind, Kind::NoAuthorityRemoved);
  GrantedScope shallower = current;
  // The tools stay the same; a lower depth limit alone counts as authority removed.
  shallower.max_depth = 2;
  const AttenuateRunHandleResult narrowed = attenuate_run_handle(store, uuid(kHandleId), uuid(kAgentId), shallower);
  EXPECT_EQ(narrowed.kind, Kind::Narrowed);
  EXPECT_EQ(narrowed.scope, shallower);
  EXPECT_EQ(store.narrowed_scope(uuid(kHandleId)), shallower);
  store.invalidate_run_handle(uuid(kHandleId), InvalidationReason::OperatorKill);
  // The requested scope equals the stored one, which on a live handle would be NoAuthorityRemoved.
  // Disappeared shows that the handle's state is settled first.
  EXPECT_EQ(attenuate_run_handle(store, uuid(kHandleId), uuid(kAgentId), shallower).kind, Kind::Disappeared);
}

}  // namespace
}  // namespace halvern
