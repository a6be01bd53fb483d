// A thread-kept object is lent to one user at a time, keeps its storage up
// to its cap and lets go of more, and is each thread's own.
#include "platform/thread_kept.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <thread>
#include <vector>

namespace halvern {
namespace {

// A kept vector is initialized as a constant: no first-use check.
constinit thread_local ThreadKept<std::vector<int>> constant_numbers(64);

TEST(ThreadKept, LendsToOneUserAtATime) {
  ThreadKept<std::string> kept;
  std::string* first = kept.lend();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(kept.lend(), nullptr);  // a re-entrant call goes without
  first->assign("kept");
  kept.give_back();
  std::string* again = kept.lend();
  ASSERT_EQ(again, first);
  EXPECT_EQ(*again, "kept");
  kept.give_back();
}

TEST(ThreadKept, KeepsStorageUpToItsCapAndLetsGoOfMore) {
  ThreadKept<std::vector<int>> kept(100);
  kept.get().assign(100, 7);
  kept.trim();
  EXPECT_EQ(kept.get().size(), 100U);  // within the cap: kept as it is

  kept.get().assign(101, 7);
  std::vector<int>* lent = kept.lend();
  ASSERT_NE(lent, nullptr);
  kept.give_back();  // past the cap: let go on return
  EXPECT_EQ(kept.get().capacity(), 0U);
  EXPECT_NE(kept.lend(), nullptr);
  kept.give_back();
}

TEST(ThreadKept, SpanViewsTheElements) {
  ThreadKept<std::vector<int>> kept;
  kept.get() = {1, 2, 3};
  const std::span<int> elements = kept.span();
  ASSERT_EQ(elements.size(), 3U);
  elements[1] = 5;
  EXPECT_EQ(kept.get(), (std::vector<int>{1, 5, 3}));
}

// At namespace scope, so that each thread constructs its own on first use.
thread_local ThreadKept<std::string> kept_per_thread;

TEST(ThreadKept, EachThreadKeepsItsOwn) {
  kept_per_thread.get() = "main";
  std::string seen_by_other = "unset";
  std::thread other([&] {
    seen_by_other = kept_per_thread.get();
    kept_per_thread.get() = "other";
  });
  other.join();
  EXPECT_EQ(seen_by_other, "");
  EXPECT_EQ(kept_per_thread.get(), "main");
}

}  // namespace
}  // namespace halvern
