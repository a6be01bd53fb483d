/*
 * Tests how a request narrows the loaded policies down to an ordered list of ids, and how entity
 * types are then taken from that list. Two tables cover the text helpers that split one reference
 * and match a text against several. The SelectionTest cases load policies through add and read the
 * ids back through select; two of them also call resolve_entity_types. AnalysisIndexTest drives
 * the index directly: a context is first turned into keys, which are then passed to select, and
 * erase must release what insert took.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/json_reader.h"
#include "policy/entity_ref.h"
#include "policy/internal/analysis_index.h"
#include "policy/policy_evaluator.h"

namespace halvern {
namespace {

using Texts = std::vector<std::string>;

json::Value parse_json(std::string_view text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? std::move(*value) : json::Value();
}

// An input text with the type and id it must split into; the test supplies "User" as the type for
// texts that name none.
struct EntityRefCase {
  const char* name;
  const char* text;
  EntityRef expected;
};

class ParseEntityRefTest : public testing::TestWithParam<EntityRefCase> {};

TEST_P(ParseEntityRefTest, SplitsAtTheFirstSeparator) {
  EXPECT_EQ(parse_entity_ref(GetParam().text, "User"), GetParam().expected);
}

// The split is at the first "::", so "a::b::c" gives type "a" and id "b::c". Quotes are removed
// from the ends of the id, doubled ones too, but only after a separator: the bare text "alice" in
// quotes keeps them. A quote in the middle stays.
INSTANTIATE_TEST_SUITE_P(
    Selection, ParseEntityRefTest,
    testing::Values(EntityRefCase{"Qualified", R"(User::"alice")", {"User", "alice"}},
                    EntityRefCase{"Bare", "alice", {"User", "alice"}},
                    EntityRefCase{"DoubledQuotes", R"(User::""alice"")", {"User", "alice"}},
                    EntityRefCase{"BareKeepsQuotes", R"("alice")", {"User", R"("alice")"}},
                    EntityRefCase{"FirstSeparator", "a::b::c", {"a", "b::c"}},
                    EntityRefCase{"EmptyId", "User::", {"User", ""}},
                    EntityRefCase{"InnerQuotesStay", R"(User::"a"b")", {"User", R"(a"b)"}},
                    EntityRefCase{"OnlyQuotes", R"(User::"""")", {"User", ""}}),
    [](const testing::TestParamInfo<EntityRefCase>& info) { return info.param.name; });

// A request text, the references a policy names, and whether that list lets the text through.
struct ReferenceCase {
  const char* name;
  const char* text;
  Texts references;
  bool matches;
};

class ReferenceListTest : public testing::TestWithParam<ReferenceCase> {};

TEST_P(ReferenceListTest, Matches) {
  EXPECT_EQ(matches_reference_list(GetParam().text, GetParam().references), GetParam().matches);
}

// An empty list restricts nothing. Otherwise one matching reference is enough: "g" passes through
// the Group entry although the Role entry before it does not match. The request text is compared
// whole with the quoted name, so "alice" matches but the qualified form does not. Entries
// containing a dot or " in " match any text, since a name comparison cannot decide them.
INSTANTIATE_TEST_SUITE_P(
    Selection, ReferenceListTest,
    testing::Values(ReferenceCase{"EmptyList", "anything", {}, true},
                    ReferenceCase{"UserByName", "alice", {R"(User::"alice")"}, true},
                    ReferenceCase{"WholeTextCompared", R"(User::"alice")", {R"(User::"alice")"}, false},
                    ReferenceCase{"GroupAndRole", "g", {R"(Role::"r")", R"(Group::"g")"}, true},
                    ReferenceCase{"AgentNeverByName", "bot", {R"(Agent::"bot")"}, false},
                    ReferenceCase{"ThreePieces", "b", {"User::a::b"}, false},
                    ReferenceCase{"DotAlwaysMatches", "x", {"principal.level"}, true},
                    ReferenceCase{"DotInQualified", "x", {"Agent::a.b"}, true},
                    ReferenceCase{"InPhrase", "x", {"a in b"}, true},
                    ReferenceCase{"NoMatch", "x", {"principal::y", R"(User::"z")"}, false}),
    [](const testing::TestParamInfo<ReferenceCase>& info) { return info.param.name; });

class SelectionTest : public testing::Test {
 protected:
  void SetUp() override { evaluator = std::move(*PolicyEvaluator::create()); }

  void add(std::string id, std::string code) {
    Policy policy;
    policy.id = std::move(id);
    policy.code = std::move(code);
    const auto added = evaluator->add_policy(std::move(policy));
    ASSERT_TRUE(added.has_value()) << added.error().message();
  }

  // The action and resource are fixed, so the results of a test vary with the loaded policies, the
  // context and, where given, the principal.
  Texts select(std::string_view context, std::string_view principal = "p") const {
    return evaluator->select_applicable_policies(principal, "a", "r", parse_json(context));
  }

  std::shared_ptr<PolicyEvaluator> evaluator;
};

TEST_F(SelectionTest, NothingLoaded) {
  // With no policies the result is an empty list, which the type resolution below must also accept
  // and answer with the defaults.
  EXPECT_TRUE(select("{}").empty());
  const ResolvedEntityTypes defaults{"User", "Action", "Resource"};
  EXPECT_EQ(evaluator->resolve_entity_types("bob", "read", "r", defaults, {}), defaults);
}

TEST_F(SelectionTest, OrderedByComplexityThenIdBytes) {
  add("b", "permit(principal, action, resource) when { !false };");   // complexity 2
  add("a", "permit(principal, action, resource) when { !true };");    // 2
  add("z", "permit(principal, action, resource);");                  // 1
  add("ab", "permit(principal, action, resource) when { !true };");   // 2
  // The policies are added in a different order from the expected one. z comes first for its lower
  // complexity; the three ties follow by id, with "a" before its extension "ab".
  EXPECT_EQ(select("{}"), (Texts{"z", "a", "ab", "b"}));
}

TEST_F(SelectionTest, ContextAttributesOfPermitsMustBeKeys) {
  add("permit-time", "permit(principal, action, resource) when { context.time > 0 };");
  add("forbid-time", "forbid(principal, action, resource) when { context.time > 0 };");
  add("plain", "permit(principal, action, resource);");
  // The permit is dropped because its attribute is missing; the forbid stays, so a missing key
  // cannot hide a prohibition.
  EXPECT_EQ(select("{}"), (Texts{"plain", "forbid-time"}));
  // The key alone counts, so a null value is enough. The permit precedes the forbid although "f"
  // sorts before "p", so the ids alone do not set this order.
  EXPECT_EQ(select(R"({"time": null})"), (Texts{"plain", "permit-time", "forbid-time"}));
  EXPECT_EQ(select("null"), (Texts{"plain", "forbid-time"}));
  // An array has no keys, and its element "time" does not count as one.
  EXPECT_EQ(select(R"(["time"])"), (Texts{"plain", "forbid-time"}));
}

TEST_F(SelectionTest, EveryAttributeOfAPermitIsNeeded) {
  add("two", "permit(principal, action, resource) when { context.a == context.b };");
  // One of the two attributes is not enough; in the next check the additional key "c" does no
  // harm.
  EXPECT_TRUE(select(R"({"a": 1})").empty());
  EXPECT_EQ(select(R"({"a": 1, "b": 2, "c": 3})"), Texts{"two"});
}

TEST_F(SelectionTest, ManyDistinctAttributes) {
  // More attribute names than one 64-bit word of the key bitmap holds.
  for (int i = 0; i < 70; ++i) {
    add("p" + std::to_string(i), "permit(principal, action, resource) when { context.k" + std::to_string(i) + " };");
  }
  // k3 and k69 lie on both sides of the 64-name boundary, and k70 is read by no policy, so it
  // selects nothing.
  EXPECT_EQ(select(R"({"k3": true, "k69": true, "k70": true})"), (Texts{"p3", "p69"}));
}

// A permit's analysis that reads the context attributes.
PolicyAnalysis analysis_reading(std::string id, std::vector<std::string> attributes) {
  PolicyAnalysis analysis;
  analysis.policy_id = std::move(id);
  analysis.context_attributes = std::move(attributes);
  return analysis;
}

// A name no entry needs any more frees its id for the next new one:
// policies that come and go, each reading a name of its own, leave a
// request's keys as few bits as the names needed at once.
TEST(AnalysisIndexTest, ErasedEntriesFreeTheirNames) {
  policy::internal::AnalysisIndex index;
  // This entry stays for the whole test and keeps "shared" in use, so erasing "p" may release only
  // the churned name.
  index.insert(analysis_reading("kept", {"shared"}), "K", {});
  for (int round = 0; round < 1'000; ++round) {
    const std::string name = "churned_" + std::to_string(round);
    index.insert(analysis_reading("p", {name, "shared"}), "P", {});
    const json::Value context = parse_json(R"({")" + name + R"(": 1, "shared": 2})");
    const policy::internal::ContextKeys keys = index.context_keys(context);
    // Two names are in use in each round, so bits 0 and 1 must be enough. If ids were never
    // reused, "shared" and 64 churned names would need a 65th id by round 63, more than one 64-bit
    // word holds.
    ASSERT_TRUE(keys.more_present.empty()) << "at round " << round;
    ASSERT_TRUE(keys.present(0) && keys.present(1)) << "at round " << round;
    // The erase must come before the next round's insert, which needs the freed id for its new
    // name.
    index.erase("p");
  }
  const policy::internal::SelectionTexts texts{"p", "a", "r"};
  Texts selected;
  // "churned_999" was released by the last erase, so here it is an unknown key and must not bring
  // the erased entry back.
  index.select(texts, index.context_keys(parse_json(R"({"shared": 1, "churned_999": 2})")),
               [&](const policy::internal::AnalysisIndex::Entry& entry) {
                 selected.push_back(entry.analysis.policy_id);
                 return true;
               });
  EXPECT_EQ(selected, Texts{"kept"});
}

TEST_F(SelectionTest, KeysOfEveryLengthAreMatched) {
  // Key lengths from 63 on share one bit of the index's length filter.
  const std::string long_name(70, 'k');
  add("long", "permit(principal, action, resource) when { context." + long_name + " };");
  add("short", "permit(principal, action, resource) when { context.k };");
  EXPECT_EQ(select(R"({")" + long_name + R"(": true, "k": 1})"), (Texts{"long", "short"}));
  // 80 characters share the filter bit with the 70 of the long name, so the filter lets the key
  // through and the name comparison has to reject it. The next line repeats this with 63
  // characters, where the short policy must still be found.
  EXPECT_EQ(select(R"({")" + std::string(80, 'k') + R"(": true, "kk": 1})"), Texts{});
  EXPECT_EQ(select(R"({")" + std::string(63, 'k') + R"(": true, "k": 1})"), Texts{"short"});
}

TEST_F(SelectionTest, ReferenceWithoutAttributeAccessDropsThePolicy) {
  // The token "principal::x" (inside a string literal) is a principal
  // reference that names nobody and reads no attribute.
  add("named", R"(permit(principal, action, resource) when { "principal::x" == "User::alice" };)");
  EXPECT_TRUE(select("{}", "bob").empty());
}

TEST_F(SelectionTest, ResolveEntityTypesFromTheFirstSelected) {
  add("agents", R"(permit(principal == Agent::"x", action, resource is Tool);)");
  const ResolvedEntityTypes defaults{"User", "Action", "Resource"};
  // The request's principal is "p", not Agent::"x", and the policy is still selected: selection
  // narrows the candidates and does not evaluate this clause.
  const Texts selected = select("{}");
  ASSERT_EQ(selected, Texts{"agents"});
  // The bare principal takes Agent from the == clause and the bare resource takes Tool from the is
  // clause. The action is unconstrained, so its slot keeps the default.
  EXPECT_EQ(evaluator->resolve_entity_types("bob", "read", "t", defaults, selected),
            (ResolvedEntityTypes{"Agent", "Action", "Tool"}));
  // Texts that already carry a type are not given the policy's types, so User and Resource stand.
  EXPECT_EQ(evaluator->resolve_entity_types(R"(User::"bob")", "read", R"(Resource::"t")", defaults, selected),
            defaults);
  // A first id without an analysis gives the defaults in every slot.
  EXPECT_EQ(evaluator->resolve_entity_types("bob", "read", "t", defaults, Texts{"missing", "agents"}), defaults);
}

}  // namespace
}  // namespace halvern
