// The run-end registry must not report success while dropping an end time.
// This test makes one allocation fail (through a replaced global operator
// new) while a new key is inserted, and checks that record reports the
// failure, still writes the other table, and succeeds when retried.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "storage/memory_run_end_store.h"

namespace {

// How many of the coming allocations fail (counted down to 0).
std::atomic<int> g_failing_allocations{0};

bool should_fail_allocation() {
  int remaining = g_failing_allocations.load();
  while (remaining > 0) {
    if (g_failing_allocations.compare_exchange_weak(remaining, remaining - 1)) return true;
  }
  return false;
}

}  // namespace

// The replacement pair allocates with malloc and releases with free; GCC
// cannot see that they belong together.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (should_fail_allocation()) throw std::bad_alloc();
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
#pragma GCC diagnostic pop

namespace halvern {
namespace {

const UtcTime kTen{1'714'557'600, 0};

TEST(RunEndStoreAllocationTest, RecordReportsAnEndItCouldNotStore) {
  MemoryRunEndStore store;
  g_failing_allocations = 1;  // the run key's new table entry
  AuthzResult<void> recorded = store.record({"r1", "p1", kTen});
  g_failing_allocations = 0;

  ASSERT_FALSE(recorded.has_value());
  EXPECT_EQ(recorded.error().kind(), AuthzErrorKind::Server);
  EXPECT_EQ(recorded.error().message(), "Server error: run-end record not stored: out of memory");
  EXPECT_FALSE(store.is_ended("r1"));
  EXPECT_EQ(store.earliest_end({{}, {"p1"}}).value(), kTen);  // the other table was still written

  ASSERT_TRUE(store.record({"r1", "p1", kTen}).has_value());  // a retry is safe
  EXPECT_TRUE(store.is_ended("r1"));
  EXPECT_EQ(store.earliest_end({{"r1"}, {"p1"}}).value(), kTen);
}

}  // namespace
}  // namespace halvern
