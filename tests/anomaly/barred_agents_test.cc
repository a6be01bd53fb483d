// The barred-agents record: which bar stands, the lift, and the bound that
// evicts only the bars of unregistered principals.
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "anomaly/barred_agents.h"
#include "platform/clock.h"

namespace halvern {
namespace {

constexpr UtcTime kStart{1'700'000'000, 0};

AgentBar quarantine(std::string policy_id, Retention retention = Retention::Evictable) {
  return AgentBar{.kind = BarKind::Quarantined, .policy_id = std::move(policy_id), .retention = retention};
}

AgentBar revocation(std::string policy_id, Retention retention = Retention::Evictable) {
  return AgentBar{.kind = BarKind::Revoked, .policy_id = std::move(policy_id), .retention = retention};
}

std::string key(int n) { return "Agent::\"a" + std::to_string(n) + "\""; }

class BarredAgentsTest : public ::testing::Test {
 protected:
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(kStart);
  BarredAgents record{clock};
};

TEST_F(BarredAgentsTest, ANewRecordIsEmptyAndBarsWhatItIsGiven) {
  EXPECT_TRUE(record.empty());
  EXPECT_EQ(record.find(key(1)), std::nullopt);
  ASSERT_TRUE(record.bar(key(1), quarantine("q1")));
  EXPECT_FALSE(record.empty());
  AgentBar expected = quarantine("q1");
  expected.barred_at = kStart;
  EXPECT_EQ(record.find(key(1)), expected);
  EXPECT_EQ(record.find(key(2)), std::nullopt);
}

TEST_F(BarredAgentsTest, ARevocationOutranksAQuarantineAndTheFirstBarOtherwiseStands) {
  const AnomalyKey mark{Uuid::from_u128(0, 1), Uuid::from_u128(0xA, 1)};
  AgentBar marked = quarantine("q1");
  marked.anomaly_mark = mark;
  ASSERT_TRUE(record.bar(key(1), marked));
  clock->advance_nanos(1'000'000'000);
  ASSERT_TRUE(record.bar(key(1), quarantine("q2")));
  EXPECT_EQ(record.find(key(1))->policy_id, "q1");

  ASSERT_TRUE(record.bar(key(1), revocation("r1")));
  const AgentBar revoked = *record.find(key(1));
  EXPECT_EQ(revoked.kind, BarKind::Revoked);
  EXPECT_EQ(revoked.policy_id, "r1");
  EXPECT_EQ(revoked.barred_at, (UtcTime{kStart.seconds + 1, 0}));
  EXPECT_EQ(revoked.anomaly_mark, mark);  // still there for the lift

  ASSERT_TRUE(record.bar(key(1), quarantine("q3")));
  EXPECT_EQ(record.find(key(1))->kind, BarKind::Revoked);
  EXPECT_EQ(record.size(), 1u);
}

TEST_F(BarredAgentsTest, ALiftRemovesTheBarAndHandsItBack) {
  ASSERT_TRUE(record.bar(key(1), revocation("r1")));
  const std::optional<AgentBar> lifted = record.lift(key(1));
  ASSERT_TRUE(lifted);
  EXPECT_EQ(lifted->policy_id, "r1");
  EXPECT_TRUE(record.empty());
  EXPECT_EQ(record.lift(key(1)), std::nullopt);
}

// Regression: unregistered principals filled a bounded record for good, so
// every later mark failed; now their bars make room, oldest first, while a
// registered agent's bar is never evicted.
TEST(BarredAgentsBound, UnregisteredBarsAreEvictedOldestFirstAndKeptBarsNever) {
  BarredAgents record(std::make_shared<ManualClock>(kStart), 3);
  ASSERT_TRUE(record.bar(key(0), quarantine("kept", Retention::Kept)));
  ASSERT_TRUE(record.bar(key(1), quarantine("q")));
  ASSERT_TRUE(record.bar(key(2), quarantine("q")));
  // An evictable bar made kept by a later bar of a registered agent.
  ASSERT_TRUE(record.bar(key(1), revocation("r", Retention::Kept)));

  for (int n = 3; n < 1'000; ++n) ASSERT_TRUE(record.bar(key(n), quarantine("flood")));
  EXPECT_EQ(record.size(), 3u);
  EXPECT_TRUE(record.find(key(0)));
  EXPECT_TRUE(record.find(key(1)));
  EXPECT_TRUE(record.find(key(999)));  // the newest flood bar holds its place
  EXPECT_FALSE(record.find(key(998)));

  // Only kept bars left: a new bar is refused, and a kept one too.
  ASSERT_TRUE(record.bar(key(2000), quarantine("kept", Retention::Kept)));
  EXPECT_FALSE(record.bar(key(2001), quarantine("q")));
  EXPECT_FALSE(record.bar(key(2002), revocation("r", Retention::Kept)));
  EXPECT_EQ(record.size(), 3u);
}

TEST(BarredAgentsBound, BarsLiftedAndWrittenAgainDoNotPileUp) {
  BarredAgents record(std::make_shared<ManualClock>(kStart), 4);
  for (int round = 0; round < 10'000; ++round) {
    ASSERT_TRUE(record.bar(key(round % 2), quarantine("q")));
    ASSERT_TRUE(record.lift(key(round % 2)));
  }
  EXPECT_TRUE(record.empty());
  // The record still holds as many bars as it may.
  for (int n = 0; n < 4; ++n) ASSERT_TRUE(record.bar(key(n), quarantine("q", Retention::Kept)));
  EXPECT_FALSE(record.bar(key(5), quarantine("q")));
}

TEST(BarredAgentsConcurrency, BarsLiftsAndLookupsFromManyThreads) {
  BarredAgents record(std::make_shared<ManualClock>(kStart), 50);
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      for (int n = 0; n < 2'000; ++n) {
        const std::string k = key((n * 7 + t) % 80);
        switch ((n + t) % 3) {
          case 0: (void)record.bar(k, quarantine("q", t == 0 ? Retention::Kept : Retention::Evictable)); break;
          case 1: (void)record.lift(k); break;
          default: (void)record.find(k); break;
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_LE(record.size(), 50u);
}

}  // namespace
}  // namespace halvern
