// The user cache, the goal cache and the warning throttles, driven by a
// manual clock; and the default anomaly state.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "authz/context/anomaly_state.h"
#include "authz/context/goal_cache.h"
#include "authz/context/user_cache.h"
#include "authz/internal/warn_throttle.h"
#include "platform/json_writer.h"
#include "storage/memory_goal_store.h"

namespace halvern {
namespace {

// In nanoseconds, the unit that advance_nanos takes.
constexpr std::int64_t kSecond = 1'000'000'000;

User user(std::string id) {
  User record;
  record.id = std::move(id);
  return record;
}

// The clock is declared first because members are initialized in declaration order and the cache
// is built from it. Tests move time through the same shared clock.
class UserCacheTest : public ::testing::Test {
 protected:
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  UserCache cache{clock};
};

TEST_F(UserCacheTest, AFoundUserIsServedForThirtySecondsANotFoundAnswerForFive) {
  cache.insert("t1", "u1", user("u1"));
  cache.insert("t1", "u2", std::nullopt);
  EXPECT_EQ(cache.get("t1", "u1"), CachedUser{user("u1")});
  // An engaged result without a user is a remembered "not found". A miss is an empty optional
  // instead, and the caller must go to the store.
  EXPECT_EQ(cache.get("t1", "u2"), CachedUser{});
  EXPECT_FALSE(cache.get("t2", "u1"));  // another tenant text is another key

  clock->advance_nanos(5 * kSecond - 1);
  EXPECT_TRUE(cache.get("t1", "u2"));
  clock->advance_nanos(1);
  EXPECT_FALSE(cache.get("t1", "u2"));  // at the expiry instant: a miss
  EXPECT_TRUE(cache.get("t1", "u1"));

  // 5 seconds have passed already, so 25 more bring the found user to its limit of 30. The check
  // one nanosecond earlier fixes the boundary.
  clock->advance_nanos(25 * kSecond - 1);
  EXPECT_TRUE(cache.get("t1", "u1"));
  clock->advance_nanos(1);
  EXPECT_FALSE(cache.get("t1", "u1"));
  EXPECT_EQ(cache.size(), 2u);  // expired entries stay counted

  cache.insert("t1", "u1", std::nullopt);  // a refresh replaces the answer
  EXPECT_EQ(cache.get("t1", "u1"), CachedUser{});
}

// "first" plus 4095 numbered keys fill the cache exactly, so the next new key has to push one out.
TEST_F(UserCacheTest, KeepsAtMost4096KeysEvictingByFirstInsertion) {
  cache.insert("t", "first", user("first"));
  for (int i = 1; i < 4096; ++i) cache.insert("t", "u" + std::to_string(i), std::nullopt);
  EXPECT_EQ(cache.size(), 4096u);
  cache.insert("t", "first", user("refreshed"));  // refreshed, not moved forward
  EXPECT_EQ(cache.get("t", "first"), CachedUser{user("refreshed")});

  cache.insert("t", "u4096", std::nullopt);
  EXPECT_EQ(cache.size(), 4096u);
  // Being refreshed and read most recently did not save it: only the position of the first
  // insertion counts, so this is not a least-recently-used cache.
  EXPECT_FALSE(cache.get("t", "first"));
  EXPECT_TRUE(cache.get("t", "u1"));
  EXPECT_TRUE(cache.get("t", "u4096"));
}

TEST(GoalCacheTest, ServesCachedGoalsAndEvictsTheFirstCachedBeyondItsCapacity) {
  GoalCache cache(2);
  Goal goal;
  goal.id = "g1";
  cache.insert("g1", goal);
  goal.id = "g2";
  cache.insert("g2", goal);
  goal.description = "replaced";
  // Overwriting a cached id takes no second place, so one more new id is enough to evict, and it
  // evicts "g1".
  cache.insert("g2", goal);
  EXPECT_EQ(cache.get("g2")->description, "replaced");
  EXPECT_FALSE(cache.get("g3"));

  goal.id = "g3";
  cache.insert("g3", goal);
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_FALSE(cache.get("g1"));
  EXPECT_TRUE(cache.get("g2"));
  EXPECT_TRUE(cache.get("g3"));
}

TEST(LookupGoal, ReadsThroughTheCacheAndDoesNotCacheMisses) {
  MemoryGoalStore store;
  GoalCache cache;
  Goal goal;
  goal.id = "g1";
  goal.description = "first";
  ASSERT_TRUE(store.create(goal));

  // The outer result tells whether the store could be read, the inner optional whether the goal
  // exists. As the miss is not stored, a goal created later is found on the next lookup.
  EXPECT_EQ(lookup_goal(store, cache, "missing").value(), std::nullopt);
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_EQ(lookup_goal(store, cache, "g1").value()->description, "first");
  EXPECT_EQ(cache.size(), 1u);

  // Once cached, a goal is answered from the cache, even after the store lost it.
  ASSERT_TRUE(store.remove("g1").value());
  EXPECT_EQ(lookup_goal(store, cache, "g1").value()->description, "first");
}

class WarnThrottleTest : public ::testing::Test {
 protected:
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

TEST_F(WarnThrottleTest, AnswersTrueOncePerKeyAndTimeToLive) {
  WarnThrottle throttle(64, clock);
  EXPECT_TRUE(throttle.should_emit("k"));
  clock->advance_nanos(300 * kSecond - 1);
  EXPECT_FALSE(throttle.should_emit("k"));  // a false answer does not renew the time
  clock->advance_nanos(1);
  EXPECT_TRUE(throttle.should_emit("k"));   // at 300 seconds: renewed
  // Counted from the renewal at 300 seconds. Measured from the first call this would be 599
  // seconds and the key would have expired.
  clock->advance_nanos(299 * kSecond);
  EXPECT_FALSE(throttle.should_emit("k"));
}

TEST_F(WarnThrottleTest, AFullThrottleRefusesNewKeysUntilOldOnesExpire) {
  WarnThrottle throttle(4, clock);
  for (const char* key : {"a", "b", "c", "d"}) EXPECT_TRUE(throttle.should_emit(key)) << key;
  clock->advance_nanos(10 * kSecond);
  EXPECT_FALSE(throttle.should_emit("a"));
  EXPECT_FALSE(throttle.should_emit("e"));  // full, nothing expired: not remembered
  EXPECT_EQ(throttle.size(), 4u);

  // 10 + 290 seconds puts the four old keys exactly at their time to live, so room is made and
  // only "e" remains.
  clock->advance_nanos(290 * kSecond);
  EXPECT_TRUE(throttle.should_emit("e"));  // the purge removed all four
  EXPECT_EQ(throttle.size(), 1u);

  // With no capacity not even a first key can be remembered, so the answer is false and no warning
  // is due.
  WarnThrottle closed(0, clock);
  EXPECT_FALSE(closed.should_emit("a"));
}

TEST(AgentWarningKey, TrimsAndCutsLongIdsToSixtyFourCharacters) {
  const std::string sixty_four(64, 'x');
  EXPECT_EQ(agent_warning_key("  a1\t"), "a1");
  EXPECT_EQ(agent_warning_key(sixty_four), sixty_four);
  // One character over the limit is enough to cut. The marker comes on top of the 64 kept
  // characters, so the resulting key is longer than 64.
  EXPECT_EQ(agent_warning_key(sixty_four + "y"), sixty_four + "\u2026[truncated]");
  std::string wide;
  for (int i = 0; i < 65; ++i) wide += "\u00E9";  // two bytes each: counted as characters
  // 65 characters are 130 bytes. Keeping 64 characters keeps 128 bytes, so the cut never falls
  // inside a two-byte character.
  EXPECT_EQ(agent_warning_key(wide), wide.substr(0, 128) + "\u2026[truncated]");
  EXPECT_EQ(agent_warning_key(""), "");
}

TEST(AgentWarningKey, NotingAnAgentUsesTheProcessThrottle) {
  // The throttle outlives this test and is shared by the whole process, so the id is one that
  // other tests are unlikely to have noted.
  const std::string id = "agent-noted-by-the-throttle-test";
  note_throttled_warning("  " + id + " ");
  // Asking with the bare id finds the entry made with spaces around it, since noting goes through
  // the trimmed key.
  EXPECT_FALSE(agent_warning_throttle().should_emit(id));
  EXPECT_EQ(agent_warning_throttle().capacity(), 512u);
  EXPECT_EQ(store_warning_throttle().capacity(), 4u);
  EXPECT_EQ(context_key_warning_throttle().capacity(), 64u);
}

TEST(DefaultAnomalyState, IsTheEpochWithNoScore) {
  // Compares the serialized text, so the order of the keys and the score being an integer are
  // fixed along with the values.
  EXPECT_EQ(json::to_string(default_anomaly_state()),
            R"({"anomaly_score":0,"quarantined":false,"last_anomaly_at":"1970-01-01T00:00:00+00:00",)"
            R"("anomaly_override":false})");
}

}  // namespace
}  // namespace halvern
