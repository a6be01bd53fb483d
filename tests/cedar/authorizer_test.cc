// The authorizer's combination of policy results, and the policy set that
// feeds it: insertion order, duplicate ids, removal, and the scope index
// (which must select exactly the policies a full scan would).
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "cedar/authorizer.h"
#include "cedar/entities.h"
#include "cedar/policy_set.h"
#include "cedar/request.h"
#include "platform/keyed_hash_testing.h"
#include "platform/short_text.h"

namespace halvern::cedar {
namespace {

// The result is dereferenced unchecked, so this is for well-formed type names that the test itself
// supplies.
EntityUid uid(std::string_view type, std::string_view id) { return *EntityUid::make(type, id); }

// Alice belongs to staff and read belongs to all, which is what the "in" scopes below rely on.
// Doc::"d" has no entry here, yet requests may still name it.
constexpr std::string_view kEntities = R"([
  {"uid": {"type": "User", "id": "alice"}, "attrs": {"level": 5}, "parents": [{"type": "Group", "id": "staff"}]},
  {"uid": {"type": "Group", "id": "staff"}, "attrs": {}, "parents": []},
  {"uid": {"type": "Action", "id": "read"}, "attrs": {}, "parents": [{"type": "Action", "id": "all"}]}
])";

// Policies in the text carry no ids and are named by position: policy0, policy1 and so on. The
// request is made without a context, so a policy that reads a context attribute finds it missing
// and errs.
Response decide(std::string_view policies, std::string_view principal = "alice", const AuthorizeOptions& options = {}) {
  auto set = PolicySet::parse(policies);
  EXPECT_TRUE(set) << set.error().to_string();
  auto entities = entities_from_json(kEntities);
  EXPECT_TRUE(entities);
  Request request(uid("User", principal), uid("Action", "read"), uid("Doc", "d"));
  return is_authorized(request, *set, *entities, options);
}

// Both lists hold policy ids in the order expected. The reasons name the policies that decided the
// outcome, and the errors name those whose conditions failed to evaluate.
struct DecisionCase {
  std::string_view name;
  std::string_view policies;
  Decision decision;
  std::vector<std::string> reasons;
  std::vector<std::string> errors;
};

// A matching forbid beats any permit and is then the sole reason given. A policy that errs is left
// out of the decision, even a forbid: in erroring_forbid_does_not_deny, policy1 fails at 1 + "a",
// so policy0 still allows. In when_and_unless, Alice's level 5 passes "unless > 9" for policy0 but
// trips "unless > 4" for policy1.
TEST(IsAuthorized, CombinesPolicyResults) {
  const DecisionCase cases[] = {
      {"no_policies_deny", "", Decision::Deny, {}, {}},
      {"permit_allows", "permit(principal, action, resource);", Decision::Allow, {"policy0"}, {}},
      {"scope_mismatch_is_not_an_error", "permit(principal == User::\"bob\", action, resource);", Decision::Deny, {}, {}},
      {"forbid_overrides",
       "permit(principal, action, resource); forbid(principal in Group::\"staff\", action in Action::\"all\", resource);",
       Decision::Deny, {"policy1"}, {}},
      {"error_skips_policy", "permit(principal, action, resource) when { principal.missing };", Decision::Deny, {},
       {"policy0"}},
      {"erroring_forbid_does_not_deny",
       "permit(principal, action, resource); forbid(principal, action, resource) when { 1 + \"a\" == 2 };",
       Decision::Allow, {"policy0"}, {"policy1"}},
      {"when_and_unless",
       "permit(principal, action, resource) when { principal.level > 3 } unless { principal.level > 9 };"
       "permit(principal, action, resource) when { principal.level > 3 } unless { principal.level > 4 };",
       Decision::Allow, {"policy0"}, {}},
      {"conditions_stop_at_first_false",
       "permit(principal, action, resource) when { false } when { principal.missing };", Decision::Deny, {}, {}},
      {"condition_must_be_bool", "permit(principal, action, resource) when { 1 };", Decision::Deny, {}, {"policy0"}},
      {"missing_path_errs_in_each_policy_reading_it",
       "permit(principal, action, resource) when { principal.missing };"
       "forbid(principal, action, resource) when { principal.missing == 1 };"
       "permit(principal, action, resource) when { principal.level > 3 };",
       Decision::Allow, {"policy2"}, {"policy0", "policy1"}},
      {"reasons_in_insertion_order",
       "permit(principal, action, resource); permit(principal, action, resource); permit(principal, action, resource);",
       Decision::Allow, {"policy0", "policy1", "policy2"}, {}},
  };
  for (const DecisionCase& c : cases) {
    Response response = decide(c.policies);
    EXPECT_EQ(response.decision, c.decision) << c.name;
    EXPECT_EQ(response.reasons, c.reasons) << c.name;
    // Just the ids are compared here, so a case does not depend on wording; the messages have a
    // test of their own below.
    std::vector<std::string> errors;
    for (const PolicyError& error : response.errors) errors.push_back(error.policy_id);
    EXPECT_EQ(errors, c.errors) << c.name;
  }
}

TEST(IsAuthorized, ReportsTheErrorMessageAndEffect) {
  // After C++ unescaping, the second policy reads an attribute whose name is a, a quote, b and a
  // newline. The message escapes the name again, so the quote and the newline do not appear raw in
  // the text.
  Response response = decide(
      "permit(principal, action, resource) when { principal.missing };"
      "forbid(principal, action, resource) when { context[\"a\\\"b\\n\"] };");
  ASSERT_EQ(response.errors.size(), 2u);
  EXPECT_EQ(response.errors[0].message, "`User::\"alice\"` does not have the attribute \"missing\"");
  EXPECT_EQ(response.errors[0].effect, Effect::Permit);
  EXPECT_EQ(response.errors[1].message, "record does not have the attribute \"a\\\"b\\n\"");
  EXPECT_EQ(response.errors[1].effect, Effect::Forbid);
}

// Without the messages of missing members, the same errors in the same order
// with the same effects, the decision unchanged; other errors keep theirs.
TEST(IsAuthorized, MissingMembersWithoutTheirMessages) {
  // The first three policies read a missing attribute, context key and tag. The fourth adds a
  // number to a string, which is a different kind of error, and the fifth applies, since Alice's
  // level 5 is above 1, and gives the decision.
  const std::string_view policies =
      "permit(principal, action, resource) when { principal.missing };"
      "forbid(principal, action, resource) when { context.absent };"
      "forbid(principal, action, resource) when { principal.getTag(\"none\") == 1 };"
      "permit(principal, action, resource) when { principal.level + \"x\" == 1 };"
      "permit(principal, action, resource) when { principal.level > 1 };";
  const Response described = decide(policies);
  const Response bare = decide(policies, "alice", {.missing_member_messages = false});
  EXPECT_EQ(bare.decision, described.decision);
  EXPECT_EQ(bare.reasons, described.reasons);
  // Both sizes are asserted before the loop, because it indexes the two lists side by side.
  ASSERT_EQ(bare.errors.size(), 4u);
  ASSERT_EQ(described.errors.size(), 4u);
  for (std::size_t i = 0; i < bare.errors.size(); ++i) {
    EXPECT_EQ(bare.errors[i].policy_id, described.errors[i].policy_id);
    EXPECT_EQ(bare.errors[i].effect, described.errors[i].effect);
    // Indices 0 to 2 are the missing members and must come back empty. Index 3 is the type error,
    // which keeps its text under the same option.
    EXPECT_EQ(bare.errors[i].message.empty(), i < 3) << described.errors[i].message;
  }
  EXPECT_EQ(bare.errors[3].message, described.errors[3].message);
}

TEST(PolicySet, KeepsOrderRefusesDuplicatesAndRemoves) {
  PolicySet set;
  // The ids are added out of alphabetical order, so a set that sorted them would fail the order
  // check below.
  for (std::string_view id : {"b", "a", "c"}) {
    ASSERT_TRUE(set.add(*parse_policy(id, "permit(principal, action, resource);")));
  }
  auto duplicate = set.add(*parse_policy("a", "forbid(principal, action, resource);"));
  ASSERT_FALSE(duplicate);
  EXPECT_EQ(duplicate.error().kind(), ErrorKind::DuplicatePolicyId);
  EXPECT_EQ(duplicate.error().message(), "duplicate template or policy id `a`");
  // The refused policy was a forbid, so finding Permit here shows that the failed add did not
  // replace the policy already held.
  EXPECT_EQ(set.find("a")->effect(), Effect::Permit);

  auto removed = set.remove("a");
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->id(), "a");
  // A second removal of the same id is an error and not a silent success, so a caller can tell
  // whether anything was removed.
  EXPECT_EQ(set.remove("a").error().kind(), ErrorKind::PolicyNotFound);
  std::vector<std::string> ids;
  for (const Policy& policy : set.policies()) ids.push_back(policy.id());
  EXPECT_EQ(ids, (std::vector<std::string>{"b", "c"}));
  // The lookup must give the address of the set's own element, and iteration must step over the
  // gap that "a" left, making "c" the second policy.
  EXPECT_EQ(set.find("c"), &*std::next(set.policies().begin()));
  EXPECT_EQ(set.size(), 2u);
  EXPECT_EQ(set.policies().size(), 2u);
  // Once removed, an id is free to be used again.
  EXPECT_TRUE(set.add(*parse_policy("a", "permit(principal, action, resource);")));
}

TEST(PolicySet, CopiesAreIndependentAndPoliciesOutliveTheSet) {
  auto parsed = PolicySet::parse("permit(principal, action, resource);");
  ASSERT_TRUE(parsed);
  // The set is put on the heap so that it can be destroyed while its copy and a policy taken from
  // it are still in use.
  auto original = std::make_unique<PolicySet>(std::move(*parsed));
  PolicySet copy = *original;
  ASSERT_TRUE(copy.add(*parse_policy("extra", "forbid(principal, action, resource);")));
  EXPECT_EQ(original->size(), 1u);
  // This is a copy of the policy and not a reference into the set. It must stay readable after the
  // reset below.
  Policy kept = *original->policies().begin();
  original.reset();
  EXPECT_EQ(kept.effect(), Effect::Permit);
  EXPECT_EQ(copy.size(), 2u);
}

// Many policies with every kind of scope; for random requests the indexed
// authorizer must give exactly what evaluating every policy gives.
TEST(PolicySet, ScopeIndexSelectsWhatAFullScanWould) {
  // The fixed seed lets a failing run be repeated with the same policies and requests.
  std::mt19937 random(20261212);
  auto pick = [&](int n) { return std::to_string(random() % n); };
  std::string text;
  for (int i = 0; i < 400; ++i) {
    std::string principal, action, resource;
    // These are the five forms a principal scope can take. The small id ranges make matches
    // frequent, so the comparison is not mostly between empty results.
    switch (random() % 5) {
      case 0: principal = "principal"; break;
      case 1: principal = "principal == User::\"" + pick(8) + "\""; break;
      case 2: principal = "principal in Group::\"" + pick(4) + "\""; break;
      case 3: principal = "principal is User"; break;
      default: principal = "principal is User in Group::\"" + pick(4) + "\""; break;
    }
    switch (random() % 4) {
      case 0: action = "action"; break;
      case 1: action = "action == Action::\"" + pick(3) + "\""; break;
      case 2: action = "action in [Action::\"" + pick(3) + "\", Action::\"" + pick(3) + "\"]"; break;
      default: action = "action in Action::\"group\""; break;
    }
    switch (random() % 4) {
      case 0: resource = "resource"; break;
      case 1: resource = "resource == Doc::\"" + pick(8) + "\""; break;
      case 2: resource = "resource in Folder::\"" + pick(4) + "\""; break;
      default: resource = "resource is Doc"; break;
    }
    // Every seventh policy is a forbid, 58 of the 400, so both outcomes occur. The flag condition
    // rejects some policies whose scope matches, so the index may select a policy that then does
    // not apply.
    text += std::string(i % 7 == 0 ? "forbid" : "permit") + "(" + principal + ", " + action + ", " + resource +
            ") when { context.flag == " + pick(2) + " };\n";
  }
  auto set = PolicySet::parse(text);
  ASSERT_TRUE(set) << set.error().to_string();
  // User 1 is in Group 2, which is in Group 3, so a scope on Group 3 matches that user through two
  // steps. An index that looked at direct parents alone would miss those policies.
  auto entities = entities_from_json(R"([
    {"uid": {"type": "User", "id": "1"}, "attrs": {}, "parents": [{"type": "Group", "id": "2"}]},
    {"uid": {"type": "Group", "id": "2"}, "attrs": {}, "parents": [{"type": "Group", "id": "3"}]},
    {"uid": {"type": "Action", "id": "1"}, "attrs": {}, "parents": [{"type": "Action", "id": "group"}]},
    {"uid": {"type": "Doc", "id": "5"}, "attrs": {}, "parents": [{"type": "Folder", "id": "1"}]}
  ])");
  ASSERT_TRUE(entities);
  // The set is a parameter because the same comparison runs again after each change to it. The
  // generator carries on between calls, so each round draws new requests.
  auto check_against_full_scan = [&](const PolicySet& policies) {
    for (int i = 0; i < 100; ++i) {
      // About one request in four comes from a Bot, which has no entity entry and must not be
      // matched by policies scoped to User.
      std::string principal_type = random() % 4 == 0 ? "Bot" : "User";
      auto context = context_from_json("{\"flag\": " + pick(2) + "}");
      auto request = Request::make(uid(principal_type, pick(8)), uid("Action", pick(3)), uid("Doc", pick(8)),
                                   std::move(*context));
      Response indexed = is_authorized(*request, policies, *entities);
      // The same policies one at a time: no index is involved.
      std::vector<std::string> permits, forbids;
      for (const Policy& policy : policies.policies()) {
        PolicySet single;
        ASSERT_TRUE(single.add(policy));
        Response one = is_authorized(*request, single, *entities);
        // With a single policy in the set, a non-empty reason list means exactly that the policy
        // applied. This holds for a forbid as well, although its decision is Deny.
        if (!one.reasons.empty()) (policy.effect() == Effect::Forbid ? forbids : permits).push_back(policy.id());
      }
      // If any forbid applied, the permits are dropped from the reasons, as the full authorizer
      // does.
      std::vector<std::string> expected = forbids.empty() ? permits : forbids;
      EXPECT_EQ(indexed.reasons, expected) << "request " << i;
      // The deciding policies are the set's own, in the reasons' order.
      ASSERT_EQ(indexed.deciding.size(), indexed.reasons.size());
      for (std::size_t k = 0; k < indexed.reasons.size(); ++k) {
        // Addresses are compared, so a deciding entry that points to a copy, or to a slot whose
        // policy has moved, is caught.
        EXPECT_EQ(indexed.deciding[k], policies.find(indexed.reasons[k])) << "request " << i;
      }
      EXPECT_EQ(indexed.decision, forbids.empty() && !permits.empty() ? Decision::Allow : Decision::Deny);
    }
  };
  check_against_full_scan(*set);
  // Removal frees slots in place; once they outnumber the policies they are
  // squeezed out. Either way the index answers as a full scan would.
  for (int i = 0; i < 400; i += 3) ASSERT_TRUE(set->remove("policy" + std::to_string(i)));
  // 134 policies are gone and 266 remain, so the freed slots are still fewer than the policies and
  // the index has to cope with the gaps.
  check_against_full_scan(*set);
  for (int i = 1; i < 400; i += 3) ASSERT_TRUE(set->remove("policy" + std::to_string(i)));
  // Now 267 are gone and 133 remain, so the freed slots have come to outnumber the policies and
  // the index must be right after the squeeze as well.
  check_against_full_scan(*set);
  // Removed ids come back at the end.
  for (int i = 0; i < 400; i += 9) {
    // Each multiple of 9 is also a multiple of 3, so these 45 ids were removed in the first round
    // and adding them is no duplicate.
    auto policy = parse_policy("policy" + std::to_string(i), "permit(principal is User, action, resource);");
    ASSERT_TRUE(set->add(std::move(*policy)));
  }
  EXPECT_EQ(set->size(), 133u + 45u);
  check_against_full_scan(*set);
  std::vector<std::string> ids;
  for (const Policy& policy : set->policies()) ids.push_back(policy.id());
  // policy0 and policy1 were removed, which leaves policy2 in front. policy0 did come back, but
  // behind the survivors and not in its old place.
  EXPECT_EQ(ids.front(), "policy2");
  EXPECT_EQ(ids.back(), "policy396");
}

// Ids crafted to share one home slot under a known key, with every table
// given that key, scope uids sharing one home slot of the hash they were
// made with, so that the scope index's uid buckets hold one long probe run
// too, and scope types sharing one under the unkeyed hash the type buckets
// start with, so that they turn keyed on the way: probe runs as long as the
// set, removals that shift them back, and every lookup still answers exactly.
TEST(PolicySet, AnswersAlikeWhenChosenNamesShareOneProbeRun) {
  using keyed_hash_testing::kTestingKey;
  constexpr std::size_t kCount = 300;  // tables of 1,024 slots at most: 10 bits
  const auto ids = keyed_hash_testing::colliding_texts("p", kCount, 10, kTestingKey);
  const auto types = keyed_hash_testing::colliding_texts("T", kCount, 10, spread_text_hash);
  // The hash covers the type together with the id, so these ids collide just for the type Agent,
  // the one used in the scopes and requests below.
  const auto agents = keyed_hash_testing::colliding_texts(
      "agent-", kCount, 10, [](std::string_view id) { return EntityUidHash()(uid("Agent", id)); });
  // The destructor clears the key even when an assertion leaves the test early, so later tests do
  // not run with it. The object is declared before the set, so the set is built after the key is
  // fixed and destroyed before it is cleared.
  struct FixedKeys {
    FixedKeys() { keyed_hash_testing::fix_hash_keys(kTestingKey); }
    ~FixedKeys() { keyed_hash_testing::fix_hash_keys(std::nullopt); }
  } fixed_keys;
  PolicySet set;
  for (std::size_t i = 0; i < kCount; ++i) {
    // Even indices are scoped by type and odd ones by uid, 150 of each, so both kinds of bucket
    // get a long run.
    const std::string scope = i % 2 == 0 ? "principal is " + types[i] : "principal == Agent::\"" + agents[i] + "\"";
    ASSERT_TRUE(set.add(*parse_policy(ids[i], "permit(" + scope + ", action, resource);")));
  }
  // The last id shares its home slot with 299 others, and the duplicate still has to be recognised
  // among them.
  EXPECT_EQ(set.add(*parse_policy(ids.back(), "permit(principal, action, resource);")).error().kind(),
            ErrorKind::DuplicatePolicyId);
  // This removes 100 policies, half of them scoped by type and half by uid, so entries are taken
  // from the middle of each run.
  for (std::size_t i = 0; i < kCount; i += 3) ASSERT_TRUE(set.remove(ids[i]));
  const auto entities = entities_from_json("[]");
  ASSERT_TRUE(entities);
  // Removed ids are checked too: a lookup must neither find them nor stop early at the place they
  // left and miss an entry further on.
  for (std::size_t i = 0; i < kCount; ++i) {
    const bool kept = i % 3 != 0;
    EXPECT_EQ(set.find(ids[i]) != nullptr, kept) << ids[i];
    // The principal fits the scope of policy i and of no other, so the reasons are that one id, or
    // nothing if it was removed.
    const EntityUid principal = i % 2 == 0 ? uid(types[i], "x") : uid("Agent", agents[i]);
    const Response response = is_authorized(Request(principal, uid("Action", "read"), uid("Doc", "d")), set, *entities);
    EXPECT_EQ(response.reasons, kept ? std::vector<std::string>{ids[i]} : std::vector<std::string>{}) << ids[i];
  }
}

// The set and the entities are shared by all threads without a lock, while each iteration makes
// its own context and request.
TEST(IsAuthorized, SharedArgumentsServeManyThreads) {
  auto set = PolicySet::parse(
      "permit(principal in Group::\"staff\", action, resource) when { principal.level >= 5 };"
      "forbid(principal, action, resource) when { context.blocked };");
  auto entities = entities_from_json(kEntities);
  ASSERT_TRUE(set && entities);
  std::vector<std::thread> threads;
  // There is one counter per thread, sized before any thread starts, so no two threads write the
  // same element and the vector never reallocates under them.
  std::vector<int> allowed(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2'000; ++i) {
        // Alice is in staff and her level 5 meets the limit, so the permit applies each time. Odd
        // rounds set blocked and the forbid wins, which leaves 1,000 of 2,000 allowed.
        auto context = context_from_json(i % 2 == 0 ? R"({"blocked": false})" : R"({"blocked": true})");
        auto request = Request::make(uid("User", "alice"), uid("Action", "read"), uid("Doc", "d"), *context);
        if (is_authorized(*request, *set, *entities).decision == Decision::Allow) ++allowed[t];
      }
    });
  }
  // The joins come before the counters are read, so each thread's last write is visible here.
  for (std::thread& thread : threads) thread.join();
  for (int count : allowed) EXPECT_EQ(count, 1'000);
}

}  // namespace
}  // namespace halvern::cedar
