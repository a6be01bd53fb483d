// The barred-agents record: which bar stands, the lift, and the bound that
// refuses new bars and never frees a standing one.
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

AgentBar quarantine(std::string policy_id) {
  return AgentBar{.kind = BarKind::Quarantined, .policy_id = std::move(policy_id)};
}

AgentBar revocation(std::string policy_id) { return AgentBar{.kind = BarKind::Revoked, .policy_id = std::move(policy_id)}; }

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

// Regression: a flood of invented principals' bars evicted the oldest bar of
// a principal no registry vouched for, so the flood freed it. Now a full
// record refuses the new bar and every standing bar stays until lifted.
TEST(BarredAgentsBound, AFloodOfOtherBarsNeverFreesABar) {
  BarredAgents record(std::make_shared<ManualClock>(kStart), 3);
  ASSERT_TRUE(record.bar(key(0), quarantine("victim")));
  ASSERT_TRUE(record.bar(key(1), revocation("victim")));
  ASSERT_TRUE(record.bar(key(2), quarantine("q")));

  for (int n = 3; n < 1'000; ++n) EXPECT_FALSE(record.bar(key(n), quarantine("flood")));
  EXPECT_FALSE(record.bar(key(1'000), revocation("flood")));
  EXPECT_EQ(record.size(), 3u);
  EXPECT_EQ(record.find(key(0))->policy_id, "victim");
  EXPECT_EQ(record.find(key(1))->kind, BarKind::Revoked);
  EXPECT_FALSE(record.find(key(999)));
  // A standing bar is still raised to a revocation in a full record.
  ASSERT_TRUE(record.bar(key(0), revocation("r")));
  EXPECT_EQ(record.find(key(0))->kind, BarKind::Revoked);

  // Only a lift makes room.
  ASSERT_TRUE(record.lift(key(2)));
  EXPECT_TRUE(record.bar(key(5), quarantine("q")));
  EXPECT_FALSE(record.bar(key(6), quarantine("q")));
}

TEST(BarredAgentsBound, BarsLiftedAndWrittenAgainDoNotPileUp) {
  BarredAgents record(std::make_shared<ManualClock>(kStart), 4);
  for (int round = 0; round < 10'000; ++round) {
    ASSERT_TRUE(record.bar(key(round % 2), quarantine("q")));
    ASSERT_TRUE(record.lift(key(round % 2)));
  }
  EXPECT_TRUE(record.empty());
  // The record still holds as many bars as it may.
  for (int n = 0; n < 4; ++n) ASSERT_TRUE(record.bar(key(n), quarantine("q")));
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
          case 0: (void)record.bar(k, t == 0 ? revocation("r") : quarantine("q")); break;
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
