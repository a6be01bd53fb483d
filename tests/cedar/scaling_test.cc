// Inputs whose size would make a careless reader quadratic (or worse): long
// lists checked for repeats, deep hierarchies, large messages. Each shape is
// built at the size that once took seconds to minutes, and the answers are
// checked; the CTest timeout of this program catches a reader that is no
// longer near-linear (bench/cedar_scaling_bench.cc shows the growth).
#include <gtest/gtest.h>
#include <malloc.h>

#include <string>
#include <string_view>
#include <vector>

#include "cedar/authorizer.h"
#include "cedar/entities.h"
#include "cedar/policy.h"
#include "cedar/policy_set.h"
#include "cedar/request.h"
#include "cedar/schema.h"
#include "cedar/schema/name_table.h"
#include "cedar/schema_data.h"

namespace halvern::cedar {
namespace {

// "prefix0, prefix1, ..., prefix{count-1}" with each item made by item(i).
template <typename Item>
std::string joined(std::size_t count, Item item, std::string_view separator = ", ") {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out += separator;
    out += item(i);
  }
  return out;
}

std::string in_quotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

EntityUid uid(std::string_view type, std::string_view id) { return *EntityUid::make(type, id); }

TEST(Scaling, EnumeratedTypeWithAHundredThousandIds) {
  constexpr std::size_t kIds = 100'000;
  std::string ids = joined(kIds, [](std::size_t i) { return in_quotes("c" + std::to_string(i)); });
  std::string schema_text = R"({"": {"entityTypes": {"Color": {"enum": [)" + ids + R"(, "c7"]},
      "User": {"shape": {"type": "Record", "attributes": {"color": {"type": "Entity", "name": "Color"}}}}},
      "actions": {"view": {"appliesTo": {"principalTypes": ["User"], "resourceTypes": ["Color"]}}}}})";
  auto schema = Schema::from_json(schema_text);
  ASSERT_TRUE(schema) << schema.error().to_string();
  EXPECT_EQ(schema->entity_type("Color")->enum_ids.size(), kIds);  // the repeated id once
  EXPECT_EQ(schema->entity_type("Color")->enum_ids.back(), "c99999");

  auto with_color = [&](std::string_view color) {
    return entities_from_json(R"([{"uid": {"type": "User", "id": "u"}, "attrs": {"color": {"type": "Color", "id": ")" +
                                  std::string(color) + R"("}}, "parents": []}])",
                              *schema);
  };
  EXPECT_TRUE(with_color("c99999"));
  auto refused = with_color("c100000");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(),
            "entity does not conform to the schema: entity `Color::\"c100000\"` is of an enumerated entity type, "
            "but `\"c100000\"` is not declared as a valid eid");
}

TEST(Scaling, ActionForAHundredThousandPrincipalTypes) {
  constexpr std::size_t kTypes = 100'000;
  auto type_name = [](std::size_t i) { return "T" + std::to_string(i); };
  std::string types = joined(kTypes, [&](std::size_t i) { return in_quotes(type_name(i)) + ": {}"; });
  std::string listed = joined(kTypes, [&](std::size_t i) { return in_quotes(type_name(i)); });
  std::string schema_text = R"({"": {"entityTypes": {)" + types + R"(}, "actions": {"act": {"appliesTo":
      {"principalTypes": [)" + listed + R"(, "T0"], "resourceTypes": [)" + listed + "]}}}}}";
  auto schema = Schema::from_json(schema_text);
  ASSERT_TRUE(schema) << schema.error().to_string();
  const ActionSchema* action = schema->action(uid("Action", "act"));
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->principal_types.size(), kTypes);
  EXPECT_TRUE(action->applies_to_principal("T99999"));
  EXPECT_FALSE(action->applies_to_principal("T100000"));

  auto request = Request::make(uid("T99999", "p"), uid("Action", "act"), uid("T5", "r"), Value::of_record({}));
  ASSERT_TRUE(request);
  EXPECT_TRUE(validate_request(*request, *schema));
}

TEST(Scaling, PolicyWithEightyThousandAnnotations) {
  constexpr std::size_t kAnnotations = 80'000;
  std::string annotations = joined(
      kAnnotations, [](std::size_t i) { return "@a" + std::to_string(i) + "(\"v" + std::to_string(i) + "\")"; },
      "\n");
  auto policy = parse_policy("p", annotations + "\npermit(principal, action, resource);");
  ASSERT_TRUE(policy) << policy.error().to_string();
  EXPECT_EQ(policy->annotations().size(), kAnnotations);
  EXPECT_EQ(policy->annotation("a79999"), "v79999");

  auto repeated = parse_policy("p", annotations + "\n@a0\npermit(principal, action, resource);");
  ASSERT_FALSE(repeated);
  EXPECT_EQ(repeated.error().message(), "duplicate annotation: @a0");
  EXPECT_EQ(repeated.error().position()->line, kAnnotations + 1);
}

TEST(Scaling, RecordLiteralWithAHundredThousandKeys) {
  constexpr std::size_t kKeys = 100'000;
  std::string record =
      "{" + joined(kKeys, [](std::size_t i) { return "k" + std::to_string(i) + ": " + std::to_string(i); }) + "}";
  // A nested record with the same keys is a record of its own.
  auto policies = PolicySet::parse("permit(principal, action, resource) when { " + record + ".k99999 == 99999 && " +
                                   "{k1: " + record + "}.k1.k1 == 1 };");
  ASSERT_TRUE(policies) << policies.error().to_string();
  auto request = Request::make(uid("User", "u"), uid("Action", "a"), uid("Doc", "d"), Value::of_record({}));
  EXPECT_EQ(is_authorized(*request, *policies, Entities()).decision, Decision::Allow);

  std::string repeated = record;
  repeated.insert(repeated.size() - 1, ", k54321: 0");
  auto refused = parse_policy("p", "permit(principal, action, resource) when { " + repeated + ".k1 == 1 };");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "duplicate key `k54321` in record literal");
}

// Entity JSON of count entities G::"0", G::"1", ...; entity i lists the
// parents parents(i) (indexes).
template <typename Parents>
std::string hierarchy_json(std::size_t count, Parents parents) {
  auto reference = [](std::size_t i) { return R"({"type": "G", "id": ")" + std::to_string(i) + R"("})"; };
  return "[" + joined(count, [&](std::size_t i) {
           return R"({"uid": )" + reference(i) + R"(, "attrs": {}, "parents": [)" +
                  joined(parents(i).size(), [&](std::size_t k) { return reference(parents(i)[k]); }) + "]}";
         }) + "]";
}

std::vector<std::size_t> chain_parent(std::size_t i, std::size_t count) {
  return i + 1 < count ? std::vector<std::size_t>{i + 1} : std::vector<std::size_t>{};
}

std::size_t heap_in_use() { return mallinfo2().uordblks; }

TEST(Scaling, ParentChainOfSixteenThousandEntities) {
  constexpr std::size_t kCount = 16'000;
  std::string json = hierarchy_json(kCount, [](std::size_t i) { return chain_parent(i, kCount); });
  EXPECT_GT(json.size(), 1'000'000u);
  std::size_t before = heap_in_use();
  auto entities = entities_from_json(json);
  ASSERT_TRUE(entities) << entities.error().to_string();
  const std::string top = std::to_string(kCount - 1);
  EXPECT_TRUE(entities->is_descendant_of(uid("G", "0"), uid("G", top)));
  EXPECT_TRUE(entities->is_descendant_of(uid("G", "7999"), uid("G", "8000")));
  EXPECT_FALSE(entities->is_descendant_of(uid("G", top), uid("G", "0")));
  EXPECT_EQ(entities->ancestors(uid("G", "0")).size(), kCount - 1);
  // Linear memory: the quadratic closure alone would be 16,000^2/2 uids.
  EXPECT_LT(heap_in_use() - before, std::size_t{64} << 20);

  auto policies = PolicySet::parse("permit(principal in G::\"" + top + "\", action, resource) when { G::\"5\" in "
                                   "G::\"" + top + "\" && !(G::\"" + top + "\" in G::\"5\") };");
  auto request = Request::make(uid("G", "0"), uid("Action", "a"), uid("G", "1"), Value::of_record({}));
  EXPECT_EQ(is_authorized(*request, *policies, *entities).decision, Decision::Allow);

  // Closing the chain into a ring is refused, naming its first entity.
  std::string ring = hierarchy_json(kCount, [](std::size_t i) { return std::vector<std::size_t>{(i + 1) % kCount}; });
  auto refused = entities_from_json(ring);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "the entity hierarchy has a cycle through `G::\"0\"`");
}

TEST(Scaling, TwoParentDagOfTwentyThousandEntities) {
  constexpr std::size_t kCount = 20'000;
  auto two_parents = [](std::size_t i) {
    std::vector<std::size_t> parents;
    for (std::size_t p : {i + 1, i + 2}) {
      if (p < kCount) parents.push_back(p);
    }
    return parents;
  };
  auto entities = entities_from_json(hierarchy_json(kCount, two_parents));
  ASSERT_TRUE(entities) << entities.error().to_string();
  EXPECT_EQ(entities->ancestors(uid("G", "0")).size(), kCount - 1);
  EXPECT_TRUE(entities->is_descendant_of(uid("G", "10"), uid("G", "19999")));
  EXPECT_FALSE(entities->is_descendant_of(uid("G", "19999"), uid("G", "10")));
  // Every entity's ancestors: walking each costs the hierarchy above it, and
  // the kept sets stay within their bound.
  for (std::size_t i = 0; i < kCount; i += 500) {
    EXPECT_TRUE(entities->is_descendant_of(uid("G", std::to_string(i)), uid("G", "19999"))) << i;
  }
}

TEST(Scaling, ActionMemberOfChainOfSixteenThousand) {
  constexpr std::size_t kCount = 16'000;
  auto action_name = [](std::size_t i) { return "a" + std::to_string(i); };
  std::string actions = joined(kCount, [&](std::size_t i) {
    std::string member_of = i + 1 < kCount ? R"([{"id": ")" + action_name(i + 1) + R"("}])" : "[]";
    return in_quotes(action_name(i)) + R"(: {"memberOf": )" + member_of +
           R"(, "appliesTo": {"principalTypes": ["U"], "resourceTypes": ["U"]}})";
  });
  std::size_t before = heap_in_use();
  auto schema = Schema::from_json(R"({"": {"entityTypes": {"U": {}}, "actions": {)" + actions + "}}}");
  ASSERT_TRUE(schema) << schema.error().to_string();
  EXPECT_LT(heap_in_use() - before, std::size_t{64} << 20);
  EXPECT_EQ(schema->action_ancestors(uid("Action", "a0")).size(), kCount - 1);

  auto entities = entities_from_json("[]", *schema);
  ASSERT_TRUE(entities) << entities.error().to_string();
  auto policies = PolicySet::parse("permit(principal, action in Action::\"a15999\", resource);");
  auto request = Request::make(uid("U", "u"), uid("Action", "a0"), uid("U", "v"), Value::of_record({}));
  EXPECT_EQ(is_authorized(*request, *policies, *entities).decision, Decision::Allow);

  // The data may list the action entities, each with its declared group.
  std::string listed = "[" + joined(kCount, [&](std::size_t i) {
                         std::string parents =
                             i + 1 < kCount ? R"({"type": "Action", "id": ")" + action_name(i + 1) + R"("})" : "";
                         return R"({"uid": {"type": "Action", "id": ")" + action_name(i) +
                                R"("}, "attrs": {}, "parents": [)" + parents + "]}";
                       }) + "]";
  auto with_actions = entities_from_json(listed, *schema);
  ASSERT_TRUE(with_actions) << with_actions.error().to_string();
  EXPECT_EQ(is_authorized(*request, *policies, *with_actions).decision, Decision::Allow);
}

// Common types T0 ... T{depth-1}, each a record of two attributes of the
// next type, and T{depth} a Long: a type whose full rendering doubles with
// every level. Entities of type E have it as attribute `x`; the action
// `act` has it as context attribute `x`.
std::string doubling_schema(std::size_t depth) {
  std::string common;
  for (std::size_t i = 0; i < depth; ++i) {
    std::string next = in_quotes("T" + std::to_string(i + 1));
    common += in_quotes("T" + std::to_string(i)) + R"(: {"type": "Record", "attributes": {"a": {"type": )" + next +
              R"(}, "b": {"type": )" + next + "}}}, ";
  }
  common += in_quotes("T" + std::to_string(depth)) + R"(: {"type": "Long"})";
  return R"({"": {"commonTypes": {)" + common + R"(}, "entityTypes": {"E": {"shape": {"type": "Record",
      "attributes": {"x": {"type": "T0"}}}}}, "actions": {"act": {"appliesTo": {"principalTypes": ["E"],
      "resourceTypes": ["E"], "context": {"type": "Record", "attributes": {"x": {"type": "T0"}}}}}}}})";
}

// A message names such a type without expanding it past a small bound.
TEST(Scaling, TypeMismatchMessagesStaySmall) {
  constexpr std::size_t kDepth = 24;
  const std::string schema_text = doubling_schema(kDepth);
  EXPECT_LT(schema_text.size(), 3'000u);
  auto schema = Schema::from_json(schema_text);
  ASSERT_TRUE(schema) << schema.error().to_string();
  constexpr std::size_t kSmall = 3'000;
  const std::string_view cut = "\u2026";

  auto entities = entities_from_json(R"([{"uid": {"type": "E", "id": "e"}, "attrs": {"x": 5}, "parents": []}])",
                                     *schema);
  ASSERT_FALSE(entities);
  const std::string& entity_message = entities.error().message();
  EXPECT_LT(entity_message.size(), kSmall);
  EXPECT_TRUE(entity_message.starts_with("error during entity deserialization: in attribute `x` on `E::\"e\"`, "
                                         "type mismatch: value was expected to have type { \"a\" => (required) "
                                         "{ \"a\" => (required) {"))
      << entity_message;
  EXPECT_NE(entity_message.find(cut), std::string::npos);

  auto context = context_from_json(R"({"x": {"a": 1, "b": 2}})", *schema, uid("Action", "act"));
  ASSERT_FALSE(context);
  EXPECT_LT(context.error().message().size(), kSmall);
  EXPECT_TRUE(context.error().message().starts_with("while parsing context, type mismatch: ")) << context.error().message();

  Value bad_context = Value::of_record(Record({{"x", Value::of_long(5)}}));
  auto request = Request::make(uid("E", "p"), uid("Action", "act"), uid("E", "r"), bad_context);
  auto refused = validate_request(*request, *schema);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "context `{\"x\": 5}` is not valid for `Action::\"act\"`");

  // The value side is cut too.
  std::string big_set = "[" + joined(100'000, [](std::size_t i) { return std::to_string(i); }) + "]";
  auto big = entities_from_json(R"([{"uid": {"type": "E", "id": "e"}, "attrs": {"x": )" + big_set +
                                    R"(}, "parents": []}])",
                                *schema);
  ASSERT_FALSE(big);
  EXPECT_LT(big.error().message().size(), kSmall);
  EXPECT_TRUE(big.error().message().ends_with(std::string(cut) + "`")) << big.error().message().substr(0, 200);

  // Small types and values are named in full.
  auto small_schema = Schema::from_json(doubling_schema(1));
  auto small = entities_from_json(R"([{"uid": {"type": "E", "id": "e"}, "attrs": {"x": 5}, "parents": []}])",
                                  *small_schema);
  ASSERT_FALSE(small);
  EXPECT_EQ(small.error().message(),
            "error during entity deserialization: in attribute `x` on `E::\"e\"`, type mismatch: value was expected "
            "to have type { \"a\" => (required) long, \"b\" => (required) long }, but it actually has type long: "
            "`5`");
}

// Names that differ only in their middle bytes hash apart, so a table of
// many of them stays linear.
TEST(Scaling, LongNamesDifferingInTheMiddle) {
  constexpr std::size_t kNames = 100'000;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < kNames; ++i) {
    std::string middle = std::to_string(1'000'000 + i);
    names.push_back("shared_prefix_" + middle + "_shared_suffix");
  }
  internal::NameTable table(names);
  for (std::size_t i = 0; i < kNames; i += 997) EXPECT_EQ(table.find(names[i]), i);
  EXPECT_EQ(table.find("shared_prefix_0999999_shared_suffix"), internal::NameTable::kAbsent);
}

}  // namespace
}  // namespace halvern::cedar
