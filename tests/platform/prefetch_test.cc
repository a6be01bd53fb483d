// Prefetching is a hint: a walk finds the item its distance ahead while
// there is one, and a null address is safe to give.
#include "platform/prefetch.h"

#include <gtest/gtest.h>

#include <array>
#include <span>
#include <vector>

namespace halvern {
namespace {

TEST(Prefetch, ItemAheadIsTheItemAtItsDistanceWhileThereIsOne) {
  const std::array<int, 5> items{10, 11, 12, 13, 14};
  std::vector<int> ahead;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (const int* item = item_ahead(std::span(items), i, 2)) ahead.push_back(*item);
  }
  EXPECT_EQ(ahead, (std::vector<int>{12, 13, 14}));
  EXPECT_EQ(item_ahead(std::span(items), 4, 0), &items[4]);
}

TEST(Prefetch, NullAndNoLinesAreSafe) {
  const std::array<char, 3 * kCacheLineBytes> bytes{};
  prefetch(nullptr);
  prefetch(bytes.data(), 0);
  prefetch(bytes.data(), 3);
  EXPECT_EQ(bytes[0], 0);  // a hint changes nothing
}

}  // namespace
}  // namespace halvern
