// The terminal effects: their outcomes and messages, the sever of the
// presented run-handle tree, revoke's announcement and sweep, and the
// quarantine mark in the anomaly cache.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "authorize_fixture.h"
#include "authz/effects/terminal_effects.h"
#include "effects_test_support.h"
#include "platform/keyed_hash_testing.h"

namespace halvern {
namespace {

using namespace effects_test;

// Runs one effect against a request the caller has arranged. The EffectTarget is built anew for
// each call, so changes made to the world or the request beforehand take effect. The result is
// empty for an effect that is not terminal.
std::optional<TerminalEffectOutcome> apply(const EffectsWorld& world, std::string policy_id,
                                           EnforcementEffect effect, const AuthorizationRequest& request) {
  return apply_terminal_effect(world.parts(), EffectTarget(request, world).on(), std::move(policy_id), effect);
}
// Shorthand for the world's standard request. That temporary lives until the inner call has
// returned.
std::optional<TerminalEffectOutcome> apply(const EffectsWorld& world, std::string policy_id,
                                           EnforcementEffect effect) {
  return apply(world, std::move(policy_id), effect, world.request());
}

// True for the Invalidated status and false for any other kind. The handle store is dereferenced
// without a check, so the world must have been built with run_handles set.
bool invalidated(const EffectsWorld& world, std::string_view handle_id) {
  return world.handles->run_handle_status(uuid(handle_id)).kind() == RunHandleStatus::Kind::Invalidated;
}

TEST(TerminalEffects, OnlyTheFourTerminalEffectsYieldAnOutcome) {
  EffectsWorld world;
  // These effects end no run, so each must give an empty optional and not an outcome with blank
  // fields.
  for (EnforcementEffect effect : {EnforcementEffect::Escalate, EnforcementEffect::RequireApproval,
                                   EnforcementEffect::Observe, EnforcementEffect::Attenuate, EnforcementEffect::None}) {
    EXPECT_FALSE(apply(world, "p1", effect));
  }
  // The two nullopt values are the quarantine and sever details, which a plain termination leaves
  // empty. It also asks for no lift.
  EXPECT_EQ(apply(world, "t1", EnforcementEffect::Terminate),
            (TerminalEffectOutcome{"t1", Decision::Terminate, "Execution terminated by policy t1", std::nullopt,
                                   std::nullopt, "policy_terminate", false, EnforcementEffect::Terminate}));
  // Covers the terminate call and the five before it: none of them publishes an event.
  EXPECT_EQ(world.publisher->size(), 0U);
}

TEST(TerminalEffects, SeverWithoutAStore) {
  // The default world has no run-handle store, so the sever cannot be carried out, yet the run
  // must still be denied.
  EffectsWorld world;
  const auto outcome = apply(world, "s1", EnforcementEffect::SeverSubtree);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->decision, Decision::SeverSubtree);
  EXPECT_EQ(outcome->reason,
            "Sub-agent spawn tree sever requested by policy s1 but NOT performed server-side (no_run_handle_store); "
            "run denied and kill signal issued");
  EXPECT_EQ(outcome->deny_code, "sever_subtree");
  EXPECT_FALSE(outcome->lift_required);
  EXPECT_EQ(outcome->effect, EnforcementEffect::SeverSubtree);
  // The fields are the failure, the number of descendants severed, the root handle and whether the
  // sever happened. The handle the request presented is reported even though nothing could be done
  // with it.
  EXPECT_EQ(outcome->sever, (SeverDetail{kNoRunHandleStore, 0, uuid(kHandleId), false}));

  const auto events = world.publisher->events();
  ASSERT_EQ(events.size(), 1U);
  // A sever that was not performed is announced too, with severed false and the failure named.
  // std::get throws if the payload is of another type, and the reason must be the very text of the
  // outcome.
  EXPECT_EQ(std::get<lineage::GovernanceSubtreeSevered>(events[0].payload),
            (lineage::GovernanceSubtreeSevered{.tenant_id = std::string(kTenantId),
                                               .agent_id = std::string(kAgentId),
                                               .policy_id = "s1",
                                               .root_run_handle_id = std::string(kHandleId),
                                               .severed = false,
                                               .descendants_severed = 0,
                                               .failure = "no_run_handle_store",
                                               .reason = outcome->reason}));
  EXPECT_EQ(events[0].details, json::Object::from_entries({{"source", json::Value("ve-dera.authz.sever_subtree")}}));
  EXPECT_EQ(events[0].root_execution_id, "exec-root");
  EXPECT_EQ(events[0].session_id, "sess-1");
}

TEST(TerminalEffects, SeverOfThePresentedTree) {
  EffectsWorld world({.run_handles = true});
  // Puts the presented handle, its child and its grandchild into the store. Without this step the
  // sever would end in kRunHandleNotFound, as SeverFailures shows.
  world.register_handles();
  const auto outcome = apply(world, "s1", EnforcementEffect::SeverSubtree);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->reason, "Sub-agent spawn tree severed by policy s1 (2 descendant handle(s) invalidated)");
  // No failure, and a count of 2 for the child and the grandchild: the root itself is not counted.
  EXPECT_EQ(outcome->sever, (SeverDetail{std::nullopt, 2, uuid(kHandleId), true}));
  EXPECT_TRUE(invalidated(world, kHandleId));
  // The grandchild shows that the sever goes through the whole tree and does not stop at direct
  // children.
  EXPECT_TRUE(invalidated(world, kGrandchildHandleId));
  const auto events = world.publisher->events();
  ASSERT_EQ(events.size(), 1U);
  const auto& payload = std::get<lineage::GovernanceSubtreeSevered>(events[0].payload);
  EXPECT_TRUE(payload.severed);
  EXPECT_EQ(payload.descendants_severed, 2U);
  EXPECT_EQ(payload.failure, std::nullopt);
}

TEST(TerminalEffects, SeverFailures) {
  EffectsWorld world({.run_handles = true});
  AuthorizationRequest request = world.request();
  // Text that is no UUID counts as no handle at all: the failure is kNoRunHandleId and the root
  // stays empty, although the context had a value under that key.
  request.context = parse_json(R"({"run_handle_id": "not-a-uuid"})");
  auto outcome = apply(world, "s1", EnforcementEffect::SeverSubtree, request);
  EXPECT_EQ(outcome->sever, (SeverDetail{kNoRunHandleId, 0, std::nullopt, false}));
  EXPECT_EQ(outcome->reason,
            "Sub-agent spawn tree sever requested by policy s1 but NOT performed server-side (no_run_handle_id); "
            "run denied and kill signal issued");

  // Nothing has been registered yet, so the id is well formed but the store does not know it.
  // Unlike the malformed id, it is reported back as the root.
  outcome = apply(world, "s1", EnforcementEffect::SeverSubtree);  // an unknown handle
  EXPECT_EQ(outcome->sever, (SeverDetail{kRunHandleNotFound, 0, uuid(kHandleId), false}));
  // One event for each of the two failed severs. This is the baseline for the checks below, which
  // expect no more.
  EXPECT_EQ(world.publisher->size(), 2U);

  // Not an agent, or a policy id that pushes the reason past 2048 bytes: the
  // sever still happens, without an event.
  world.register_handles();
  AuthorizationRequest user = world.request();
  user.principal = R"(User::"u1")";
  // The tree to sever comes from the handle in the request, so it does not depend on the principal
  // being an agent. Just the event needs one.
  outcome = apply(world, "s1", EnforcementEffect::SeverSubtree, user);
  EXPECT_TRUE(outcome->sever->severed);
  EXPECT_TRUE(invalidated(world, kHandleId));
  EXPECT_EQ(world.publisher->size(), 2U);
  // The agent resolves again here, so length is what holds the event back: 39 bytes before the id,
  // 2000 of id and 37 after it make 2076.
  outcome = apply(world, std::string(2000, 's'), EnforcementEffect::SeverSubtree);
  EXPECT_TRUE(outcome->sever->severed);  // the recorded sever answers again
  // An empty policy id is the other case without an event, and it does not hold back the sever
  // either.
  outcome = apply(world, "", EnforcementEffect::SeverSubtree);
  EXPECT_TRUE(outcome->sever->severed);
  EXPECT_EQ(world.publisher->size(), 2U);
}

TEST(TerminalEffects, RevokeAnnouncesThenSeversEveryTreeOfTheAgent) {
  EffectsWorld world({.run_handles = true});
  world.register_handles();
  // A tree the agent neither owns nor delegated stays live.
  const std::string_view unrelated = "0b0b0b0b-0000-4000-8000-00000000000a";
  // The store must accept this handle, or the last check of the test would pass for a handle that
  // was never live.
  ASSERT_TRUE(world.handles->register_handle(
      run_handle(unrelated, kOtherAgentId, unrelated, kOtherAgentId, scope_with_tools({"search"}))));
  AuthorizationRequest request = world.request();
  // The new context has no run_handle_id, so the revocation has to find the trees through the
  // agent and not through a presented handle.
  request.context = parse_json(R"({"root_execution_id": "exec-own-root"})");

  // The event is published before any handle is severed.
  struct Watching final : lineage::LineagePublisher {
    // Looks at the handle at the moment of publishing. The flag starts as false, so the test also
    // fails if no event is published at all.
    void publish(const lineage::LineageEvent&) override { live_when_published = !invalidated(*world, kHandleId); }
    std::string_view name() const override { return "watching"; }
    // Not owned. It must be set before the first event, because publish dereferences it.
    const EffectsWorld* world = nullptr;
    bool live_when_published = false;
  };
  auto watching = std::make_shared<Watching>();
  watching->world = &world;
  // Takes the place of the world's recording publisher, which is why this test leaves the event's
  // contents to RevokeEventEnvelope.
  world.service->publisher = watching;

  const auto outcome = apply(world, "v1", EnforcementEffect::Revoke, request);
  // The sever detail stays empty although trees are swept: it belongs to SeverSubtree. A lift is
  // required, because a revocation bars the agent until an operator lifts it.
  EXPECT_EQ(outcome, (TerminalEffectOutcome{"v1", Decision::Revoke,
                                            "Agent trust revoked by policy v1 (enforcement_effect=revoke)",
                                            std::nullopt, std::nullopt, "revoke", true, EnforcementEffect::Revoke}));
  EXPECT_TRUE(watching->live_when_published);
  EXPECT_TRUE(invalidated(world, kHandleId));
  EXPECT_TRUE(invalidated(world, kChildHandleId));
  EXPECT_TRUE(invalidated(world, kGrandchildHandleId));
  // Guards against a sweep that severs more than the agent's own and delegated trees.
  EXPECT_FALSE(invalidated(world, unrelated));
}

TEST(TerminalEffects, RevokeEventEnvelope) {
  // There is no handle store in this world, so the event must not depend on there being trees to
  // sever.
  EffectsWorld world;
  AuthorizationRequest request = world.request();
  request.context = parse_json(R"({"root_execution_id": "exec-own-root"})");
  (void)apply(world, "v1", EnforcementEffect::Revoke, request);
  const auto events = world.publisher->events();
  ASSERT_EQ(events.size(), 1U);
  EXPECT_EQ(events[0].event_type(), lineage::LineageEventType::AgentTrustRevokeRequested);
  EXPECT_EQ(notice_of(events[0]),
            (lineage::GovernanceNotice{std::string(kTenantId), std::string(kAgentId), "v1",
                                       "Agent trust revoked by policy v1 (enforcement_effect=revoke)"}));
  // The root execution id is the request's own context's.
  EXPECT_EQ(events[0].root_execution_id, "exec-own-root");
  EXPECT_EQ(events[0].details, json::Object::from_entries({{"source", json::Value("ve-dera.authz.revoke")}}));

  // An agent that does not resolve: the outcome only.
  AuthorizationRequest user = world.request();
  // The bar does not need a resolved agent, so lift_required remains true while the event is left
  // out.
  user.principal = R"(User::"u1")";
  EXPECT_TRUE(apply(world, "v1", EnforcementEffect::Revoke, user)->lift_required);
  EXPECT_EQ(world.publisher->size(), 1U);
}

TEST(TerminalEffects, RevokeOfAnUnresolvedAgentSeversNothing) {
  EffectsWorld world({.run_handles = true});
  world.register_handles();
  AuthorizationRequest request = world.request();
  // The principal is of the agent type this time, but its name leads to no agent id, so the sweep
  // has nothing to look for. The registered handles make a wrong guess visible.
  request.principal = R"(Agent::"not-registered")";  // a name no agent has
  const auto outcome = apply(world, "v1", EnforcementEffect::Revoke, request);
  EXPECT_EQ(outcome->decision, Decision::Revoke);
  EXPECT_EQ(world.publisher->size(), 0U);
  // Both stay live, although the world's standard agent owns the first and delegated the second.
  EXPECT_FALSE(invalidated(world, kHandleId));
  EXPECT_FALSE(invalidated(world, kChildHandleId));
}

TEST(TerminalEffects, SeverEventEnvelope) {
  // No store is needed, since a failed sever publishes its event with the same envelope.
  EffectsWorld world;
  (void)apply(world, "s1", EnforcementEffect::SeverSubtree);
  const auto events = world.publisher->events();
  ASSERT_EQ(events.size(), 1U);
  EXPECT_EQ(events[0].execution_id, "exec-1");
  EXPECT_EQ(events[0].agent_id, kAgentId);
  EXPECT_EQ(events[0].tenant_id, kTenantId);
  EXPECT_EQ(events[0].parent_execution_id, "exec-parent");
  EXPECT_TRUE(events[0].event_id.starts_with("evt_"));
  EXPECT_EQ(events[0].event_id.size(), 40U);
}

TEST(TerminalEffects, SweepCountsTheSeversThatSucceeded) {
  EffectsWorld world({.run_handles = true});
  world.register_handles();
  // Owner of kHandleId and delegator of kChildHandleId: two roots collected.
  EXPECT_EQ(sever_agent_subtrees(*world.handles, uuid(kAgentId)), 2U);
  // A second sweep finds no live root and returns 0, so repeating it does no harm and does not
  // count old severs again.
  EXPECT_EQ(sever_agent_subtrees(*world.handles, uuid(kAgentId)), 0U);  // nothing live is left
}

// kChildHandleId is a root of the sweep and lies below the other root. The
// live map iterates in an order of its process's key; whatever the key, the
// outer root (the smaller id) is severed first, so the child reads as a
// descendant and the outer root's record lists both handles below it.
TEST(TerminalEffects, SweepSeversTheSameWayUnderEveryKey) {
  // Sixteen different keys give the live map a chance to iterate in different orders. A sweep that
  // followed the map's order could pass with one key and fail with another.
  for (std::uint64_t seed = 1; seed <= 16; ++seed) {
    // The key must be fixed before the world is built, so that its maps pick it up. The product
    // may exceed 64 bits; unsigned arithmetic wraps by definition, and the multiplier is odd, so
    // the seeds still give distinct keys.
    keyed_hash_testing::fix_hash_keys(HashKey{seed * 0x9E3779B97F4A7C15ull, seed});
    EffectsWorld world({.run_handles = true});
    world.register_handles();
    // Lifts the fixed key before the first check, so that an ASSERT leaving the test early cannot
    // carry it over into later tests.
    keyed_hash_testing::fix_hash_keys(std::nullopt);
    EXPECT_EQ(sever_agent_subtrees(*world.handles, uuid(kAgentId)), 2U);
    const RunHandleStatus child = world.handles->run_handle_status(uuid(kChildHandleId));
    // A handle that was not invalidated has no such record, so the pointer is checked before the
    // next line reads through it.
    ASSERT_NE(child.invalidation(), nullptr);
    // This reason shows that the child fell with the tree above it. Had it been severed first, as
    // a root of its own, the reason would depend on the order. The seed is printed to tell which
    // key failed.
    EXPECT_EQ(child.invalidation()->reason, InvalidationReason::ParentHandleInvalidated) << seed;
    const std::optional<SeverRecord> outer = world.handles->sever_record(uuid(kHandleId));
    ASSERT_TRUE(outer);
    // The order counts in this comparison: the child comes before the grandchild.
    EXPECT_EQ(outer->descendants, (std::vector<Uuid>{uuid(kChildHandleId), uuid(kGrandchildHandleId)})) << seed;
  }
}

// --- quarantine ----------------------------------------------------------------------------

const std::string kFailed =
    " \u2014 run ended, but the DURABLE quarantine mark FAILED: the agent is NOT barred and there is nothing for an "
    "operator to lift";

TEST(QuarantineEffect, WithoutACacheReportsTheQuarantine) {
  // Without a cache there is no score to read, so the outcome falls back to 0.0, no features and
  // no model version. The lift is still required, because the bar is kept apart from the cache.
  EffectsWorld world;
  const auto outcome = apply(world, "q1", EnforcementEffect::Quarantine);
  EXPECT_EQ(outcome, (TerminalEffectOutcome{"q1", Decision::Quarantine,
                                            "Agent quarantined by policy q1 (anomaly_score=0.000)",
                                            QuarantineDetail{"Quarantine forbid policy q1 fired", {}, "q1", 0.0,
                                                             std::nullopt},
                                            std::nullopt, "quarantine", true, EnforcementEffect::Quarantine}));
  // Unlike a sever or a revocation, a quarantine publishes no event.
  EXPECT_EQ(world.publisher->size(), 0U);
}

TEST(QuarantineEffect, FirstMarkCreatesTheEntry) {
  EffectsWorld world({.anomaly_cache = true});
  const auto outcome = apply(world, "q1", EnforcementEffect::Quarantine);
  EXPECT_EQ(outcome->reason, "Agent quarantined by policy q1 (anomaly_score=0.000)");
  EXPECT_TRUE(outcome->lift_required);
  // Entries are kept per tenant and agent, so both ids are needed to find the mark again.
  const auto entry = world.anomalies->lookup(AnomalyKey{uuid(kTenantId), uuid(kAgentId)});
  ASSERT_TRUE(entry);
  EXPECT_TRUE(entry->quarantined);
  // The cache has its own wording. The outcome's reason, the detail's text and this one are three
  // different strings for the same quarantine.
  EXPECT_EQ(entry->reason, "Cedar policy q1 fired forbid (anomaly_score=0.000)");
  EXPECT_EQ(entry->policy_id, "q1");
  EXPECT_EQ(entry->anomaly_score, 0.0);
  // With no earlier anomaly to keep, the time of the last anomaly is the time of writing.
  EXPECT_EQ(entry->last_anomaly_at, entry->written_at);
}

TEST(QuarantineEffect, ReportsThePriorEntry) {
  EffectsWorld world({.anomaly_cache = true});
  const Uuid model = uuid("5e5e5e5e-0000-4000-8000-000000000001");
  const std::vector<ContributingFeature> features = {{"calls", 40, 10, 20, 0.3}, {"bytes", 1, 2, 3, 0.2}};
  // An entry as it stands before any quarantine: it has a score, features and a model version, but
  // quarantined is left at its default.
  AnomalyEntry prior{.contributing_features = features,
                     .tenant_id = uuid(kTenantId),
                     .agent_id = uuid(kAgentId),
                     .anomaly_score = 0.5,
                     .last_anomaly_at = parse_rfc3339("2025-01-01T00:00:00Z").value(),
                     .model_version = model};
  ASSERT_TRUE(world.anomalies->put(prior));

  const auto outcome = apply(world, "q1", EnforcementEffect::Quarantine);
  EXPECT_EQ(outcome->reason, "Agent quarantined by policy q1 (anomaly_score=0.500)");
  // The features, score and model version come from the stored entry, and the policy id from this
  // call.
  EXPECT_EQ(outcome->quarantine,
            (QuarantineDetail{"Quarantine forbid policy q1 fired", features, "q1", 0.5, model}));
  const auto entry = world.anomalies->lookup(prior.key());
  EXPECT_TRUE(entry->quarantined);
  EXPECT_EQ(entry->reason, "Cedar policy q1 fired forbid (anomaly_score=0.500)");
  // Marking an entry must not lose what was already known: the features and the time of the last
  // anomaly survive, while the mark, reason and policy are set.
  EXPECT_EQ(entry->contributing_features, features);
  EXPECT_EQ(entry->last_anomaly_at, prior.last_anomaly_at);

  // Already quarantined: nothing is written, and the plain message again.
  const auto again = apply(world, "q2", EnforcementEffect::Quarantine);
  // The message names the policy of this call, q2, with the score still read from the cache.
  EXPECT_EQ(again->reason, "Agent quarantined by policy q2 (anomaly_score=0.500)");
  EXPECT_TRUE(again->lift_required);
  // The entry keeps the policy that quarantined the agent first.
  EXPECT_EQ(world.anomalies->lookup(prior.key())->policy_id, "q1");
}

// The bar is the quarantine's durable mark: the outcome claims it, with
// lift_required, exactly when it was written; the anomaly cache's mark
// follows it where it can.
TEST(QuarantineEffect, TheOutcomeClaimsTheBarOnlyWhenItWasWritten) {
  const std::string marked = "Agent quarantined by policy q1 (anomaly_score=0.000)";
  // One situation to quarantine in. arrange changes the world or the request before the effect
  // runs, barred says whether the durable mark can be written, and cache_entries is how many
  // entries the anomaly cache holds afterwards.
  struct Case {
    std::string name;
    std::function<void(EffectsWorld&, AuthorizationRequest&)> arrange;
    bool barred;
    std::size_t cache_entries;
  };
  const Case cases[] = {
      {"cache ready", [](EffectsWorld&, AuthorizationRequest&) {}, true, 1},
      // A cache that cannot be written still leaves the agent barred.
      {"cache not ready", [](EffectsWorld& world, AuthorizationRequest&) { world.anomalies->set_ready(false); },
       true, 0},
      // No tenant the server vouches for: no cache key, but the bar holds.
      {"no tenant", [](EffectsWorld&, AuthorizationRequest& request) { request.request_tenant.reset(); }, true, 0},
      // Any principal is barred under its own key.
      {"user", [](EffectsWorld&, AuthorizationRequest& request) { request.principal = R"(User::"u1")"; }, true, 0},
      // A record with no room for the bar: the quarantine says it failed.
      {"record full",
       [](EffectsWorld& world, AuthorizationRequest&) {
         // A capacity of 0 leaves no room for even one bar. The expected cache count is 0 here as
         // well: when the bar fails, the cache is not marked either.
         world.service->barred_agents = std::make_shared<BarredAgents>(std::make_shared<SystemClock>(), 0);
       },
       false, 0},
      // (A failing agent store refuses the request at the agent gate, before
      // any effect: ResolveEffectPrincipal covers that the effects never ask
      // it again.)
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // A new world for each case, so that a bar or a replaced record from one case cannot affect
    // the sizes checked in the next.
    EffectsWorld world({.anomaly_cache = true});
    AuthorizationRequest request = world.request();
    test.arrange(world, request);
    const auto outcome = apply(world, "q1", EnforcementEffect::Quarantine, request);
    // On failure the usual message stays and kFailed is added to it, so the text still names the
    // policy and the score.
    EXPECT_EQ(outcome->reason, test.barred ? marked : marked + kFailed);
    EXPECT_EQ(outcome->lift_required, test.barred);
    EXPECT_EQ(world.service->barred_agents->size(), test.barred ? 1U : 0U);
    EXPECT_EQ(world.anomalies->size(), test.cache_entries);
  }
}

// A revocation too: its message claims the revocation only when the bar
// was written.
TEST(TerminalEffects, ARevocationThatCannotBeRecordedSaysSo) {
  EffectsWorld world;
  // Must be replaced before the effect runs. With a capacity of 0 the bar cannot be recorded.
  world.service->barred_agents = std::make_shared<BarredAgents>(std::make_shared<SystemClock>(), 0);
  const auto outcome = apply(world, "v1", EnforcementEffect::Revoke);
  // The opening changes too, from "revoked" to "revocation requested", whereas a failed quarantine
  // keeps its opening and adds a suffix.
  EXPECT_EQ(outcome->reason,
            "Agent trust revocation requested by policy v1 (enforcement_effect=revoke) \u2014 run ended, but the "
            "revocation could NOT be recorded: the agent is NOT barred and there is nothing for an operator to lift");
  // With no bar written, an operator would have nothing to lift.
  EXPECT_FALSE(outcome->lift_required);
}

// A C locale whose numbers use a decimal comma, as a host program gets from
// setlocale(LC_ALL, "") under, say, de_DE. Tries installed locales, then
// builds a numeric-only one with localedef in a temporary directory. The
// previous numeric locale comes back on destruction.
class DecimalCommaLocale {
 public:
  // A null name asks for the current locale without changing it. The result is copied into a
  // string because later setlocale calls may overwrite the C library's buffer.
  DecimalCommaLocale() : previous_(std::setlocale(LC_NUMERIC, nullptr)) {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
      // A name that is not installed gives null and leaves the locale as it was, so the next one
      // can be tried. On success dir_ stays empty.
      if (std::setlocale(LC_NUMERIC, name) != nullptr) return;
    }
    // mkdtemp needs the six X characters at the end and writes the real name over them, so the
    // path has to be a string that can be modified.
    std::string dir = (std::filesystem::temp_directory_path() / "halvern-locale-XXXXXX").string();
    // Without a directory the numeric locale stays unchanged. The caller finds that out through
    // active().
    if (::mkdtemp(dir.data()) == nullptr) return;
    dir_ = dir;
    // The stream is a temporary that closes at the end of this statement, so the source is fully
    // written before localedef reads it. The two code points are the comma and the full stop.
    std::ofstream(dir_ / "comma.src") << "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"<U002E>\"\n"
                                         "grouping 3;3\nEND LC_NUMERIC\n";
    // The compiled locale goes into dir_ under the name comma, where LOCPATH then lets setlocale
    // find it. The -c option makes localedef write its output despite warnings.
    const std::string command = "localedef -c -i '" + (dir_ / "comma.src").string() + "' -f ANSI_X3.4-1968 '" +
                                (dir_ / "comma").string() + "' >/dev/null 2>&1";
    (void)std::system(command.c_str());  // warns of the missing categories
    ::setenv("LOCPATH", dir_.c_str(), 1);
    (void)std::setlocale(LC_NUMERIC, "comma");
  }
  ~DecimalCommaLocale() {
    // Restores the locale first, before the directory that may hold the files of the current one
    // is removed.
    std::setlocale(LC_NUMERIC, previous_.c_str());
    if (!dir_.empty()) {
      ::unsetenv("LOCPATH");
      // The overload with an error code reports a failed removal instead of throwing, because an
      // exception leaving a destructor would end the process.
      std::error_code ignored;
      std::filesystem::remove_all(dir_, ignored);
    }
  }
  // A copy would restore the locale and remove the directory a second time.
  DecimalCommaLocale(const DecimalCommaLocale&) = delete;
  DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

  // Asks the C library which decimal point is in force, so it gives the right answer whichever
  // attempt succeeded, or if none did.
  [[nodiscard]] static bool active() { return std::string_view(std::localeconv()->decimal_point) == ","; }

 private:
  std::string previous_;
  // Empty unless a temporary directory was made; the destructor takes that as the sign that there
  // is nothing to clean up.
  std::filesystem::path dir_;
};

// The score texts, also under a decimal-comma C locale: formatting the score
// with printf once followed the host's locale and wrote "anomaly_score=0,500".
TEST(QuarantineEffect, ScoresWithThreeDecimalsWhateverTheLocale) {
  EffectsWorld world({.anomaly_cache = true});
  // The cases cover rounding down, rounding that carries into the whole part (0.9999 becomes
  // 1.000), padding with zeros and a negative score.
  const std::pair<double, const char*> cases[] = {
      {0.12345, "0.123"}, {0.9999, "1.000"}, {12.5, "12.500"}, {-0.25, "-0.250"}};
  // Shared by both runs of check_all, so each of them gets new agents: 10 to 13 at first, then 14
  // to 17. A reused agent would already be quarantined, and its cached reason would still be the
  // text from the first run.
  int n = 0;
  const auto check_all = [&] {
    for (const auto& [score, text] : cases) {
      // Two digits are appended to ten, which completes the twelve of a UUID's last group.
      const std::string agent = "0a6e1700-0000-4000-8000-0000000001" + std::to_string(10 + n++);
      // A failed ASSERT leaves just the lambda, not the test around it.
      ASSERT_TRUE(world.anomalies->put(
          AnomalyEntry{.tenant_id = uuid(kTenantId), .agent_id = uuid(agent), .anomaly_score = score}));
      AuthorizationRequest request = world.request();
      request.principal = agent_principal(agent);
      const auto outcome = apply(world, "q", EnforcementEffect::Quarantine, request);
      EXPECT_EQ(outcome->reason, std::string("Agent quarantined by policy q (anomaly_score=") + text + ")");
      // The cached reason has the score in it too, so both texts are checked for each case.
      EXPECT_EQ(world.anomalies->lookup(AnomalyKey{uuid(kTenantId), uuid(agent)})->reason,
                std::string("Cedar policy q fired forbid (anomaly_score=") + text + ")");
    }
  };
  // The first run uses the locale the process already has, so the formats are checked even where
  // no comma locale can be had.
  check_all();

  // Stays in force until the test ends, whether by the skip or after the second run, and its
  // destructor then restores the previous locale.
  const DecimalCommaLocale comma;
  // Without a decimal comma the second run would merely repeat the first, so the test is reported
  // as skipped and not as passed.
  if (!DecimalCommaLocale::active()) GTEST_SKIP() << "no decimal-comma locale could be installed or built";
  check_all();
}

}  // namespace
}  // namespace halvern
