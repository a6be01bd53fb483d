/*
 * Exercises the process-wide recorder slot: increment goes to the recorder installed last, and
 * install returns the one it replaces. Counts are kept per name and label set, with a total per
 * name. The tests share the slot, so each ends by installing null; the first relies on finding it
 * empty.
 */
#include "platform/metrics.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace halvern::metrics {
namespace {

constexpr const char* kCounter = "hv_apdp_caller_context_key_stripped_total";

TEST(Metrics, IncrementsAreNoOpsUntilARecorderIsInstalled) {
  increment(kCounter, {{"key", "tenant_id"}});  // nothing installed: no effect, no crash
  auto recorder = std::make_shared<CountingRecorder>();
  EXPECT_EQ(install(recorder), nullptr);
  increment(kCounter, {{"key", "tenant_id"}});
  increment(kCounter, {{"key", "tenant_id"}}, 2);
  increment(kCounter, {{"key", "agent_id"}});
  increment("hv_apdp_other_total");
  EXPECT_EQ(recorder->count(kCounter, {{"key", "tenant_id"}}), 3U);
  EXPECT_EQ(recorder->count(kCounter, {{"key", "agent_id"}}), 1U);
  // No labels means the series without labels, not a sum over all of them; total does the summing,
  // 3 + 1 = 4.
  EXPECT_EQ(recorder->count(kCounter), 0U);
  EXPECT_EQ(recorder->total(kCounter), 4U);
  EXPECT_EQ(recorder->count("hv_apdp_other_total"), 1U);
  EXPECT_EQ(install(nullptr), recorder);
  increment(kCounter, {{"key", "tenant_id"}});
  EXPECT_EQ(recorder->total(kCounter), 4U);
}

TEST(Metrics, ATargetReachesTheRecorderWithoutChangingWhichCounterCounts) {
  auto recorder = std::make_shared<CountingRecorder>();
  install(recorder);
  increment("hv_apdp_refused_total", {{"field", "body"}}, 1, "hv_apdp::authz");
  increment("hv_apdp_refused_total", {{"field", "body"}});
  install(nullptr);
  EXPECT_EQ(recorder->count("hv_apdp_refused_total", {{"field", "body"}}), 2U);
  // The target is not part of the series: both calls add to one count, and the call without a
  // target is recorded under the empty string.
  EXPECT_EQ(recorder->targets("hv_apdp_refused_total"), (std::set<std::string>{"", "hv_apdp::authz"}));
  EXPECT_TRUE(recorder->targets("hv_apdp_never_counted_total").empty());
}

TEST(Metrics, CountsFromManyThreadsWhileRecordersAreSwapped) {
  auto recorder = std::make_shared<CountingRecorder>();
  install(recorder);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 1000; ++i) increment(kCounter, {{"field", "body"}});
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(recorder->count(kCounter, {{"field", "body"}}), 4000U);

  // Swapping recorders under load loses nothing that reached either one.
  auto second = std::make_shared<CountingRecorder>();
  std::thread counter([] {
    for (int i = 0; i < 1000; ++i) increment(kCounter);
  });
  install(second);
  // Join before removing the recorder, or late increments would reach neither one and the sum
  // would fall short of 1000. How the counts split depends on timing, so just the sum is checked.
  counter.join();
  install(nullptr);
  EXPECT_EQ(recorder->count(kCounter) + second->count(kCounter), 1000U);
}

}  // namespace
}  // namespace halvern::metrics
