// PolicyStore behaviour, written against the interface; the in-memory store
// is the one implementation instantiated here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/memory_policy_store.h"
#include "store_test_support.h"

namespace halvern::store_test {
namespace {

using PolicyStoreTest = StoreTest<PolicyStore>;

// Both times are fixed and lie before the clock's noon, so a store that stamped its own would fail
// the equality checks.
Policy make_policy(std::string id, std::string name = "policy", bool active = true) {
  return Policy{
      .id = std::move(id),
      .name = std::move(name),
      .code = "permit(principal, action, resource);",
      .description = "a test policy",
      .active = active,
      .created_at = at(9),
      .updated_at = at(10),
      .metadata = json::Value("meta"),
  };
}

TEST_P(PolicyStoreTest, EmptyStoreFindsNothing) {
  EXPECT_EQ(ok(store_->get("p1")), std::nullopt);
  EXPECT_TRUE(ok(store_->list()).empty());
  EXPECT_TRUE(ok(store_->list_all()).empty());
  EXPECT_EQ(ok(store_->count()), 0u);
  EXPECT_FALSE(ok(store_->exists("p1")));
  EXPECT_FALSE(ok(store_->remove("p1")));
}

// Policies returned by create, get and list are changed in turn, and none of these changes may
// reach the stored one.
TEST_P(PolicyStoreTest, CreateKeepsAnIndependentCopy) {
  Policy given = make_policy("p1");
  Policy returned = ok(store_->create(given));
  EXPECT_EQ(returned, given);

  returned.code = "forbid(principal, action, resource);";
  std::optional<Policy> read = ok(store_->get("p1"));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, given);

  read->name = "changed";
  // list returns a temporary, so this rename must vanish with it.
  ok(store_->list()).front().name = "changed too";
  EXPECT_EQ(ok(store_->get("p1")), given);
}

// Creating a taken id and updating an unknown one are both refused, with no overwrite and no
// insertion.
TEST_P(PolicyStoreTest, RefusalsLeaveTheStoreUnchanged) {
  const Policy original = make_policy("p1", "first");
  ok(store_->create(original));

  Policy duplicate = make_policy("p1", "second");
  // With another name and another creation time, the duplicate would be noticed even if only part
  // of it were stored.
  duplicate.created_at = at(11);
  expect_refusal(store_->create(duplicate), AuthzErrorKind::EntityAlreadyExists,
                 "Entity already exists: Policy 'p1' already exists");
  // A missing policy has an error kind of its own, PolicyNotFound, where GoalStore answers
  // EntityNotFound.
  expect_refusal(store_->update(make_policy("p2")), AuthzErrorKind::PolicyNotFound, "Policy not found: p2");

  EXPECT_EQ(ok(store_->get("p1")), original);
  EXPECT_EQ(ok(store_->get("p2")), std::nullopt);
  EXPECT_EQ(ok(store_->count()), 1u);
}

// update neither preserves created_at nor stamps updated_at; a caller who wants to keep the
// creation time has to pass it in again.
TEST_P(PolicyStoreTest, UpdateReplacesEveryFieldCreationTimeIncluded) {
  ok(store_->create(make_policy("p1")));
  Policy replacement = make_policy("p1", "renamed", false);
  replacement.created_at = at(1);
  // An absent description has to replace the stored text; it does not mean "leave unchanged".
  replacement.description.reset();
  replacement.metadata = json::Value("note");

  EXPECT_EQ(ok(store_->update(replacement)), replacement);
  EXPECT_EQ(ok(store_->get("p1")), replacement);
  // Exactly one policy is listed, so the update replaced the old one and did not add a second.
  EXPECT_EQ(ok(store_->list()), std::vector<Policy>{replacement});
}

// Names need not be unique, unlike ids, so the lookup returns a list.
TEST_P(PolicyStoreTest, ListByNameComparesExactly) {
  for (const auto& [id, name] : std::vector<std::pair<std::string, std::string>>{
           {"a", "alpha"}, {"b", "alpha"}, {"c", "Alpha"}, {"d", "alpha "}, {"e", "beta"}}) {
    ok(store_->create(make_policy(id, name)));
  }
  struct Case {
    std::string name;
    std::vector<std::string> expected_ids;
  };
  // Expected ids are in sorted order to match sorted_ids, which leaves the store free in the order
  // it returns them.
  const std::vector<Case> cases = {
      {"alpha", {"a", "b"}},  // shared names return every holder
      {"Alpha", {"c"}},       // letter case counts
      {"ALPHA", {}},
      {"alpha ", {"d"}},      // a trailing blank counts
      {"gamma", {}},          // no holder: empty, not an error
      {"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sorted_ids(ok(store_->list_by_name(c.name))), c.expected_ids) << "name '" << c.name << "'";
  }
}

// The active flag is plain data to this store: list, list_all, list_by_name and count all include
// inactive policies. Callers who want only active ones must filter for themselves.
TEST_P(PolicyStoreTest, InactivePoliciesAreListedAndCounted) {
  ok(store_->create(make_policy("on", "shared", true)));
  ok(store_->create(make_policy("off", "shared", false)));

  EXPECT_FALSE(ok(store_->get("off"))->active);
  EXPECT_EQ(sorted_ids(ok(store_->list())), (std::vector<std::string>{"off", "on"}));
  EXPECT_EQ(sorted_ids(ok(store_->list_all())), (std::vector<std::string>{"off", "on"}));
  EXPECT_EQ(sorted_ids(ok(store_->list_by_name("shared"))), (std::vector<std::string>{"off", "on"}));
  EXPECT_EQ(ok(store_->count()), 2u);
}

// true means that this call removed the policy, so a second removal gives false. The other policy
// must be left alone.
TEST_P(PolicyStoreTest, RemoveReportsWhetherThePolicyWasThere) {
  ok(store_->create(make_policy("p1")));
  ok(store_->create(make_policy("p2")));

  EXPECT_TRUE(ok(store_->remove("p1")));
  EXPECT_FALSE(ok(store_->remove("p1")));
  EXPECT_FALSE(ok(store_->exists("p1")));
  EXPECT_TRUE(ok(store_->exists("p2")));
  EXPECT_EQ(ok(store_->count()), 1u);
}

// Trimming blanks would merge three of these five ids into "p1", and folding case would merge "P1"
// as well; either way a create would collide or the count would fall short. The empty id is
// accepted too.
TEST_P(PolicyStoreTest, IdsDifferingInCaseOrBlanksAreDistinct) {
  const std::vector<std::string> ids = {"p1", "P1", " p1", "p1 ", ""};
  for (const std::string& id : ids) ok(store_->create(make_policy(id)));

  EXPECT_EQ(ok(store_->count()), ids.size());
  // Reading back each id shows that every key leads to its own policy, which the count alone would
  // not prove.
  for (const std::string& id : ids) EXPECT_EQ(ok(store_->get(id))->id, id);
}

// A second PolicyStore implementation would be held to the same tests by adding its factory to
// Values.
INSTANTIATE_TEST_SUITE_P(Implementations, PolicyStoreTest,
                         testing::Values(memory_factory<PolicyStore, MemoryPolicyStore>()),
                         factory_name<PolicyStore>);

}  // namespace
}  // namespace halvern::store_test
