// Adding and removing policies: refusals leave every store as it was, and a
// load that the policy store refuses is rolled back.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "policy_test_support.h"
#include "storage/memory_policy_store.h"

namespace halvern {
namespace {

using policy_test::make_policy;
using Texts = std::vector<std::string>;

// The evaluator's observable state for one id and the whole set.
struct Snapshot {
  // Present for inactive policies too, since the record is kept whether or not the policy takes
  // part in decisions.
  std::optional<Policy> policy;
  // Empty for an unknown id and for an inactive policy, as the tests below expect.
  std::optional<PolicyAnalysis> analysis;
  // Ids of the active policies in loading order, so a refused load that disturbed a neighbour or
  // the order is noticed too.
  Texts set_ids;

  // Memberwise comparison lets one check cover the record, the analysis and the set together.
  friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// Pairs the evaluator with a separate policy store. Neither knows of the other; load() alone keeps
// them in step, and tests call one side directly to put them out of step.
class PolicyLoadingTest : public policy_test::EvaluatorFixture {
 protected:
  Snapshot snapshot(std::string_view id) const {
    return {evaluator->get_policy(id), evaluator->get_analysis(id), evaluator->policy_set_ids()};
  }

  // What the service does when it loads a policy: the evaluator first, then
  // the store, and the evaluator rolled back when the store refuses.
  AuthzResult<void> load(const Policy& policy) {
    // A refusal here returns before the store is called, so nothing has to be undone there.
    if (auto added = evaluator->add_policy(policy); !added) return added;
    auto created = store.create(policy);
    if (created) return {};
    (void)evaluator->remove_policy(policy.id);
    // The caller gets the store's reason; the outcome of the rollback is dropped.
    return std::unexpected(std::move(created.error()));
  }

  MemoryPolicyStore store;
};

// `name` becomes part of the test's name, so it has to be unique and free of blanks and
// punctuation. For the message a prefix is enough, because parser details may follow it.
struct RefusalCase {
  const char* name;
  std::string code;
  std::string message_start;
};

class PolicyRefusalTest : public PolicyLoadingTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(PolicyRefusalTest, NothingIsStored) {
  // A policy that is already loaded makes the set non-empty, so a refusal that cleared or
  // reordered it would show in the snapshot.
  add("other", "permit(principal, action, resource);");
  const Snapshot before = snapshot("p1");
  // An inactive policy is checked as strictly as an active one. Otherwise a bad text could be
  // stored now and fail only when it is switched on.
  for (const bool active : {true, false}) {
    SCOPED_TRACE(active ? "active" : "inactive");
    Policy policy = make_policy("p1", GetParam().code);
    policy.active = active;
    const auto added = evaluator->add_policy(policy);
    ASSERT_FALSE(added.has_value());
    EXPECT_EQ(added.error().kind(), AuthzErrorKind::PolicySyntax);
    EXPECT_TRUE(added.error().message().starts_with(GetParam().message_start)) << added.error().message();
    // Compared inside the loop, so the second attempt also starts from an untouched state.
    EXPECT_EQ(snapshot("p1"), before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Loading, PolicyRefusalTest,
    testing::Values(
        RefusalCase{"NotCedar", "permit(principal, action, resource", "Policy syntax error: Policy syntax error: "},
        RefusalCase{"TwoPolicies", "permit(principal, action, resource); permit(principal, action, resource);",
                    "Policy syntax error: Policy syntax error: "},
        RefusalCase{"Template", "permit(principal == ?principal, action, resource);",
                    "Policy syntax error: Policy syntax error: "},
        RefusalCase{"ZeroMaxItems", R"(@obligate_max_items("0") permit(principal, action, resource);)",
                    "Policy syntax error: policy p1 rejected: malformed @obligate_max_items(\"0\")"},
        RefusalCase{"ObligationOnForbid", R"(@obligate_x("1") forbid(principal, action, resource);)",
                    "Policy syntax error: policy p1 rejected: @obligate_* annotations are only valid on a permit"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

TEST_F(PolicyLoadingTest, DuplicateIdIsRefusedBeforeAnyStoreIsTouched) {
  ASSERT_TRUE(load(make_policy("p1", R"(@enforcement_effect("observe") forbid(principal, action, resource);)")));
  const Snapshot before = snapshot("p1");
  // Effect, annotation and permit or forbid all differ from the first text, so even a partial
  // overwrite changes the snapshot or the stored code.
  const auto again = load(make_policy("p1", R"(@obligate_redact("x") permit(principal, action, resource);)"));
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error().kind(), AuthzErrorKind::PolicySyntax);
  EXPECT_TRUE(again.error().message().starts_with("Policy syntax error: Failed to add policy to set: "))
      << again.error().message();
  EXPECT_NE(again.error().message().find("p1"), std::string::npos);
  EXPECT_EQ(snapshot("p1"), before);
  // Confirms that the snapshot compared above held the first policy's analysis, and not two equal
  // but empty ones.
  EXPECT_EQ(before.analysis->enforcement_effect, EnforcementEffect::Observe);
  // The store was not called: it still holds the first record.
  EXPECT_EQ(store.get("p1")->value().code, before.policy->code);
}

// An inactive policy is a record alone; switching it on or off is a remove
// and an add, each applied whole, and its id stays taken while it is loaded.
TEST_F(PolicyLoadingTest, InactivePolicyIsARecordAloneUntilLoadedActive) {
  const std::string code = R"(@enforcement_effect("observe") forbid(principal, action, resource);)";
  add("other", "permit(principal, action, resource);");
  Policy inactive = make_policy("p1", code);
  inactive.active = false;
  Policy active = make_policy("p1", code);

  ASSERT_TRUE(load(inactive).has_value());
  // The record is there, but there is no analysis and the id is missing from the Cedar set.
  EXPECT_EQ(snapshot("p1"), (Snapshot{inactive, std::nullopt, Texts{"other"}}));
  EXPECT_EQ(store.get("p1")->value(), inactive);  // listed by the store as loaded

  // Neither flag gets past a taken id: loading an active version over an inactive one does not
  // switch it on.
  for (const Policy& again : {active, inactive}) {
    const auto refused = evaluator->add_policy(again);
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(refused.error().message().starts_with("Policy syntax error: Failed to add policy to set: "))
        << refused.error().message();
    EXPECT_EQ(snapshot("p1"), (Snapshot{inactive, std::nullopt, Texts{"other"}}));
  }

  // Switched on.
  ASSERT_TRUE(evaluator->remove_policy("p1").has_value());
  // After the removal the id is free in every respect, which is what allows the next add to
  // succeed.
  EXPECT_EQ(snapshot("p1"), (Snapshot{std::nullopt, std::nullopt, Texts{"other"}}));
  ASSERT_TRUE(evaluator->add_policy(active).has_value());
  const Snapshot on = snapshot("p1");
  EXPECT_EQ(on.policy, active);
  ASSERT_TRUE(on.analysis.has_value());
  EXPECT_EQ(on.analysis->enforcement_effect, EnforcementEffect::Observe);
  // Switching on is a fresh load, so the policy takes its place behind those already in the set.
  EXPECT_EQ(on.set_ids, (Texts{"other", "p1"}));

  // And off again.
  ASSERT_TRUE(evaluator->remove_policy("p1").has_value());
  ASSERT_TRUE(evaluator->add_policy(inactive).has_value());
  // Equal to the snapshot after the first load, so nothing of the active spell stays behind, the
  // analysis least of all.
  EXPECT_EQ(snapshot("p1"), (Snapshot{inactive, std::nullopt, Texts{"other"}}));
}

TEST_F(PolicyLoadingTest, StoreRefusalOfAnInactivePolicyRollsItBack) {
  // Put into the store directly, so the evaluator accepts "c" and the refusal comes from the
  // second step of load().
  ASSERT_TRUE(store.create(make_policy("c", "permit(principal, action, resource);")).has_value());
  Policy inactive = make_policy("c", "forbid(principal, action, resource);");
  inactive.active = false;
  const auto refused = load(inactive);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), "Entity already exists: Policy 'c' already exists");
  // The evaluator was empty before, so a full rollback leaves it empty; the inactive record must
  // go as well, or the id would stay taken.
  EXPECT_EQ(snapshot("c"), (Snapshot{std::nullopt, std::nullopt, Texts{}}));
}

TEST_F(PolicyLoadingTest, StoreRefusalRollsTheEvaluatorBack) {
  ASSERT_TRUE(load(make_policy("a", "permit(principal, action, resource);")));
  ASSERT_TRUE(load(make_policy("b", "forbid(principal, action, resource);")));
  // The store already knows "c"; the evaluator does not.
  ASSERT_TRUE(store.create(make_policy("c", "permit(principal, action, resource);")).has_value());
  // Loaded after the store learned of "c", so the rollback has to leave policies on both sides of
  // the clash alone.
  ASSERT_TRUE(load(make_policy("d", "permit(principal, action, resource);")));

  const auto refused = load(make_policy("c", "permit(principal, action, resource);"));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), "Entity already exists: Policy 'c' already exists");
  // The failed load of "c" came last, and the remaining ids keep their places.
  EXPECT_EQ(snapshot("c"), (Snapshot{std::nullopt, std::nullopt, Texts{"a", "b", "d"}}));
  EXPECT_TRUE(evaluator->get_analysis("a").has_value());
  EXPECT_TRUE(evaluator->get_policy("d").has_value());
  // Removed from the permit-only set too.
  const auto permits = evaluator->permit_only_policy_set(R"(Agent::"x")", R"(Action::"read")", R"(Tool::"t")",
                                                         json::Value(json::Object()), json::Value());
  ASSERT_TRUE(permits.has_value());
  // "b" is a forbid and is not listed here. "c" would be a third entry if the rollback had missed
  // this set.
  EXPECT_EQ(*permits, (Texts{"a", "d"}));
}

TEST_F(PolicyLoadingTest, RemovingAnUnknownIdChangesNothing) {
  add("a", "permit(principal, action, resource);");
  const Snapshot before = snapshot("a");
  // Differs from the loaded id in case alone. Removing an id that is not there succeeds, so
  // success does not show that something was removed.
  ASSERT_TRUE(evaluator->remove_policy("A").has_value());
  ASSERT_TRUE(evaluator->remove_policy("").has_value());
  EXPECT_EQ(snapshot("a"), before);
}

TEST_F(PolicyLoadingTest, IdsAreByteExact) {
  add("p", "permit(principal, action, resource);");
  add("P", "permit(principal, action, resource);");
  add(" p", "permit(principal, action, resource);");
  // Case and a leading blank count, so these are three policies and not duplicates.
  EXPECT_EQ(evaluator->policy_set_ids(), (Texts{"p", "P", " p"}));
}

TEST_F(PolicyLoadingTest, IdenticalTextsUnderTwoIds) {
  add("one", "permit(principal, action, resource);");
  add("two", "permit(principal, action, resource);");
  EXPECT_EQ(evaluator->policy_set_ids(), (Texts{"one", "two"}));
  // The analysis carries the id it was loaded under, so equal texts must not end up sharing the
  // first one's analysis.
  EXPECT_EQ(evaluator->get_analysis("two")->policy_id, "two");
}

TEST_F(PolicyLoadingTest, StoredRecordIsACopyOfTheGivenOne) {
  Policy policy = make_policy("p", "permit(principal, action, resource);");
  policy.active = false;
  policy.description = "d";
  policy.metadata = json::Value(json::Object());
  add("q", "permit(principal, action, resource);");
  ASSERT_TRUE(evaluator->add_policy(policy).has_value());
  // Equality covers the optional fields set above, so a field dropped while storing would be
  // caught.
  EXPECT_EQ(evaluator->get_policy("p"), policy);
  EXPECT_EQ(evaluator->get_policy("missing"), std::nullopt);
}

// Loads rolled back and loaded again, in any order, leave the evaluator
// selecting and deciding as one that loaded the same policies once each:
// the pre-filter's index and what the set reads of the context are kept in
// step with every change, not rebuilt.
TEST(PolicyLoadingOrderTest, RollbacksInAnyOrderDecideAsAFreshLoad) {
  // A constant seed makes a failing run repeatable with the same standard library.
  std::mt19937 random(20261214);
  // A permit errors on an attribute the context lacks; a forbid mostly
  // asks first, and holds seldom, so that some requests are allowed.
  const auto condition = [&](bool guarded) {
    // Names run from a0 to a29, the same range the contexts below are filled from.
    const std::string attribute = "a" + std::to_string(random() % 30);
    // Guarded, this gives for example "context has a7 && context.a7 == 2", which is false without
    // a7. Unguarded, the `has` part is missing and the same context makes it an error.
    return (guarded ? "context has " + attribute + " && " : "") + "context." + attribute +
           " == " + std::to_string(random() % 3);
  };
  std::vector<Policy> policies;
  for (int i = 0; i < 300; ++i) {
    // About one policy in ten is a forbid, some 30 of the 300.
    const bool forbid = random() % 10 == 0;
    // A permit gets two unguarded conditions. A forbid gets three, the first left unguarded one
    // time in four, so some forbids error as well. With three values per attribute, three
    // conditions on different attributes hold together about once in 27.
    const std::string code = std::string(forbid ? "forbid" : "permit") + "(principal, action, resource) when { " +
                             condition(forbid && random() % 4 != 0) + " && " + condition(forbid) +
                             (forbid ? " && " + condition(true) : "") + " };";
    policies.push_back(make_policy("p" + std::to_string(i), code));
  }
  auto changed = PolicyEvaluator::create().value();
  std::deque<const Policy*> pending;
  // The pointers stay valid because `policies` is complete by now and does not grow again.
  for (const Policy& policy : policies) pending.push_back(&policy);
  std::ranges::shuffle(pending, random);
  while (!pending.empty()) {
    const Policy& policy = *pending.front();
    pending.pop_front();
    ASSERT_TRUE(changed->add_policy(policy).has_value()) << policy.id;
    // Three loads in four stay. The others are taken out again and join the back of the queue, so
    // one policy may go through this several times before it remains.
    if (random() % 4 != 0) continue;
    // The store refused it: rolled back, and loaded again later.
    ASSERT_TRUE(changed->remove_policy(policy.id).has_value());
    pending.push_back(&policy);
  }
  auto fresh = PolicyEvaluator::create().value();
  const Texts order = changed->policy_set_ids();  // Cedar reports its reasons in this order
  ASSERT_EQ(order.size(), policies.size());
  for (const std::string& id : order) {
    // Found by id so that the second evaluator loads in the first one's final order; otherwise
    // lists in insertion order would differ for no fault of the rollbacks.
    const auto it = std::ranges::find(policies, id, &Policy::id);
    ASSERT_TRUE(fresh->add_policy(*it).has_value()) << id;
  }

  for (int request = 0; request < 40; ++request) {
    json::Object members;
    for (int a = 0; a < 30; ++a) {
      // Even requests have all 30 attributes and cause no missing-attribute errors. Odd ones lose
      // about a third, which brings erroring permits and forbids into the comparison.
      if (request % 2 != 0 && random() % 3 == 0) continue;  // every other context lacks some
      // The values 0 to 2 are those the conditions compare with, so an attribute that is present
      // matches about one time in three.
      members.set("a" + std::to_string(a), json::Value(static_cast<std::int64_t>(random() % 3)));
    }
    const json::Value context(std::move(members));
    const json::Value attributes(json::Object{});
    // The pre-filter is compared by itself first, so a stale index is told apart from a difference
    // in Cedar's set or in the context it is given.
    EXPECT_EQ(changed->select_applicable_policies("alice", "read", "doc", context),
              fresh->select_applicable_policies("alice", "read", "doc", context));
    auto from_changed = changed->evaluate(R"(User::"alice")", R"(Action::"read")", R"(Resource::"doc")", context,
                                          attributes);
    auto from_fresh = fresh->evaluate(R"(User::"alice")", R"(Action::"read")", R"(Resource::"doc")", context,
                                      attributes);
    ASSERT_TRUE(from_changed.has_value() && from_fresh.has_value());
    EXPECT_EQ(from_changed->decision, from_fresh->decision) << "request " << request;
    EXPECT_EQ(from_changed->policies_evaluated, from_fresh->policies_evaluated) << "request " << request;
    EXPECT_EQ(from_changed->erroring_forbids, from_fresh->erroring_forbids) << "request " << request;
    // Flags are taken in result order. Together with the equal id lists checked above, equal flags
    // mean that the same policies are applicable.
    const auto applicable = [](const PolicyEvaluation& evaluation) {
      std::vector<bool> flags;
      for (const PolicyResult& result : evaluation.policy_results) flags.push_back(result.applicable);
      return flags;
    };
    EXPECT_EQ(applicable(*from_changed), applicable(*from_fresh)) << "request " << request;
  }
}

}  // namespace
}  // namespace halvern
