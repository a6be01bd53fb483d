// RunEndStore behaviour, written against the interface: earliest end per
// key, two independent key spaces, and the empty key that is never a key.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "storage/memory_run_end_store.h"
#include "store_test_support.h"

namespace halvern::store_test {
namespace {

using RunEndStoreTest = StoreTest<RunEndStore>;

// Each test records run ends in a store and then queries it through earliest_end or is_ended. The
// table test replays the reports of a case in order and compares the minimum over the queried keys
// of both tables; the other tests use the fixture's store_. The suite is parameterised by a
// factory, so another implementation can be held to the same rules by adding it to the
// instantiation.
struct EarliestEndCase {
  std::string label;
  std::vector<RunEndRecord> recorded;
  RunEndQuery query;
  // nullopt means that no queried key was found, which is an ordinary answer and not an error.
  std::optional<UtcTime> earliest;
};

TEST_P(RunEndStoreTest, EarliestEndAcrossKeysAndTables) {
  const std::vector<EarliestEndCase> cases = {
      {"empty registry, empty query", {}, {}, std::nullopt},
      {"earliest of three reports wins",
       {{"r1", std::nullopt, at(10)}, {"r1", std::nullopt, at(9)}, {"r1", std::nullopt, at(11)}},
       {{"r1"}, {}},
       at(9)},
      {"secondary key alone", {{"r1", "p1", at(10)}}, {{}, {"p1"}}, at(10)},
      {"a run key is not a secondary key", {{"r1", "p1", at(10)}}, {{}, {"r1"}}, std::nullopt},
      {"a secondary key is not a run key", {{"r1", "p1", at(10)}}, {{"p1"}, {}}, std::nullopt},
      {"empty run key still records the secondary key", {{"", "p1", at(10)}}, {{""}, {"p1"}}, at(10)},
      {"empty run key is never found", {{"", "p1", at(10)}}, {{""}, {}}, std::nullopt},
      {"unknown keys are passed over",
       {{"r1", std::nullopt, at(10)}, {"r2", "p2", at(8)}},
       {{"r1", "x"}, {"p2"}},
       at(8)},
      {"the same text in both tables keeps both times",
       {{"k", std::nullopt, at(10)}, {"other", "k", at(7)}},
       {{"k"}, {}},
       at(10)},
      {"one nanosecond later is later",
       {{"r1", std::nullopt, at(10, 0, 0, 1)}, {"r1", std::nullopt, at(10)}},
       {{"r1"}, {}},
       at(10)},
      {"equal times give that time",
       {{"r1", "p1", at(10)}},
       {{"r1"}, {"p1"}},
       at(10)},
  };
  for (const EarliestEndCase& c : cases) {
    // A new store for each case keeps reports apart: keys such as "r1" and "p1" recur, and an end
    // left from an earlier case could win the minimum.
    auto store = GetParam().make(clock_);
    for (const RunEndRecord& end : c.recorded) ok(store->record(end));
    EXPECT_EQ(ok(store->earliest_end(c.query)), c.earliest) << c.label;
  }
}

// A secondary key never makes is_ended true, even though earliest_end can find it when it is asked
// for as one.
TEST_P(RunEndStoreTest, IsEndedConsultsRunKeysOnly) {
  ok(store_->record({"r1", "p1", at(10)}));
  ok(store_->record({"", "p2", at(10)}));

  struct Case {
    std::string key;
    bool ended;
  };
  // "p2" was reported with an empty run key, so neither "p2" nor "" counts as ended, and "R1"
  // shows that case matters.
  for (const Case& c : std::vector<Case>{{"r1", true}, {"p1", false}, {"p2", false}, {"", false}, {"R1", false}}) {
    EXPECT_EQ(store_->is_ended(c.key), c.ended) << "'" << c.key << "'";
  }
}

// A second report for the same keys is accepted but changes nothing when it is later: 9 then 23
// leaves 9 in both tables.
TEST_P(RunEndStoreTest, RecordedEndsAreNeverMovedLater) {
  ok(store_->record({"r1", "p1", at(9)}));
  ok(store_->record({"r1", "p1", at(23)}));
  EXPECT_EQ(ok(store_->earliest_end({{"r1"}, {}})), at(9));
  EXPECT_EQ(ok(store_->earliest_end({{}, {"p1"}})), at(9));
  EXPECT_TRUE(store_->is_ended("r1"));  // whatever the time relative to now
}

INSTANTIATE_TEST_SUITE_P(Implementations, RunEndStoreTest,
                         testing::Values(memory_factory<RunEndStore, MemoryRunEndStore>()),
                         factory_name<RunEndStore>);

// The flags are read from the concrete class, so this test stands outside the parameterised suite.
TEST(MemoryRunEndStoreTest, AnswersItsFixedFlags) {
  MemoryRunEndStore store;
  EXPECT_TRUE(store.flag_one());
  EXPECT_FALSE(store.flag_two());
}

}  // namespace
}  // namespace halvern::store_test
