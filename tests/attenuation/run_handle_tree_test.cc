// Run-handle store: subtree severing, narrowing and re-narrowing of
// descendants, including the cases where cutting a list would widen it.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "attenuation/run_handle_store.h"
#include "attenuation_test_support.h"

namespace halvern {
namespace {

using testing::at;
using testing::handle_id;
using testing::live_scope;
using testing::make_handle;
using testing::matchers;
using Kind = RunHandleStatus::Kind;

// Checks what severing or narrowing one handle does to the handles below it. Tests build trees
// from small numbers, act on an ancestor, then read back the statuses, reasons and scopes of its
// descendants. Both walks continue through handles that are already invalidated, and a sever
// leaves an earlier invalidation in place. Re-narrowing also needs a visited set, which the caller
// seeds with the starting handle. The chain length here is large enough that a walk recursing once
// per level would risk exhausting the stack.
constexpr std::uint64_t kDeepChain = 100'000;

class RunHandleTreeTest : public ::testing::Test {
 protected:
  ManualClock clock_{at("2025-01-31T12:00:00Z")};
  RunHandleStore store_{clock_};

  // The parent need not be registered, as with handle 9 under 8, but it must not be invalidated.
  // Trees are therefore built before anything in them is severed.
  void add(std::uint64_t n, std::uint64_t parent, GrantedScope scope = live_scope()) {
    ASSERT_TRUE(store_.register_handle(make_handle(n, parent, std::move(scope))));
  }
  // Handles 1..length, each the child of the one before; handle 1's parent is 0.
  void add_chain(std::uint64_t length, const GrantedScope& scope = live_scope()) {
    for (std::uint64_t n = 1; n <= length; ++n) add(n, n - 1, scope);
  }
  // Gives nullopt for a live or unknown handle too, so a comparison with an expected reason fails
  // cleanly instead of dereferencing null.
  std::optional<InvalidationReason> reason(std::uint64_t n) const {
    const RunHandleStatus status = store_.run_handle_status(handle_id(n));
    if (status.invalidation() == nullptr) return std::nullopt;
    return status.invalidation()->reason;
  }
  // Handle n must be live, because the pointer from handle() is dereferenced unchecked. The scope
  // is returned by value, so it outlives the temporary status.
  GrantedScope scope_of(std::uint64_t n) const { return store_.run_handle_status(handle_id(n)).handle()->scope; }
  // Applies the scope as a ceiling to what lies below the parent and returns how many handles were
  // affected. The parent's own stored scope is not touched, so a test that wants it narrowed has
  // to do that separately.
  std::uint64_t renarrow(std::uint64_t parent, const GrantedScope& scope) {
    RunHandleIdSet visited{handle_id(parent)};
    return store_.renarrow_descendants(handle_id(parent), scope, visited);
  }
};

// --- Severing -------------------------------------------------------------------

TEST_F(RunHandleTreeTest, SeverInvalidatesDescendantsThenRootAndRecordsIt) {
  add(1, 0);
  add(2, 1);
  add(3, 1);
  add(4, 2);
  add(9, 8);  // elsewhere in the forest
  // Compared in order: both children come before grandchild 4, where a depth-first walk could give
  // 2, 4, 3.
  EXPECT_EQ(store_.collect_descendants(handle_id(1)),
            (std::vector<Uuid>{handle_id(2), handle_id(3), handle_id(4)}));

  // The count covers descendants only, so four handles end but 3 is reported. The last value is
  // false because this is the first sever, not a replay.
  EXPECT_EQ(store_.invalidate_subtree(handle_id(1)), (SeverOutcome{SeverOutcome::Kind::Severed, 3, false}));
  for (std::uint64_t n : {2, 3, 4}) EXPECT_EQ(reason(n), InvalidationReason::ParentHandleInvalidated) << n;
  EXPECT_EQ(reason(1), InvalidationReason::SeverSubtree);
  EXPECT_EQ(store_.run_handle_status(handle_id(9)).kind(), Kind::Live);
  EXPECT_EQ(store_.sever_record(handle_id(1)),
            (SeverRecord{{handle_id(2), handle_id(3), handle_id(4)}, true}));
}

TEST_F(RunHandleTreeTest, SeveringAgainReplaysWithoutChange) {
  add(1, 0);
  add(2, 1);
  ASSERT_EQ(store_.invalidate_subtree(handle_id(1)).kind, SeverOutcome::Kind::Severed);
  const RunHandleStatus before = store_.run_handle_status(handle_id(2));
  // Moves time on by a second, so a replay that rewrote the invalidations would leave a different
  // timestamp on handle 2.
  clock_.advance_nanos(1'000'000'000);

  EXPECT_EQ(store_.invalidate_subtree(handle_id(1)), (SeverOutcome{SeverOutcome::Kind::Severed, 1, true}));
  EXPECT_EQ(*store_.run_handle_status(handle_id(2)).invalidation(), *before.invalidation());
  EXPECT_EQ(store_.register_handle(make_handle(5, 1)), std::unexpected(RegistrationError::ParentInvalidated))
      << "nothing is spawned under a severed root";
}

// Regression: the walk went through live handles only, so a sever left alive
// every run below a descendant the run-handle gate had invalidated earlier.
TEST_F(RunHandleTreeTest, SeverReachesRunsBelowAnInvalidatedDescendant) {
  add(1, 0);
  add(2, 1);
  add(3, 2);
  add(4, 3);
  store_.invalidate_run_handle(handle_id(2), InvalidationReason::OutOfScopeToolCall);
  // Only 3 and 4 are counted. Handle 2 is walked through but was already invalidated, so it keeps
  // its own reason.
  EXPECT_EQ(store_.invalidate_subtree(handle_id(1)), (SeverOutcome{SeverOutcome::Kind::Severed, 2, false}));
  EXPECT_EQ(reason(2), InvalidationReason::OutOfScopeToolCall);
  EXPECT_EQ(reason(3), InvalidationReason::ParentHandleInvalidated);
  EXPECT_EQ(reason(4), InvalidationReason::ParentHandleInvalidated);
}

TEST_F(RunHandleTreeTest, SeverOfAnInvalidatedRootReachesItsLiveChildren) {
  add(1, 0);
  add(2, 1);
  store_.invalidate_run_handle(handle_id(1), InvalidationReason::OutOfScopeToolCall);
  // The root was invalidated but never severed, so this counts as a first sever and not as a
  // replay. The 1 is handle 2.
  EXPECT_EQ(store_.invalidate_subtree(handle_id(1)), (SeverOutcome{SeverOutcome::Kind::Severed, 1, false}));
  EXPECT_EQ(reason(1), InvalidationReason::OutOfScopeToolCall);
  EXPECT_EQ(reason(2), InvalidationReason::ParentHandleInvalidated);
}

TEST_F(RunHandleTreeTest, SeverOfAnUnknownRootChangesNothing) {
  EXPECT_EQ(store_.invalidate_subtree(handle_id(1)), (SeverOutcome{SeverOutcome::Kind::RootNotFound, 0, false}));
  EXPECT_FALSE(store_.sever_record(handle_id(1)).has_value());
  // Unlike invalidate_run_handle, which marks even an unregistered id as invalidated, a sever
  // leaves an unknown id unknown.
  EXPECT_EQ(store_.run_handle_status(handle_id(1)).kind(), Kind::NotFound);
}

TEST_F(RunHandleTreeTest, SeverEndsWhenParentLinksLoopBackThroughTheRoot) {
  // The links run 1 to 2 to 3 and back to 1. Unless the root counts as already seen, the walk
  // would not end, or would list the root among its own descendants with the wrong reason.
  add(1, 3);  // the root names its own grandchild as parent
  add(2, 1);
  add(3, 2);
  EXPECT_EQ(store_.invalidate_subtree(handle_id(1)), (SeverOutcome{SeverOutcome::Kind::Severed, 2, false}));
  EXPECT_EQ(store_.sever_record(handle_id(1))->descendants, (std::vector<Uuid>{handle_id(2), handle_id(3)}));
  EXPECT_EQ(reason(1), InvalidationReason::SeverSubtree);
}

TEST_F(RunHandleTreeTest, SeversADeepChainWithoutRecursion) {
  // One handle more than the constant, so that exactly kDeepChain descendants lie below handle 1.
  add_chain(kDeepChain + 1);
  EXPECT_EQ(store_.invalidate_subtree(handle_id(1)), (SeverOutcome{SeverOutcome::Kind::Severed, kDeepChain, false}));
  EXPECT_EQ(reason(kDeepChain + 1), InvalidationReason::ParentHandleInvalidated);
  EXPECT_EQ(reason(1), InvalidationReason::SeverSubtree);
}

// --- Sweeps of several roots ------------------------------------------------------

// A sweep severs as one invalidate_subtree per root would, in the same order,
// wherever the roots lie in the tree (below one another, in another tree,
// unknown); it only walks less.
TEST(RunHandleSweepTest, SeversAsOneSeverPerRootWould) {
  // Pairs of handle and parent: 1 has children 2 and 4, 3 and then 6 hang below 2, and 5 hangs
  // below 4. Handle 7 stands apart under the unregistered 9.
  const std::vector<std::pair<std::uint64_t, std::uint64_t>> tree = {{1, 0}, {2, 1}, {3, 2}, {4, 1},
                                                                     {5, 4}, {6, 3}, {7, 9}};
  // Must start sorted, since next_permutation stops after the last ordering; from here it covers
  // all 120. Order matters: severing 3 before 1 gives it SeverSubtree, while severing 1 first
  // leaves it ParentHandleInvalidated.
  std::vector<std::uint64_t> roots = {1, 3, 4, 7, 42};
  do {
    // Shared by both stores and never advanced, so their invalidation times can be compared for
    // equality.
    ManualClock clock{at("2025-01-31T12:00:00Z")};
    RunHandleStore one_by_one{clock};
    RunHandleStore swept{clock};
    for (const auto& [n, parent] : tree) {
      ASSERT_TRUE(one_by_one.register_handle(make_handle(n, parent)));
      ASSERT_TRUE(swept.register_handle(make_handle(n, parent)));
    }
    std::vector<Uuid> ids;
    std::uint64_t severed = 0;
    for (std::uint64_t n : roots) {
      ids.push_back(handle_id(n));
      if (one_by_one.invalidate_subtree(handle_id(n)).kind == SeverOutcome::Kind::Severed) ++severed;
    }
    // The result counts roots severed, not handles. It is 4 here, because the unknown 42 does not
    // count.
    EXPECT_EQ(swept.invalidate_subtrees(ids), severed);
    // Runs to 42 to include the unknown root, and covers unregistered ids on the way, which must
    // stay unknown in both stores.
    for (std::uint64_t n = 1; n <= 42; ++n) {
      const RunHandleStatus expected = one_by_one.run_handle_status(handle_id(n));
      const RunHandleStatus got = swept.run_handle_status(handle_id(n));
      // Fatal on a mismatch, because the dereference of got.invalidation() below relies on both
      // kinds being equal.
      ASSERT_EQ(got.kind(), expected.kind()) << n;
      if (expected.invalidation() != nullptr) {
        EXPECT_EQ(*got.invalidation(), *expected.invalidation()) << n;
      }
      EXPECT_EQ(swept.sever_record(handle_id(n)), one_by_one.sever_record(handle_id(n))) << n;
    }
  } while (std::next_permutation(roots.begin(), roots.end()));
}

// Every handle of a deep chain is a root of the sweep: each is walked once,
// not once per root above it.
TEST_F(RunHandleTreeTest, SweepsADeepChainOfRootsOnce) {
  add_chain(kDeepChain);
  std::vector<Uuid> roots;
  for (std::uint64_t n = 1; n <= kDeepChain; ++n) roots.push_back(handle_id(n));
  // A separate walk for each root would visit 100,000 * 99,999 / 2 = 4,999,950,000 descendants in
  // total, so the sweep has to reuse work between nested roots.
  EXPECT_EQ(store_.invalidate_subtrees(roots), kDeepChain);
  EXPECT_EQ(store_.sever_record(handle_id(1))->descendants.size(), kDeepChain - 1);
  EXPECT_EQ(store_.sever_record(handle_id(kDeepChain)), (SeverRecord{{}, true}));
  EXPECT_EQ(reason(1), InvalidationReason::SeverSubtree);
  // Handle 1 comes first in the list, so handle 2 falls as its descendant before its own turn as a
  // root and keeps that reason.
  EXPECT_EQ(reason(2), InvalidationReason::ParentHandleInvalidated);
}

// --- Re-narrowing ---------------------------------------------------------------

TEST_F(RunHandleTreeTest, EmptyParentToolsEmptyEveryDescendantThatHadAny) {
  add(1, 0);
  add(2, 1);
  add(3, 2, live_scope({}));  // already without tools: not counted
  add(4, 3);
  // Handles 2 and 4 lose their tools and are counted. Handle 3 changes nothing, yet the walk must
  // pass through it to reach 4.
  EXPECT_EQ(renarrow(1, live_scope({})), 2u);
  for (std::uint64_t n : {2, 3, 4}) EXPECT_TRUE(scope_of(n).allowed_tools.empty()) << n;
  EXPECT_TRUE(store_.run_handle_map_contains(handle_id(2)));
  EXPECT_FALSE(store_.run_handle_map_contains(handle_id(3)));
}

TEST_F(RunHandleTreeTest, ContainedChildIsNotCountedButItsChildrenAreWalked) {
  add(1, 0);
  add(2, 1, live_scope({"search"}));
  add(3, 2, live_scope({"search", "fetch"}));
  EXPECT_EQ(renarrow(1, live_scope({"search", "fetch"})), 1u);
  EXPECT_FALSE(store_.run_handle_map_contains(handle_id(2)));
  // Handle 3 already fits within the scope passed for handle 1. It shrinks because the ceiling for
  // it is the scope of its own parent, handle 2.
  EXPECT_EQ(scope_of(3).allowed_tools, std::vector<std::string>{"search"});
}

// Regression: re-narrowing skipped the subtree of a child that was no longer
// live, leaving its live children wider than the narrowed ancestor.
TEST_F(RunHandleTreeTest, RenarrowingReachesRunsBelowAnInvalidatedChild) {
  add(1, 0);
  add(2, 1);
  add(3, 2);
  store_.invalidate_run_handle(handle_id(2), InvalidationReason::OutOfScopeToolCall);
  EXPECT_EQ(renarrow(1, live_scope({"fetch"})), 1u);
  EXPECT_EQ(scope_of(3).allowed_tools, std::vector<std::string>{"fetch"});
}

TEST_F(RunHandleTreeTest, SelfParentedHandleIsNotItsOwnChild) {
  add(1, 1);
  EXPECT_TRUE(store_.child_handle_ids(handle_id(1), {}).empty());
  // An empty tool list would strip handle 1 if it were taken for its own child, so the zero count
  // and unchanged scope show it was left alone.
  EXPECT_EQ(renarrow(1, live_scope({})), 0u);
  EXPECT_EQ(scope_of(1), live_scope());
}

TEST_F(RunHandleTreeTest, VisitedHandlesAreSkipped) {
  add(1, 0);
  add(2, 1);
  add(3, 1);
  // Seeding handle 2 makes the walk pass it by, so only handle 3 is narrowed and counted.
  RunHandleIdSet visited{handle_id(1), handle_id(2)};
  EXPECT_EQ(store_.renarrow_descendants(handle_id(1), live_scope({}), visited), 1u);
  EXPECT_EQ(scope_of(2), live_scope());
  // The walk adds the handles it reaches to the caller's set.
  EXPECT_TRUE(visited.contains(handle_id(3)));
}

// Tools come from live_scope() on both sides of a comparison, so only resources and intents can
// cause a change.
GrantedScope restricted(std::vector<ResourceMatcher> resources, std::vector<std::string> intents = {}) {
  GrantedScope scope = live_scope();
  scope.allowed_resources = std::move(resources);
  scope.allowed_intents = std::move(intents);
  return scope;
}

struct WideningCase {
  std::string name;
  GrantedScope child;
  GrantedScope parent;
  std::optional<GrantedScope> narrowed;  // nullopt: the child (and its child) lose their handles
  std::uint64_t affected;
};

// An empty resource or intent list reads as "no restriction" at call time, so
// re-narrowing must never produce one from a restricted list.
TEST_F(RunHandleTreeTest, RenarrowingNeverWidensAChild) {
  // Where both lists hold entries, the child keeps the common ones. For r1 against r2 that leaves
  // an empty list, which would read as unrestricted, so the handle is invalidated instead. Where
  // one side is empty, the other side's list applies: a child with none takes r from its parent,
  // and its own child does the same, giving 2 affected.
  const WideningCase cases[] = {
      {"unrestricted parent keeps the child's resources", restricted(matchers({"r"})), restricted({}),
       restricted(matchers({"r"})), 0},
      {"unrestricted child takes the parent's resources", restricted({}), restricted(matchers({"r"})),
       restricted(matchers({"r"})), 2},
      {"unrestricted child takes the parent's intents", restricted({}, {}), restricted({}, {"i"}),
       restricted({}, {"i"}), 2},
      {"disjoint resources invalidate the child and below", restricted(matchers({"r1"})),
       restricted(matchers({"r2"})), std::nullopt, 2},
      {"disjoint intents invalidate the child and below", restricted({}, {"i"}), restricted({}, {"j"}), std::nullopt,
       2},
  };
  for (const WideningCase& c : cases) {
    RunHandleStore store(clock_);
    // Registered with the same scope that is later passed as the ceiling, so the stored parent and
    // the argument agree.
    ASSERT_TRUE(store.register_handle(make_handle(1, 0, c.parent)));
    ASSERT_TRUE(store.register_handle(make_handle(2, 1, c.child)));
    ASSERT_TRUE(store.register_handle(make_handle(3, 2, c.child)));
    RunHandleIdSet visited{handle_id(1)};
    EXPECT_EQ(store.renarrow_descendants(handle_id(1), c.parent, visited), c.affected) << c.name;
    for (std::uint64_t n : {2, 3}) {
      const RunHandleStatus status = store.run_handle_status(handle_id(n));
      if (c.narrowed) {
        ASSERT_NE(status.handle(), nullptr) << c.name;
        EXPECT_EQ(status.handle()->scope, *c.narrowed) << c.name << " handle " << n;
      } else {
        ASSERT_NE(status.invalidation(), nullptr) << c.name;
        EXPECT_EQ(status.invalidation()->reason, InvalidationReason::ParentHandleInvalidated) << c.name;
      }
    }
  }
}

TEST_F(RunHandleTreeTest, RenarrowsADeepChainWithoutRecursion) {
  add_chain(kDeepChain + 1);
  EXPECT_EQ(renarrow(1, live_scope({"fetch"})), kDeepChain);
  EXPECT_EQ(scope_of(kDeepChain + 1).allowed_tools, std::vector<std::string>{"fetch"});
}

TEST_F(RunHandleTreeTest, CuttingADeepChainToNothingInvalidatesIt) {
  add_chain(kDeepChain + 1, restricted(matchers({"r"})));
  // The intersection of r and other is empty, so handle 2 ends and everything below it goes too.
  // The starting handle is not part of the walk and stays live.
  EXPECT_EQ(renarrow(1, restricted(matchers({"other"}))), kDeepChain);
  EXPECT_EQ(reason(2), InvalidationReason::ParentHandleInvalidated);
  EXPECT_EQ(reason(kDeepChain + 1), InvalidationReason::ParentHandleInvalidated);
  EXPECT_EQ(store_.run_handle_status(handle_id(1)).kind(), Kind::Live);
}

}  // namespace
}  // namespace halvern
