// PairListStore behaviour, written against the interface. The interface
// cannot write, so each implementation's factory takes the lists to hold.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "storage/memory_pair_list_store.h"

namespace halvern {
namespace {

// make receives the complete contents up front, since a test has no way to add a list once the
// store exists. name becomes the suffix of the test's name.
struct PairListFactory {
  std::string name;
  std::function<std::shared_ptr<PairListStore>(PairLists)> make;
};

// The fixture holds no store; each test builds its own through GetParam().make with the lists it
// needs.
class PairListStoreTest : public testing::TestWithParam<PairListFactory> {};

const Uuid kA = Uuid::from_u128(0xA, 1);
const Uuid kB = Uuid::from_u128(0xB, 2);

// The three entries have optional_text_list absent, empty and filled, because a store must keep an
// absent list apart from an empty one.
std::vector<PairListEntry> sample_list() {
  PairListEntry absent_list{.text = "first", .optional_text = "note", .text_list = {"x"}};
  // A byte that is not zero lets the comparison notice an opaque_value that was dropped.
  absent_list.opaque_value[15] = 0xFF;
  PairListEntry empty_list{.text = "second", .optional_text_list = std::vector<std::string>{}};
  PairListEntry full_list{.text = "third", .optional_text_list = std::vector<std::string>{"p", "q"}};
  return {absent_list, empty_list, full_list};
}

// An unknown pair gives an empty list, not an error, also when both ids are the same or default.
TEST_P(PairListStoreTest, EmptyStoreAnswersEmptyListsForEveryPair) {
  auto store = GetParam().make({});
  EXPECT_TRUE(store->list_for_pair(kA, kB)->empty());
  EXPECT_TRUE(store->list_for_pair(kA, kA)->empty());
  EXPECT_TRUE(store->list_for_pair(Uuid{}, Uuid{})->empty());
}

// The order of the pair matters: a list held for (kA, kB) is not found under (kB, kA).
TEST_P(PairListStoreTest, AnswersTheStoredListForTheOrderedPairOnly) {
  auto store = GetParam().make(PairLists{{{kA, kB}, sample_list()}, {{kB, kB}, {}}});

  auto held = store->list_for_pair(kA, kB);
  ASSERT_TRUE(held.has_value());
  EXPECT_EQ(*held, sample_list());
  EXPECT_EQ((*held)[0].optional_text_list, std::nullopt);
  EXPECT_EQ((*held)[1].optional_text_list, std::vector<std::string>{});

  EXPECT_TRUE(store->list_for_pair(kB, kA)->empty());
  EXPECT_TRUE(store->list_for_pair(kB, kB)->empty());  // held empty = not held
}

// One change goes inside an entry and one to the list itself, so a copy that shared either level
// would be noticed.
TEST_P(PairListStoreTest, AnswersAreIndependentCopies) {
  auto store = GetParam().make(PairLists{{{kA, kB}, sample_list()}});
  auto first = store->list_for_pair(kA, kB);
  first->front().text_list.push_back("changed");
  first->pop_back();
  EXPECT_EQ(*store->list_for_pair(kA, kB), sample_list());
}

// The lambda takes the lists by value and moves them into a new store, so no two calls of make
// share contents.
INSTANTIATE_TEST_SUITE_P(Implementations, PairListStoreTest,
                         testing::Values(PairListFactory{
                             "Memory",
                             [](PairLists lists) { return std::make_shared<MemoryPairListStore>(std::move(lists)); }}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace halvern
