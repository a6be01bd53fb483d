// The anomaly cache: lookups, the quarantine mark, the scorer's writes, the
// key limit, and all of them from several threads at once.
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "anomaly/anomaly_cache.h"
#include "platform/clock.h"

namespace halvern {
namespace {

// The manual clock stands still until a test advances it, so written times can be compared
// exactly.
constexpr UtcTime kStart{1'700'000'000, 0};
const Uuid kTenant = Uuid::from_u128(0, 1);

// Different n give different ids, and the same n gives the same id again, so tests can name agents
// by number.
Uuid agent(std::uint64_t n) { return Uuid::from_u128(0xA, n); }

// Leaves policy_id, written_at and quarantined at their defaults, so a value found there later
// came from a mark. The last_anomaly_at is earlier than kStart, which tells it apart from a time
// taken from the clock.
AnomalyEntry scored_entry(const Uuid& agent_id, double score) {
  return AnomalyEntry{
      .reason = "scored",
      .contributing_features = std::vector<ContributingFeature>{{"calls", 9, 3, 6, 0.4}, {"bytes", 1, 1, 2, 0.1}},
      .tenant_id = kTenant,
      .agent_id = agent_id,
      .anomaly_score = score,
      .threshold = 0.9,
      .last_anomaly_at = UtcTime{1'600'000'000, 0},
      .model_version = Uuid::from_u128(0xB, 1),
      .state_code = 2,
  };
}

class AnomalyCacheTest : public ::testing::Test {
 protected:
  // A cache that is not ready refuses marks, so the fixture makes it ready before each test.
  void SetUp() override { cache.set_ready(true); }
  // Must stay declared before the cache, because members are initialized in this order and the
  // cache is built from the clock.
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(kStart);
  AnomalyCache cache{clock};
};

TEST_F(AnomalyCacheTest, ANewCacheIsNotReadyAndItsMarkWritesNothing) {
  // Built here because the fixture's own cache has already been made ready.
  AnomalyCache fresh(clock);
  EXPECT_FALSE(fresh.ready());
  EXPECT_FALSE(fresh.mark_quarantined(kTenant, agent(1), "why", "p1"));
  EXPECT_EQ(fresh.lookup({kTenant, agent(1)}), nullptr);
  EXPECT_EQ(fresh.size(), 0u);
}

TEST_F(AnomalyCacheTest, TheFirstMarkOfAnAgentCreatesAQuarantinedEntry) {
  EXPECT_EQ(cache.lookup({kTenant, agent(1)}), nullptr);
  ASSERT_TRUE(cache.mark_quarantined(kTenant, agent(1), "Cedar policy p1 fired forbid (anomaly_score=0.000)", "p1"));
  const auto entry = cache.lookup({kTenant, agent(1)});
  ASSERT_NE(entry, nullptr);
  // With no earlier score to keep, the mark stores 0.0 and takes both times from the clock. Fields
  // not named here must hold their defaults.
  EXPECT_EQ(*entry, (AnomalyEntry{
                        .reason = "Cedar policy p1 fired forbid (anomaly_score=0.000)",
                        .policy_id = "p1",
                        .tenant_id = kTenant,
                        .agent_id = agent(1),
                        .anomaly_score = 0.0,
                        .last_anomaly_at = kStart,
                        .written_at = kStart,
                        .quarantined = true,
                    }));
  // Another tenant's agent with the same id is another key.
  EXPECT_EQ(cache.lookup({Uuid::from_u128(0, 2), agent(1)}), nullptr);
}

TEST_F(AnomalyCacheTest, AMarkKeepsTheScoreAndReplacesTheEntryItsReadersHold) {
  ASSERT_TRUE(cache.put(scored_entry(agent(1), 0.5)));
  const auto before = cache.lookup({kTenant, agent(1)});
  // Moves time by five seconds so that the mark's written_at can be told from kStart.
  clock->advance_nanos(5'000'000'000);

  ASSERT_TRUE(cache.mark_quarantined(kTenant, agent(1), "marked", "p2"));
  const auto after = cache.lookup({kTenant, agent(1)});
  // Starts from the scored entry and changes four fields, so the comparison also proves that
  // score, threshold, features and last_anomaly_at survive the mark.
  AnomalyEntry expected = scored_entry(agent(1), 0.5);
  expected.reason = "marked";
  expected.policy_id = "p2";
  expected.written_at = UtcTime{kStart.seconds + 5, 0};
  expected.quarantined = true;
  EXPECT_EQ(*after, expected);
  EXPECT_EQ(*before, scored_entry(agent(1), 0.5));  // what a reader held is unchanged

  // A second mark finds the agent quarantined and writes nothing.
  clock->advance_nanos(5'000'000'000);
  EXPECT_TRUE(cache.mark_quarantined(kTenant, agent(1), "again", "p3"));
  // Compares the handles, not the contents: the second mark must leave the very same entry in
  // place, not an equal copy.
  EXPECT_EQ(cache.lookup({kTenant, agent(1)}), after);
}

TEST_F(AnomalyCacheTest, AScoreWriteNeverLiftsAQuarantine) {
  ASSERT_TRUE(cache.mark_quarantined(kTenant, agent(1), "marked", "p1"));
  // The mark comes first this time. The later write raises the score from 0.0 to 0.7, but its
  // reason "scored" and its empty policy_id must not replace the mark's.
  ASSERT_TRUE(cache.put(scored_entry(agent(1), 0.7)));
  const auto entry = cache.lookup({kTenant, agent(1)});
  EXPECT_TRUE(entry->quarantined);
  EXPECT_EQ(entry->reason, "marked");
  EXPECT_EQ(entry->policy_id, "p1");
  EXPECT_EQ(entry->written_at, kStart);
  EXPECT_EQ(entry->anomaly_score, 0.7);
}

TEST(AnomalyCacheLimit, AFullCacheRefusesNewKeysButKeepsServingItsOwn) {
  auto clock = std::make_shared<ManualClock>(kStart);
  // The second argument is the key limit, small enough here to fill with three writes.
  AnomalyCache cache(clock, 3);
  cache.set_ready(true);
  for (std::uint64_t n = 1; n <= 3; ++n) ASSERT_TRUE(cache.put(scored_entry(agent(n), 0.1)));

  EXPECT_FALSE(cache.put(scored_entry(agent(4), 0.1)));
  // Both ways of adding a key must refuse a fourth one, and the refusals must leave no trace in
  // lookup or size.
  EXPECT_FALSE(cache.mark_quarantined(kTenant, agent(4), "marked", "p1"));
  EXPECT_EQ(cache.lookup({kTenant, agent(4)}), nullptr);
  EXPECT_EQ(cache.size(), 3u);

  // Agents 2 and 3 already have keys, so these writes need no room and succeed at the limit.
  EXPECT_TRUE(cache.mark_quarantined(kTenant, agent(2), "marked", "p1"));
  EXPECT_TRUE(cache.put(scored_entry(agent(3), 0.9)));
  EXPECT_TRUE(cache.lookup({kTenant, agent(2)})->quarantined);
  EXPECT_EQ(cache.size(), 3u);
}

// Regression: unregistered agents' marks filled the cache for good (never
// evicted), after which every quarantine mark failed; now they make room
// for each other, oldest first, and kept entries are never evicted.
TEST(AnomalyCacheLimit, EvictableMarksMakeRoomOldestFirstAndKeptEntriesStay) {
  auto clock = std::make_shared<ManualClock>(kStart);
  AnomalyCache cache(clock, 3);
  cache.set_ready(true);
  ASSERT_TRUE(cache.put(scored_entry(agent(1), 0.1)));                           // the scorer's: kept
  ASSERT_TRUE(cache.mark_quarantined(kTenant, agent(2), "m", "p", Retention::Kept));  // a registered agent
  // Two of the three places are kept, so these marks share the last one: agent 11 evicts 10, 12
  // evicts 11, and so on until only 200 is left.
  for (std::uint64_t n = 10; n <= 200; ++n) {
    ASSERT_TRUE(cache.mark_quarantined(kTenant, agent(n), "m", "p", Retention::Evictable)) << n;
  }
  EXPECT_EQ(cache.size(), 3u);
  EXPECT_NE(cache.lookup({kTenant, agent(1)}), nullptr);
  EXPECT_TRUE(cache.lookup({kTenant, agent(2)})->quarantined);
  EXPECT_NE(cache.lookup({kTenant, agent(200)}), nullptr);
  EXPECT_EQ(cache.lookup({kTenant, agent(199)}), nullptr);

  // A registered agent's mark takes the last evictable place for good.
  ASSERT_TRUE(cache.mark_quarantined(kTenant, agent(200), "m", "p", Retention::Kept));
  // Agent 200 was already quarantined, yet marking it as Kept still changed its retention. All
  // three places are now kept, so neither a new mark nor a new score can evict anything.
  EXPECT_FALSE(cache.mark_quarantined(kTenant, agent(301), "m", "p", Retention::Evictable));
  EXPECT_FALSE(cache.put(scored_entry(agent(302), 0.1)));
  EXPECT_EQ(cache.size(), 3u);
}

TEST_F(AnomalyCacheTest, ALiftClearsTheQuarantineAndKeepsTheScore) {
  ASSERT_TRUE(cache.put(scored_entry(agent(1), 0.5)));
  ASSERT_TRUE(cache.mark_quarantined(kTenant, agent(1), "marked", "p1"));
  const auto marked = cache.lookup({kTenant, agent(1)});
  ASSERT_TRUE(cache.lift_quarantine({kTenant, agent(1)}));
  // Only the flag may change: reason, policy_id and written_at stay as the mark left them.
  AnomalyEntry expected = *marked;
  expected.quarantined = false;
  EXPECT_EQ(*cache.lookup({kTenant, agent(1)}), expected);
  EXPECT_TRUE(marked->quarantined);  // what a reader held is unchanged
  // A lift reports true only when it cleared a quarantine, so an agent already lifted and one
  // without an entry both give false.
  EXPECT_FALSE(cache.lift_quarantine({kTenant, agent(1)}));
  EXPECT_FALSE(cache.lift_quarantine({kTenant, agent(2)}));
  // Marked again after the lift.
  EXPECT_TRUE(cache.mark_quarantined(kTenant, agent(1), "again", "p2"));
  EXPECT_EQ(cache.lookup({kTenant, agent(1)})->policy_id, "p2");
}

TEST(AnomalyCacheConcurrency, MarksWritesAndLookupsFromManyThreads) {
  auto clock = std::make_shared<ManualClock>(kStart);
  // Fewer places than agents, so the threads also race over which keys get in and which are
  // refused.
  constexpr std::size_t kCapacity = 150;
  constexpr std::uint64_t kAgents = 200;
  AnomalyCache cache(clock, kCapacity);
  cache.set_ready(true);
  std::atomic<int> marked{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 3; ++round) {
        for (std::uint64_t n = 0; n < kAgents; ++n) {
          // 7 shares no factor with 200, so each round visits every agent once, and the 13 shifts
          // the threads apart. Thread 1 at n = 30 gets (210 + 13) % 200 = 23.
          const Uuid id = agent((n * 7 + static_cast<std::uint64_t>(t) * 13) % kAgents);
          // Even threads mark and odd threads write scores, so both kinds of write meet on the
          // same keys.
          if (t % 2 == 0) {
            if (cache.mark_quarantined(kTenant, id, "marked", "p1")) marked.fetch_add(1);
          } else {
            (void)cache.put(scored_entry(id, 0.25 * round));
          }
          // The key may have been refused, so null is allowed here; an entry that is found must
          // belong to the agent asked for.
          if (const auto entry = cache.lookup({kTenant, id})) {
            EXPECT_EQ(entry->agent_id, id);
          }
          if (n % 64 == 0) clock->advance_nanos(1'000);
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();

  // Every thread offers all 200 agents, more than the 150 places, so the cache must end exactly
  // full.
  EXPECT_EQ(cache.size(), kCapacity);
  // Counts successful calls, including repeats on an agent already quarantined, so only its being
  // above zero is checked.
  EXPECT_GT(marked.load(), 0);
  std::size_t found = 0;
  for (std::uint64_t n = 0; n < kAgents; ++n) {
    const auto entry = cache.lookup({kTenant, agent(n)});
    if (!entry) continue;
    ++found;
    // Every key the markers reached after it existed ends quarantined: the
    // scorers' writes never lift a mark.
    if (entry->policy_id) {
      // The scorers' entries carry no policy_id, so its presence shows that a mark reached this
      // key, and no thread here lifts marks.
      EXPECT_TRUE(entry->quarantined);
    }
  }
  EXPECT_EQ(found, kCapacity);
}

// Evictable marks, kept marks and lifts racing: the count of keys always
// matches what the map holds, and never passes the capacity.
TEST(AnomalyCacheConcurrency, EvictionsKeepTheCountExact) {
  auto clock = std::make_shared<ManualClock>(kStart);
  constexpr std::size_t kCapacity = 40;
  constexpr std::uint64_t kAgents = 300;
  AnomalyCache cache(clock, kCapacity);
  cache.set_ready(true);
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      for (std::uint64_t n = 0; n < 2'000; ++n) {
        // 11 shares no factor with 300, so 2,000 steps take each thread through all agents more
        // than six times, and evicted agents keep coming back.
        const Uuid id = agent((n * 11 + static_cast<std::uint64_t>(t) * 17) % kAgents);
        // Thread 0 keeps a mark at n = 0, 50, 100 and so on, which lands on just six agents (0,
        // 250, 200, 150, 100, 50). That is well under the 40 places, so evictions continue
        // throughout.
        const Retention retention = (n % 50 == 0 && t == 0) ? Retention::Kept : Retention::Evictable;
        (void)cache.mark_quarantined(kTenant, id, "marked", "p1", retention);
        if (n % 7 == 0) (void)cache.lift_quarantine({kTenant, id});
        // Checked while other threads write, so the limit must hold at every moment and not just
        // at the end.
        EXPECT_LE(cache.size(), kCapacity);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  std::size_t found = 0;
  // Counts by lookup after the threads have joined, when nothing changes any more, so the total
  // must equal size() exactly.
  for (std::uint64_t n = 0; n < kAgents; ++n) found += cache.lookup({kTenant, agent(n)}) != nullptr ? 1 : 0;
  EXPECT_EQ(found, cache.size());
}

}  // namespace
}  // namespace halvern
