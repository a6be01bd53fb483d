// Cutting a child scope to its parent's, and the subset test.
#include "attenuation/scope_narrowing.h"

#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "attenuation_test_support.h"

namespace halvern {
namespace {

using testing::at;
using testing::matchers;

// Runs tables of child and parent scopes through narrow_to_parent and scope_is_subset. Rows are
// built by scope(), which fixes the deadline, parent id and depth, so two scopes differ just in
// their lists and bounds unless a test edits them afterwards. The scope expected from narrowing is
// also given to scope_is_subset with the same parent, which ties the two functions together. Empty
// lists differ in meaning: empty tools permit no tool, while empty resources or intents mean no
// restriction.
GrantedScope scope(std::vector<std::string> tools, std::vector<ResourceMatcher> resources,
                   std::vector<std::string> intents, std::uint32_t max_depth = 2, std::uint32_t budget = 60) {
  return GrantedScope{.allowed_tools = std::move(tools),
                      .allowed_resources = std::move(resources),
                      .allowed_intents = std::move(intents),
                      .max_depth = max_depth,
                      .time_budget_seconds = budget,
                      .deadline = at("2025-01-31T12:00:00Z"),
                      .parent_run_handle_id = "p",
                      .depth = 3};
}

// Whole scopes are compared, so a row also checks that the deadline, parent id and depth come
// through as expected, not just the lists.
struct NarrowCase {
  std::string name;
  GrantedScope child;
  GrantedScope parent;
  std::optional<GrantedScope> expected;  // nullopt: the child cannot keep a handle
};

TEST(NarrowToParent, CutsEachListAndNeverWidens) {
  // Differs from the child in every field that must not be copied. With child bounds 5 and 100
  // against 1 and 10 here, the result takes 1 and 10 but keeps the child's 2025 deadline, its
  // parent id "p" and its depth 3, even though this parent's deadline is earlier.
  GrantedScope parent_with_other_times = scope({"a"}, {}, {}, 1, 10);
  parent_with_other_times.deadline = at("2020-01-01T00:00:00Z");
  parent_with_other_times.parent_run_handle_id.reset();
  parent_with_other_times.depth = 0;
  // Tools are filtered, not set-intersected: child a, b, a, c under parent c, a gives a, a, c. For
  // resources and intents an empty side yields to the other, so an empty intersection of two
  // restricted lists must be nullopt; returning an empty list would read as unrestricted.
  const NarrowCase cases[] = {
      {"tools kept in the child's order with repeats", scope({"a", "b", "a", "c"}, {}, {}),
       scope({"c", "a"}, {}, {}), scope({"a", "a", "c"}, {}, {})},
      {"empty parent tools leave no tool", scope({"a"}, {}, {}), scope({}, {}, {}), scope({}, {}, {})},
      {"* is an ordinary tool here", scope({"x"}, {}, {}), scope({"*"}, {}, {}), scope({}, {}, {})},
      {"unrestricted parent resources keep the child's", scope({}, matchers({"r1"}), {}), scope({}, {}, {}),
       scope({}, matchers({"r1"}), {})},
      {"unrestricted child resources take the parent's", scope({}, {}, {}), scope({}, matchers({"r1"}), {}),
       scope({}, matchers({"r1"}), {})},
      {"resources intersect", scope({}, matchers({"r1", "r2"}), {}), scope({}, matchers({"r2", "r3"}), {}),
       scope({}, matchers({"r2"}), {})},
      {"disjoint resources cannot be narrowed", scope({}, matchers({"r1"}), {}), scope({}, matchers({"r2"}), {}),
       std::nullopt},
      {"unrestricted parent intents keep the child's", scope({}, {}, {"i"}), scope({}, {}, {}), scope({}, {}, {"i"})},
      {"unrestricted child intents take the parent's", scope({}, {}, {}), scope({}, {}, {"i"}), scope({}, {}, {"i"})},
      {"disjoint intents cannot be narrowed", scope({}, {}, {"i"}), scope({}, {}, {"j"}), std::nullopt},
      {"bounds take the smaller, times and position stay the child's", scope({"a"}, {}, {}, 5, 100),
       parent_with_other_times, scope({"a"}, {}, {}, 1, 10)},
  };
  for (const NarrowCase& c : cases) {
    EXPECT_EQ(narrow_to_parent(c.child, c.parent), c.expected) << c.name;
    // Rows expecting nullopt have no scope to test.
    if (c.expected) {
      EXPECT_TRUE(scope_is_subset(*c.expected, c.parent)) << c.name << ": narrowed within parent";
    }
  }
}

struct SubsetCase {
  std::string name;
  GrantedScope a;
  GrantedScope b;
  bool expected;
};

TEST(ScopeIsSubset, ComparesListsAndBoundsOnly) {
  // Ends five years after the scope it is compared with and still counts as a subset, so a caller
  // that cares about deadlines has to compare them itself.
  GrantedScope later = scope({"a"}, {}, {});
  later.deadline = at("2030-01-01T00:00:00Z");
  // Equal bounds pass, as the first row shows with 2 and 60 on both sides; one more level or one
  // more second fails.
  const SubsetCase cases[] = {
      {"equal scopes", scope({"a"}, matchers({"r"}), {"i"}), scope({"a"}, matchers({"r"}), {"i"}), true},
      {"order and repeats do not matter", scope({"b", "a", "a"}, {}, {}), scope({"a", "b"}, {}, {}), true},
      {"tool outside", scope({"a", "x"}, {}, {}), scope({"a"}, {}, {}), false},
      {"* is not a wildcard", scope({"search"}, {}, {}), scope({"*"}, {}, {}), false},
      {"empty tools admit only empty tools", scope({"a"}, {}, {}), scope({}, {}, {}), false},
      {"no tools within no tools", scope({}, {}, {}), scope({}, {}, {}), true},
      {"any resources within unrestricted", scope({}, matchers({"r"}), {}), scope({}, {}, {}), true},
      {"unrestricted resources not within restricted", scope({}, {}, {}), scope({}, matchers({"r"}), {}), false},
      {"resource outside", scope({}, matchers({"x"}), {}), scope({}, matchers({"r"}), {}), false},
      {"unrestricted intents not within restricted", scope({}, {}, {}), scope({}, {}, {"i"}), false},
      {"deeper max_depth", scope({}, {}, {}, 3), scope({}, {}, {}, 2), false},
      {"larger budget", scope({}, {}, {}, 2, 61), scope({}, {}, {}, 2, 60), false},
      {"deadline not compared", later, scope({"a"}, {}, {}), true},
  };
  for (const SubsetCase& c : cases) EXPECT_EQ(scope_is_subset(c.a, c.b), c.expected) << c.name;
}

}  // namespace
}  // namespace halvern
