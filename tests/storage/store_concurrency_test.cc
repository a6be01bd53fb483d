// Several threads on one store at once: writers, counters and readers
// interleave, and afterwards no write is lost and no reader ever saw a
// record half-written. Built for ThreadSanitizer (HALVERN_TSAN) as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "storage/memory_expiring_record_store.h"
#include "storage/memory_goal_store.h"
#include "storage/memory_policy_store.h"
#include "storage/memory_run_end_store.h"
#include "storage/memory_session_store.h"
#include "store_test_support.h"

namespace halvern::store_test {
namespace {

constexpr int kThreads = 6;
constexpr int kRounds = 200;

// Runs body(thread_index) on kThreads threads and waits for all of them.
template <typename Body>
void run_threads(Body body) {
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) threads.emplace_back(body, t);
  for (std::thread& thread : threads) thread.join();
}

// Every writer keeps the pair (name, code) in step: a reader that sees them
// differ has seen a torn record.
Policy versioned_policy(const std::string& id, int version) {
  Policy policy;
  policy.id = id;
  policy.name = id + "/v" + std::to_string(version);
  policy.code = "// " + policy.name;
  policy.updated_at = UtcTime{version, 0};
  return policy;
}

bool is_whole(const Policy& policy) { return policy.code == "// " + policy.name; }

TEST(StoreConcurrencyTest, PolicyWritersAndReadersInterleave) {
  MemoryPolicyStore store;
  ok(store.create(versioned_policy("shared", 0)));
  std::atomic<int> torn{0};
  run_threads([&](int t) {
    for (int round = 0; round < kRounds; ++round) {
      const std::string own = "p" + std::to_string(t) + "-" + std::to_string(round);
      ok(store.create(versioned_policy(own, 0)));
      ok(store.update(versioned_policy("shared", t * kRounds + round)));
      for (const Policy& policy : ok(store.list())) torn += !is_whole(policy);
      if (auto shared = ok(store.get("shared"))) torn += !is_whole(*shared);
      ok(store.update(versioned_policy(own, 1)));
    }
  });
  EXPECT_EQ(torn.load(), 0);
  ok(store.remove("shared"));
  EXPECT_EQ(ok(store.count()), std::uint64_t{kThreads * kRounds});
  for (const Policy& policy : ok(store.list())) EXPECT_EQ(policy, versioned_policy(policy.id, 1));
}

// Listers keep a large store read-locked back to back while one create
// waits. Once the create is queued, listers that come after it must wait for
// it, so only the lists already running (one per lister) and any begun just
// before the create reached the lock may come back without the new record. A
// lock that lets readers overtake a waiting writer serves list after list
// without it instead.
TEST(StoreConcurrencyTest, CreateIsNotStarvedByListers) {
  constexpr int kListers = 8;
  constexpr int kPolicies = 1'000;
  constexpr std::uint64_t kListsBeforeGivingUp = 5'000;  // ends the test if the create is starved
  constexpr std::uint64_t kOvertakingListsAllowed = 64;
  MemoryPolicyStore store;
  for (int i = 0; i < kPolicies; ++i) ok(store.create(versioned_policy("p" + std::to_string(i), 0)));
  const auto holds_new_record = [](const std::vector<Policy>& policies) {
    return std::any_of(policies.begin(), policies.end(), [](const Policy& p) { return p.id == "new"; });
  };
  std::atomic<std::uint64_t> lists{0};
  std::atomic<std::uint64_t> overtaking_lists{0};  // begun after the create, served before it
  std::atomic<bool> create_begun{false};
  std::atomic<bool> created{false};
  std::vector<std::thread> listers;
  for (int t = 0; t < kListers; ++t) {
    listers.emplace_back([&] {
      while (!created.load() && lists.load() < kListsBeforeGivingUp) {
        const bool after_create_begun = create_begun.load();
        const std::vector<Policy> listed = ok(store.list());
        ++lists;
        overtaking_lists += after_create_begun && !holds_new_record(listed);
      }
    });
  }
  while (lists.load() < kListers) std::this_thread::yield();
  create_begun = true;
  ok(store.create(versioned_policy("new", 0)));
  created = true;
  for (std::thread& lister : listers) lister.join();
  EXPECT_LE(overtaking_lists.load(), kOvertakingListsAllowed);
  EXPECT_EQ(ok(store.count()), std::uint64_t{kPolicies + 1});
}

TEST(StoreConcurrencyTest, GoalCountersLoseNoAction) {
  auto clock = std::make_shared<ManualClock>(at(12));
  MemoryGoalStore store(clock);
  Goal goal;
  goal.id = "g";
  ok(store.create(goal));
  std::atomic<int> torn{0};
  run_threads([&](int t) {
    for (int round = 0; round < kRounds; ++round) {
      ok(store.record_action("g", std::to_string(t)));
      ok(store.increment_action_count("g"));
      const Goal seen = *ok(store.get("g"));
      // record_action appends and counts in one step; increments only count.
      torn += seen.action_count < seen.actions.size();
      clock->advance_nanos(1);
    }
  });
  const Goal final_goal = *ok(store.get("g"));
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(final_goal.actions.size(), std::size_t{kThreads * kRounds});
  EXPECT_EQ(final_goal.action_count, std::uint32_t{2 * kThreads * kRounds});
}

TEST(StoreConcurrencyTest, SessionCountersAndActionLogLoseNothing) {
  MemorySessionStore store(std::make_shared<ManualClock>(at(12)));
  Session session;
  session.id = "s";
  session.expires_at = at(18);
  ok(store.create(session));
  run_threads([&](int t) {
    for (int round = 0; round < kRounds; ++round) {
      ok(store.increment_action_count("s"));
      ok(store.record_action(SessionAction{.session_id = "s", .occurred_at = UtcTime{round, 0}}));
      (void)ok(store.list_actions("s", 5));
      (void)ok(store.list_recent(std::nullopt, std::nullopt));
      (void)ok(store.list_active(std::to_string(t)));
    }
  });
  EXPECT_EQ(ok(store.get("s"))->action_count, std::uint32_t{kThreads * kRounds});
  EXPECT_EQ(ok(store.list_actions("s", std::nullopt)).size(), std::size_t{kThreads * kRounds});
}

TEST(StoreConcurrencyTest, RunEndsKeepTheEarliestReport) {
  MemoryRunEndStore store;
  run_threads([&](int t) {
    for (int round = 0; round < kRounds; ++round) {
      const std::int64_t seconds = 1'000 + (t * 7919 + round * 104729) % 5'000;
      ok(store.record({"run-" + std::to_string(round % 10), "parent", UtcTime{seconds, 0}}));
      (void)ok(store.earliest_end({{"run-0", "run-1"}, {"parent"}}));
      (void)store.is_ended("run-2");
    }
  });
  std::int64_t earliest = INT64_MAX;
  for (int t = 0; t < kThreads; ++t) {
    for (int round = 0; round < kRounds; ++round) {
      earliest = std::min<std::int64_t>(earliest, 1'000 + (t * 7919 + round * 104729) % 5'000);
    }
  }
  EXPECT_EQ(ok(store.earliest_end({{}, {"parent"}})), (UtcTime{earliest, 0}));
}

TEST(StoreConcurrencyTest, ExpiringRecordsSurviveCreatePurgeAndScans) {
  auto clock = std::make_shared<ManualClock>(at(12));
  MemoryExpiringRecordStore store(clock);
  std::atomic<std::uint64_t> purged{0};
  run_threads([&](int t) {
    const std::string subject = "s" + std::to_string(t);
    for (int round = 0; round < kRounds; ++round) {
      // Even rounds create records that are already expired.
      const std::int64_t ttl_secs = round % 2 ? 3600 : 0;
      ok(store.create(NewExpiringRecord{.subject = {.id = subject}, .target_id = "t", .ttl_secs = ttl_secs}));
      purged += ok(store.purge_expired());
      (void)ok(store.list_live_for_subject(subject));
      (void)ok(store.list_active_for_target("t"));
      (void)ok(store.stats());
    }
  });
  purged += ok(store.purge_expired());
  const ExpiringRecordStats stats = ok(store.stats());
  EXPECT_EQ(purged.load(), std::uint64_t{kThreads * kRounds / 2});
  EXPECT_EQ(stats.total_count, std::uint64_t{kThreads * kRounds / 2});
  EXPECT_EQ(stats.active_count, stats.total_count);
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(ok(store.list_live_for_subject("s" + std::to_string(t))).size(), std::size_t{kRounds / 2});
  }
}

}  // namespace
}  // namespace halvern::store_test
