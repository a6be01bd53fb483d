// The run-handle store used from several threads at once: lookups, call
// checks and invalidations, re-narrowing, severing and registration running
// together. Meant to run under ThreadSanitizer (HALVERN_TSAN=ON) as well.
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "attenuation/call_scope_check.h"
#include "attenuation/run_handle_store.h"
#include "attenuation_test_support.h"

namespace halvern {
namespace {

using testing::at;
using testing::handle_id;
using testing::live_scope;
using testing::make_handle;
using Kind = RunHandleStatus::Kind;

constexpr std::uint64_t kBranches = 4;
constexpr std::uint64_t kBranchSize = 400;
constexpr std::uint64_t kRoot = 1;
constexpr std::uint64_t kLateIds = 1'000'000;

// Branch b is a chain hanging from the root: ids branch_first(b) .. + kBranchSize - 1.
std::uint64_t branch_first(std::uint64_t branch) { return 1000 * (branch + 1); }

TEST(RunHandleStoreConcurrency, OperationsFromManyThreadsStayConsistent) {
  RunHandleStore store;
  ASSERT_TRUE(store.register_handle(make_handle(kRoot, 0)));
  for (std::uint64_t b = 0; b < kBranches; ++b) {
    for (std::uint64_t i = 0; i < kBranchSize; ++i) {
      const std::uint64_t n = branch_first(b) + i;
      ASSERT_TRUE(store.register_handle(make_handle(n, i == 0 ? kRoot : n - 1)));
    }
  }
  store.set_ready(true);

  std::atomic<std::uint64_t> not_found{0};
  std::atomic<std::uint64_t> severed{0};
  std::vector<std::thread> threads;

  // The run-handle gate: look up, check the call, invalidate on violation.
  for (std::uint64_t b = 0; b < kBranches; ++b) {
    threads.emplace_back([&, b] {
      for (std::uint64_t i = 0; i < kBranchSize; ++i) {
        const Uuid id = handle_id(branch_first(b) + i);
        const RunHandleStatus status = store.get_run_handle(id);
        if (status.kind() == Kind::NotFound) ++not_found;
        if (const RunHandle* handle = status.handle()) {
          const bool breaks = validate_call_in_scope(handle->scope, at("2025-01-31T12:00:00Z"), R"(Action::"invoke")",
                                                     R"(Tool::"delete")", std::nullopt, std::nullopt)
                                  .has_value();
          if (breaks && i % 7 == 0) store.invalidate_run_handle(id, InvalidationReason::OutOfScopeToolCall);
        }
      }
    });
  }
  // The attenuate effect: narrow the root and re-narrow everything below it.
  threads.emplace_back([&] {
    for (int round = 0; round < 4; ++round) {
      const GrantedScope scope = live_scope(round % 2 == 0 ? std::vector<std::string>{"search"}
                                                           : std::vector<std::string>{"search", "fetch"});
      store.narrow_run_handle(handle_id(kRoot), scope);
      RunHandleIdSet visited{handle_id(kRoot)};
      (void)store.renarrow_descendants(handle_id(kRoot), scope, visited);
    }
  });
  // The sever effect on the first two branches.
  threads.emplace_back([&] {
    for (std::uint64_t b = 0; b < 2; ++b) {
      if (store.invalidate_subtree(handle_id(branch_first(b))).kind == SeverOutcome::Kind::Severed) ++severed;
    }
  });
  // Late spawns under the root, looked up as they land.
  threads.emplace_back([&] {
    for (std::uint64_t i = 0; i < 200; ++i) {
      ASSERT_TRUE(store.register_handle(make_handle(kLateIds + i, kRoot)));
      if (store.get_run_handle(handle_id(kLateIds + i)).kind() == Kind::NotFound) ++not_found;
      (void)store.collect_descendants(handle_id(kRoot));
    }
  });
  for (std::thread& thread : threads) thread.join();

  EXPECT_EQ(not_found.load(), 0u) << "a registered id never reads NotFound";
  EXPECT_EQ(severed.load(), 2u);
  for (std::uint64_t b = 0; b < 2; ++b) {
    for (std::uint64_t i = 0; i < kBranchSize; ++i) {
      EXPECT_EQ(store.run_handle_status(handle_id(branch_first(b) + i)).kind(), Kind::Invalidated);
    }
  }
  // Once the threads are done, one more walk leaves no live descendant wider than the root.
  RunHandleIdSet visited{handle_id(kRoot)};
  (void)store.renarrow_descendants(handle_id(kRoot), live_scope({"search"}), visited);
  std::uint64_t live = 0;
  store.for_each_live_handle([&](const RunHandle& handle) {
    ++live;
    if (handle.run_handle_id == handle_id(kRoot)) return;
    EXPECT_EQ(handle.scope.allowed_tools, std::vector<std::string>{"search"});
  });
  EXPECT_GT(live, 200u);
}

}  // namespace
}  // namespace halvern
