// The service's caches and maps used from several threads at once, each
// staying within its bound. Meant to run under ThreadSanitizer
// (HALVERN_TSAN=ON) as well.
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "anomaly/anomaly_cache.h"
#include "approvals/approval_map.h"
#include "authz/context/goal_cache.h"
#include "authz/context/user_cache.h"
#include "authz/internal/agent_resolution.h"
#include "authz/internal/warn_throttle.h"
#include "storage/memory_agent_store.h"

namespace halvern {
namespace {

// Eight threads of 300 rounds make 2400 passes over only 40 agents, so different threads keep
// meeting on the same ids.
constexpr int kThreads = 8;
constexpr int kRounds = 300;
constexpr int kAgents = 40;

TEST(CacheConcurrency, CachesAndMapsStayConsistentAndBoundedUnderManyThreads) {
  auto clock = std::make_shared<ManualClock>(UtcTime{1'700'000'000, 0});
  MemoryAgentStore agents;
  // All agents exist before the first thread starts and none is removed, which is why the threads
  // may demand that each lookup succeeds.
  for (int i = 0; i < kAgents; ++i) {
    Agent agent;
    agent.id = "a" + std::to_string(i);
    agent.lookup_name = "name-" + std::to_string(i);
    agent.trust_state = AgentTrustState::Trusted;
    ASSERT_TRUE(agents.create(agent));
  }
  UserCache user_cache(clock);
  GoalCache goal_cache(32);
  WarnThrottle throttle(8, clock);
  ApprovalMap approvals(clock, ApprovalLimits{.max_requests = 64});
  AnomalyCache anomalies(clock, 50);
  anomalies.set_ready(true);

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        // 7 and 40 share no factor, so a thread visits all 40 agents in 40 rounds, and the thread
        // number shifts its start. Thread 2 in round 5 gets (35 + 6) % 40 = 1.
        const int n = (round * 7 + t * 3) % kAgents;
        const std::string id = "a" + std::to_string(n);

        const auto by_id = load_agent_record(agents, id, std::nullopt);
        // A fatal failure inside the lambda returns from the lambda alone: this thread stops and
        // the others run on.
        ASSERT_TRUE(by_id && *by_id);
        EXPECT_EQ((*by_id)->id, id);
        const auto by_name = load_agent_record(agents, (*by_id)->lookup_name, std::nullopt);
        ASSERT_TRUE(by_name && *by_name);
        EXPECT_EQ((*by_name)->id, id);

        const std::string user_id = "u" + std::to_string(round % 50);
        // A miss or a remembered "not found" is legitimate here, since other threads overwrite
        // entries and move the clock. Only a hit can be checked, and it must carry the id asked
        // for.
        if (const auto cached = user_cache.get("t", user_id); cached && cached->user) {
          EXPECT_EQ(cached->user->id, user_id);
        }
        User user;
        user.id = user_id;
        user_cache.insert("t", user_id, round % 3 == 0 ? std::nullopt : std::optional<User>(user));

        Goal goal;
        // 64 ids against a capacity of 32 keep the cache evicting while other threads read it.
        goal.id = "g" + std::to_string(round % 64);
        if (const auto cached = goal_cache.get(goal.id)) {
          EXPECT_EQ(cached->id, goal.id);
        }
        goal_cache.insert(goal.id, goal);
        EXPECT_LE(goal_cache.size(), 32u);

        (void)throttle.should_emit("k" + std::to_string(round % 12));
        note_throttled_warning(id);
        EXPECT_LE(throttle.size(), 8u);

        const std::string fingerprint = "fp-" + std::to_string(t);
        const std::string approval = create_approval_request(
            approvals, NewApprovalRequest{.principal = id, .action = "a", .resource = "r",
                                          .reason = "why", .fingerprint = fingerprint});
        // Odd rounds leave their request unconsumed, so the map is pushed to its limit. Consuming
        // is tried only after approval succeeded, and with the fingerprint the request was created
        // with.
        if (round % 2 == 0 && approvals.approve(approval)) (void)approvals.consume(approval, fingerprint);
        EXPECT_LE(approvals.size(), 64u);

        const AnomalyKey key{Uuid::from_u128(0, 1), Uuid::from_u128(1, static_cast<std::uint64_t>(round % 80))};
        // Even threads quarantine and odd threads put scores under the same 80 keys, so both kinds
        // of write contend for 50 places.
        if (t % 2 == 0) {
          (void)anomalies.mark_quarantined(key.tenant_id, key.agent_id, "marked", "p1");
        } else {
          (void)anomalies.put(AnomalyEntry{.tenant_id = key.tenant_id, .agent_id = key.agent_id,
                                           .anomaly_score = 0.5});
        }
        if (const auto entry = anomalies.lookup(key)) {
          EXPECT_EQ(entry->key(), key);
        }
        EXPECT_LE(anomalies.size(), 50u);

        // Each thread advances the clock 12 times by two seconds, 192 seconds in all for eight
        // threads, so cached users expire during the run.
        if (round % 25 == 0) clock->advance_nanos(2'000'000'000);
      }
    });
  }
  // Joining comes before the exact size checks, and before the locals that the threads hold by
  // reference go away.
  for (auto& thread : threads) thread.join();

  EXPECT_LE(user_cache.size(), UserCache::kCapacity);
  // Exact now that nobody writes: more distinct goals, requests and anomaly keys were inserted
  // than fit, so these structures must have ended full.
  EXPECT_EQ(goal_cache.size(), 32u);
  EXPECT_LE(throttle.size(), 8u);
  EXPECT_EQ(approvals.size(), 64u);
  EXPECT_EQ(anomalies.size(), 50u);
}

}  // namespace
}  // namespace halvern
