// The union of what loaded policies read of the context, kept in step as
// policies come and go, covers exactly what a union of the loaded ones made
// afresh covers.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "cedar/context_reads.h"
#include "policy/internal/context_read_union.h"

namespace halvern::policy::internal {
namespace {

constexpr int kNames = 40;

std::string name(int i) { return "attribute_" + std::to_string(i); }

// Reads of up to three names (sorted, no repeats, as context_reads gives
// them), or now and then of the whole record.
cedar::ContextReads random_reads(std::mt19937& random) {
  if (random() % 8 == 0) return cedar::ContextReads::everything();
  cedar::ContextReads reads;
  for (unsigned i = random() % 4; i > 0; --i) reads.attributes.push_back(name(static_cast<int>(random() % kNames)));
  std::ranges::sort(reads.attributes);
  reads.attributes.erase(std::ranges::unique(reads.attributes).begin(), reads.attributes.end());
  return reads;
}

void expect_same_coverage(const ContextReadUnion& changed, const ContextReadUnion& fresh, int step) {
  ASSERT_EQ(changed.reads().whole_record(), fresh.reads().whole_record()) << "step " << step;
  ASSERT_EQ(changed.reads().size(), fresh.reads().size()) << "step " << step;
  for (int i = 0; i <= kNames; ++i) {
    ASSERT_EQ(changed.reads().covers(name(i)), fresh.reads().covers(name(i))) << name(i) << " at step " << step;
  }
}

TEST(ContextReadUnionTest, KeptInStepCoversWhatAFreshUnionCovers) {
  std::mt19937 random(20261214);
  ContextReadUnion changed;
  std::vector<cedar::ContextReads> loaded;
  for (int step = 0; step < 2'000; ++step) {
    if (!loaded.empty() && random() % 5 < 2) {
      const std::size_t taken = random() % loaded.size();
      changed.remove(loaded[taken]);
      loaded.erase(loaded.begin() + static_cast<std::ptrdiff_t>(taken));
    } else {
      loaded.push_back(random_reads(random));
      changed.add(loaded.back());
    }
    if (step % 10 != 9) continue;
    ContextReadUnion fresh;
    for (const cedar::ContextReads& reads : loaded) fresh.add(reads);
    expect_same_coverage(changed, fresh, step);
  }
}

TEST(ContextReadUnionTest, AnAttributeStaysWhileOnePolicyStillReadsIt) {
  ContextReadUnion reads;
  const cedar::ContextReads a{.whole_record = false, .attributes = {"a"}};
  const cedar::ContextReads ab{.whole_record = false, .attributes = {"a", "b"}};
  reads.add(a);
  reads.add(ab);
  reads.remove(a);
  EXPECT_TRUE(reads.reads().covers("a"));
  EXPECT_TRUE(reads.reads().covers("b"));
  reads.add(cedar::ContextReads::everything());
  EXPECT_TRUE(reads.reads().covers("z"));
  reads.remove(cedar::ContextReads::everything());
  EXPECT_FALSE(reads.reads().covers("z"));
  reads.remove(ab);
  EXPECT_FALSE(reads.reads().covers("a"));
  EXPECT_EQ(reads.reads().size(), 0u);
}

}  // namespace
}  // namespace halvern::policy::internal
