// Enforcement effects end to end through AuthzService::authorize: the exact
// details of a downgrade, a quarantine and a sever, what a narrowed or
// severed run and a quarantined agent meet on their next request, and the
// approvals map under a stream of gated requests.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "effects_test_support.h"
#include "platform/json_writer.h"
#include "storage/memory_agent_store.h"

namespace halvern {
namespace {

using namespace effects_test;

// A null pointer becomes "<absent>", so a missing key fails its comparison with a readable message
// instead of being dereferenced.
std::string text_of(const json::Value* value) { return value ? json::to_string(*value) : "<absent>"; }

// Both policies match and in Cedar a forbid overrides a permit, so the evaluation itself says
// Deny. The observe effect turns that into Allow, and the response then has to carry what the
// permit demands, here the redaction of ssn.
TEST(EnforcementThroughAuthorize, ObserveDowngradeAttachesTheGrantingPermitsObligations) {
  EffectsWorld world;
  world.add("watch", forbid_with(R"(@enforcement_effect("observe"))"));
  world.add("grant", R"(@obligate_redact("ssn") permit(principal, action, resource);)");
  const AuthorizationResponse response = world.authorize();
  EXPECT_EQ(response.decision, "Allow");
  EXPECT_EQ(response.reason,
            "Cedar Deny downgraded to Allow (monitor mode) by policy watch (enforcement_effect=observe)");
  EXPECT_EQ(text_of(response.details.find("obligations")), R"({"redact":["ssn"]})");
  // The comparison is on serialized text, so key order is part of the expectation. The outer
  // reason tells of the downgrade, while the entry under observations has its own wording for the
  // same policy.
  EXPECT_EQ(text_of(response.details.find("enforcement")),
            R"j({"effect":"observe","class":"allow_downgrade","severity":0,"policy_id":"watch",)j"
            R"j("reason":"Cedar Deny downgraded to Allow (monitor mode) by policy watch (enforcement_effect=observe)",)j"
            R"j("observations":[{"effect":"observe","class":"allow_downgrade","policy_id":"watch",)j"
            R"j("reason":"Agent action observed (monitor mode) by policy watch (enforcement_effect=observe)"}]})j");
}

// Without a permit Cedar would deny even if the forbid were gone, so turning the Deny into Allow
// would grant something no policy grants. The refusal code in parentheses is put in front of the
// dispatcher's own reason text.
TEST(EnforcementThroughAuthorize, RefusedDowngradeKeepsTheDeny) {
  EffectsWorld world;
  world.add("watch", forbid_with(R"(@enforcement_effect("observe"))"));
  const AuthorizationResponse response = world.authorize();
  EXPECT_EQ(response.decision, "Deny");
  EXPECT_EQ(response.reason,
            "Downgrade to Allow refused (no_granting_permit): no permit grants this request, so policy watch is not "
            "the sole reason for the Cedar Deny; downgrade to Allow refused (fail-closed)");
  EXPECT_EQ(response.details.find("obligations"), nullptr);
}

TEST(EnforcementThroughAuthorize, ANarrowedRunLosesTheDroppedTool) {
  EffectsWorld world({.run_handles = true});
  world.register_handles();
  // The condition keeps this forbid to the search tool. The later write request therefore meets no
  // forbid, only the permit.
  world.add("narrow", R"(@enforcement_effect("attenuate") @attenuate_drop_tools("write")
      forbid(principal, action, resource) when { resource == Tool::"search" };)");
  world.add("grant", kPermitAll);

  AuthorizationResponse response = world.authorize();
  EXPECT_EQ(response.decision, "Allow");
  EXPECT_EQ(text_of(response.details.find("enforcement")),
            R"j({"effect":"attenuate","class":"allow_downgrade","severity":0,"policy_id":"narrow",)j"
            R"j("reason":"Cedar Deny downgraded to Allow (run scope narrowed) by policy narrow (enforcement_effect=attenuate)",)j"
            R"j("attenuations":[{"effect":"attenuate","class":"allow_downgrade","policy_id":"narrow",)j"
            R"j("reason":"Run scope narrowed by policy narrow (enforcement_effect=attenuate); 2 descendant handle(s) )j"
            R"j(re-narrowed/invalidated","narrowed":true,"descendants_affected":2}]})j");
  // Only "write" left the stored scope; the remaining tools keep their order.
  EXPECT_EQ(world.tools_of(kHandleId), (std::vector<std::string>{"search", "delete"}));

  // The policies alone would allow this request, since "narrow" does not match write and "grant"
  // does. A Deny can thus come only from the scope that the first request narrowed.
  AuthorizationRequest write = world.request();
  write.resource = R"(Tool::"write")";
  response = world.authorize(write);
  EXPECT_EQ(response.decision, "Deny");
  EXPECT_TRUE(response.reason.starts_with("scope_attenuation_violation")) << response.reason;
}

TEST(EnforcementThroughAuthorize, ASeveredRunIsRefusedAfterwards) {
  EffectsWorld world({.run_handles = true});
  world.register_handles();
  world.add("cut", forbid_with(R"(@enforcement_effect("sever_subtree"))"));
  AuthorizationResponse response = world.authorize();
  EXPECT_EQ(response.decision, "SeverSubtree");
  EXPECT_EQ(response.reason, "Sub-agent spawn tree severed by policy cut (2 descendant handle(s) invalidated)");
  EXPECT_EQ(text_of(response.details.find("enforcement")),
            R"j({"effect":"sever_subtree","severity":3,"reason":"sever_subtree","lift_required":false,)j"
            R"j("policy_id":"cut","severed":true,"descendants_severed":2,)j"
            R"j("root_run_handle_id":"0b0b0b0b-0000-4000-8000-000000000001"})j");

  // The same request and the same policy now give Deny instead of SeverSubtree: the invalidated
  // run handle is answered first, and the reason keeps in parentheses the effect that invalidated
  // it.
  response = world.authorize();
  EXPECT_EQ(response.decision, "Deny");
  EXPECT_EQ(response.reason, "run_handle_invalidated (sever_subtree)");
}

// The default world has no run-handle store, so nothing can be severed. The decision stays
// SeverSubtree all the same, and the details carry the truth: severed is false, the count is 0 and
// sever_failure gives the cause.
TEST(EnforcementThroughAuthorize, SeverWithoutAStoreReportsItsFailure) {
  EffectsWorld world;
  world.add("cut", forbid_with(R"(@enforcement_effect("sever_subtree"))"));
  const AuthorizationResponse response = world.authorize();
  EXPECT_EQ(response.decision, "SeverSubtree");
  EXPECT_EQ(text_of(response.details.find("enforcement")),
            R"j({"effect":"sever_subtree","severity":3,"reason":"sever_subtree","lift_required":false,)j"
            R"j("policy_id":"cut","severed":false,"descendants_severed":0,)j"
            R"j("root_run_handle_id":"0b0b0b0b-0000-4000-8000-000000000001","sever_failure":"no_run_handle_store"})j");
}

TEST(EnforcementThroughAuthorize, AQuarantinedAgentIsBarredUntilTheQuarantineIsLifted) {
  EffectsWorld world({.anomaly_cache = true});
  // The agent starts out Trusted, so the "quarantined" trust state reported further down is the
  // work of the effect. The lookup_name matters too: the lift below names the agent as
  // Agent::"planner", not by its id.
  ASSERT_TRUE(world.service->storage.agent_store->create(Agent{.id = std::string(kAgentId),
                                                               .lookup_name = "planner",
                                                               .tenant_id = "default",
                                                               .trust_state = AgentTrustState::Trusted}));
  world.add("bag", forbid_with(R"(@enforcement_effect("quarantine"))") );

  AuthorizationResponse response = world.authorize();
  EXPECT_EQ(response.decision, "Quarantine");
  // The score is written with three decimals in the reason and as a plain JSON number, 0.0, in the
  // details.
  EXPECT_EQ(response.reason, "Agent quarantined by policy bag (anomaly_score=0.000)");
  EXPECT_EQ(text_of(response.details.find("quarantine")),
            R"j({"reason":"Quarantine forbid policy bag fired","anomaly_score":0.0,"contributing_features":[],)j"
            R"j("model_version":null,"policy_id":"bag"})j");
  EXPECT_EQ(text_of(response.details.find("enforcement")),
            R"j({"effect":"quarantine","severity":2,"reason":"quarantine","lift_required":true,"policy_id":"bag"})j");

  // The agent's next request is refused before any policy sees it.
  response = world.authorize();
  EXPECT_EQ(response.decision, "Deny");
  EXPECT_EQ(response.reason, "Authorization denied: the agent is quarantined until an operator lifts the quarantine");
  EXPECT_EQ(text_of(response.details.find("denial_reason")), R"("agent_quarantined")");
  EXPECT_EQ(text_of(response.details.find("agent_trust_state")), R"("quarantined")");
  const AnomalyKey key{uuid(kTenantId), uuid(kAgentId)};
  EXPECT_TRUE(world.anomalies->lookup(key)->quarantined);

  // Lifted, the bar and the cache's mark go together, and the request is
  // decided again (the forbid fires anew).
  EXPECT_TRUE(world.service->lift_agent_bar(R"(Agent::"planner")"));
  // The mark must be gone from the cache before the next request, whose context is expected to
  // show quarantined as false.
  EXPECT_FALSE(world.anomalies->lookup(key)->quarantined);
  response = world.authorize();
  const json::Value* agent = response.details.find("context")->find("agent");
  ASSERT_NE(agent, nullptr);
  EXPECT_EQ(text_of(agent->find("quarantined")), "false");
  // Quarantine instead of Deny proves that the policies were evaluated again, because the barred
  // request above ended in Deny.
  EXPECT_EQ(response.decision, "Quarantine");
}

TEST(EnforcementThroughAuthorize, RevokeIsAnnouncedBeforeTheDecision) {
  EffectsWorld world({.run_handles = true});
  world.register_handles();
  world.add("revoke", forbid_with(R"(@enforcement_effect("revoke"))"));
  const AuthorizationResponse response = world.authorize();
  EXPECT_EQ(response.decision, "Revoke");
  EXPECT_EQ(response.reason, "Agent trust revoked by policy revoke (enforcement_effect=revoke)");
  EXPECT_EQ(text_of(response.details.find("enforcement")),
            R"j({"effect":"revoke","severity":4,"reason":"revoke","lift_required":true,"policy_id":"revoke"})j");
  // Each entry is the event type, a colon and the policy id. The decision event names no policy,
  // so nothing follows its colon. The vector comparison also fixes the order.
  EXPECT_EQ(event_summary(*world.publisher),
            (std::vector<std::string>{"agent_trust_revoke_requested:revoke", "policy_decision_made:"}));
  // A revoke reaches further than the announcement: the run handle the request came with is
  // invalidated as well.
  EXPECT_EQ(world.handles->run_handle_status(uuid(kHandleId)).kind(), RunHandleStatus::Kind::Invalidated);
}

TEST(EnforcementThroughAuthorize, GatedRequestsKeepTheApprovalsMapWithinItsBound) {
  constexpr std::size_t kCap = 1'000;
  constexpr int kRequests = 100'000;
  EffectsWorld world({.approval_limits = ApprovalLimits{.max_requests = kCap}});
  // This test reads no events, so it swaps out the world's own publisher, which keeps events for
  // the other tests to read.
  world.service->publisher = std::make_shared<lineage::LogPublisher>();
  world.add("gate", forbid_with(R"(@enforcement_effect("require_approval"))"));
  AuthorizationRequest request = world.request();
  std::string first_id;
  std::string last_id;
  std::size_t largest = 0;
  for (int i = 0; i < kRequests; ++i) {
    const auto response = world.service->authorize(request);
    ASSERT_TRUE(response);
    ASSERT_EQ(response->decision, "Deny");
    // Each gated request files an approval under its own id. The first and the last id are kept to
    // see which end of the stream survives.
    last_id = response->details.find("approval_request_id")->as_string();
    if (i == 0) first_id = last_id;
    // The size is sampled after every request, so an overshoot that is trimmed later would still
    // show.
    largest = std::max(largest, world.service->approvals->size());
  }
  // Equality checks both sides: the map fills up and never passes the bound. With 1,000 places,
  // request 1,001 is the first that has to push an entry out, and 99,000 have gone by the end.
  EXPECT_EQ(largest, kCap);
  EXPECT_FALSE(world.service->approvals->get(first_id));  // the oldest went first
  EXPECT_TRUE(world.service->approvals->get(last_id));
}

TEST(EnforcementThroughAuthorize, EffectsOnManyThreadsAtOnce) {
  // Each thread is its own agent with its own run; the effects narrow,
  // quarantine and announce concurrently on one service.
  constexpr int kThreads = 4;
  constexpr int kRounds = 100;
  EffectsWorld world({.run_handles = true, .anomaly_cache = true});
  world.add("watch", forbid_with(R"(@enforcement_effect("observe"))"));
  world.add("narrow", forbid_with(R"(@enforcement_effect("attenuate") @attenuate_drop_tools("write"))"));
  world.add("bag", R"(@enforcement_effect("quarantine") forbid(principal, action, resource)
      when { resource == Tool::"delete" };)");
  world.add("grant", kPermitAll);
  std::vector<AuthorizationRequest> requests;
  for (int t = 0; t < kThreads; ++t) {
    // The digit completes the last group of the UUID to twelve characters, so these ids stay well
    // formed only while kThreads is at most 10.
    const std::string agent = "0a6e1700-0000-4000-8000-00000000010" + std::to_string(t);
    const std::string handle = "0b0b0b0b-0000-4000-8000-00000000010" + std::to_string(t);
    ASSERT_TRUE(world.handles->register_handle(
        run_handle(handle, agent, handle, kOtherAgentId, scope_with_tools({"search", "write", "delete"}))));
    AuthorizationRequest request = world.request();
    request.principal = agent_principal(agent);
    request.context = parse_json(R"({"run_handle_id": ")" + handle + R"(", "tenant_id": "default"})");
    requests.push_back(request);
  }
  std::vector<std::thread> threads;
  std::atomic<int> allowed{0};
  for (int t = 0; t < kThreads; ++t) {
    // The index is captured by value because the loop variable changes while the thread runs.
    // Everything else is captured by reference and outlives the threads, which are joined before
    // the test goes on.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        // Each round works on a copy, so the shared vector is only read while the threads run.
        AuthorizationRequest request = requests[t];
        // Round 0 asks for search while "write" is still in scope, so "narrow" removes it and the
        // downgrade holds. Round 1 asks for delete, where "bag" fires too and its terminal effect
        // decides. Round 2 asks for search again, but "write" is already gone.
        request.resource = i % 2 == 0 ? R"(Tool::"search")" : R"(Tool::"delete")";
        const auto response = world.service->authorize(request);
        if (response && response->decision == "Allow") ++allowed;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // Each run's first call narrowed it and was allowed; every later call
  // removed nothing, which blocks the downgrade, or met the quarantine.
  EXPECT_EQ(allowed.load(), kThreads);
  // One cache entry per quarantined agent, however many requests each of them made.
  EXPECT_EQ(world.anomalies->size(), static_cast<std::size_t>(kThreads));
}

}  // namespace
}  // namespace halvern
