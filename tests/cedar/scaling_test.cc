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
#include "cedar/scaling_shapes.h"

namespace halvern::cedar {
namespace {

using shapes::in_quotes;
using shapes::joined;

// Builds large schemas, entity lists and policies, mostly with the generators in scaling_shapes.h,
// loads them through the public readers and checks answers at the far end of each shape, where a
// dropped or misplaced item would show. Most tests pair an accepted input with a near miss that
// must be refused or answered no. Two tests also bound the heap growth, and one bounds the length
// of error messages. Results of make() are dereferenced unchecked here, so uid() is for valid
// names alone.
EntityUid uid(std::string_view type, std::string_view id) { return *EntityUid::make(type, id); }

TEST(Scaling, EnumeratedTypeWithAHundredThousandIds) {
  constexpr std::size_t kIds = 100'000;
  const std::string schema_text = shapes::enum_schema(kIds);
  auto schema = Schema::from_json(schema_text);
  ASSERT_TRUE(schema) << schema.error().to_string();
  // The schema text lists 100,001 ids, because enum_schema adds c7 a second time at the end. The
  // count and the last id together show that the repeat was dropped and the first listing kept its
  // place.
  EXPECT_EQ(schema->entity_type("Color")->enum_ids.size(), kIds);  // the repeated id once
  EXPECT_EQ(schema->entity_type("Color")->enum_ids.back(), "c99999");

  auto with_color = [&](std::string_view color) {
    return entities_from_json(R"([{"uid": {"type": "User", "id": "u"}, "attrs": {"color": {"type": "Color", "id": ")" +
                                  std::string(color) + R"("}}, "parents": []}])",
                              *schema);
  };
  EXPECT_TRUE(with_color("c99999"));
  // c100000 is one past the last declared id, so the lookup has to miss among 100,000 close
  // neighbours.
  auto refused = with_color("c100000");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(),
            "entity does not conform to the schema: entity `Color::\"c100000\"` is of an enumerated entity type, "
            "but `\"c100000\"` is not declared as a valid eid");
}

TEST(Scaling, ActionForAHundredThousandPrincipalTypes) {
  constexpr std::size_t kTypes = 100'000;
  const std::string schema_text = shapes::principal_types_schema(kTypes);
  auto schema = Schema::from_json(schema_text);
  ASSERT_TRUE(schema) << schema.error().to_string();
  const ActionSchema* action = schema->action(uid("Action", "act"));
  ASSERT_NE(action, nullptr);
  // T0 is listed twice as principal, so 100,001 entries must come down to 100,000 types.
  EXPECT_EQ(action->principal_types.size(), kTypes);
  EXPECT_TRUE(action->applies_to_principal("T99999"));
  EXPECT_FALSE(action->applies_to_principal("T100000"));

  auto request = Request::make(uid("T99999", "p"), uid("Action", "act"), uid("T5", "r"), Value::of_record({}));
  ASSERT_TRUE(request);
  EXPECT_TRUE(validate_request(*request, *schema));
}

TEST(Scaling, PolicyWithEightyThousandAnnotations) {
  constexpr std::size_t kAnnotations = 80'000;
  const std::string annotations = shapes::annotations(kAnnotations);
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
  // The second condition reads k1 from a record that is itself the value of a key k1, so a check
  // for repeats that mixed the two levels would refuse this policy.
  const std::string record = shapes::record_literal(kKeys);
  // A nested record with the same keys is a record of its own.
  auto policies = PolicySet::parse("permit(principal, action, resource) when { " + record + ".k99999 == 99999 && " +
                                   "{k1: " + record + "}.k1.k1 == 1 };");
  ASSERT_TRUE(policies) << policies.error().to_string();
  auto request = Request::make(uid("User", "u"), uid("Action", "a"), uid("Doc", "d"), Value::of_record({}));
  EXPECT_EQ(is_authorized(*request, *policies, Entities()).decision, Decision::Allow);

  std::string repeated = record;
  // Inserting at size() - 1 puts the extra key just before the closing brace, so the repeat is the
  // last key and its first use lies about halfway through the record.
  repeated.insert(repeated.size() - 1, ", k54321: 0");
  auto refused = parse_policy("p", "permit(principal, action, resource) when { " + repeated + ".k1 == 1 };");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "duplicate key `k54321` in record literal");
}

// Bytes in allocated blocks as glibc's malloc counts them. Callers subtract an earlier reading, so
// memory already held before the measured step drops out of the result.
std::size_t heap_in_use() { return mallinfo2().uordblks; }

TEST(Scaling, ParentChainOfSixteenThousandEntities) {
  constexpr std::size_t kCount = 16'000;
  const std::string json = shapes::chain_json(kCount);
  EXPECT_GT(json.size(), 1'000'000u);
  // Read after the JSON text is built, so the limit below covers the store and what the queries
  // leave in it, but not the input. 64 MiB over 16,000 entities allows about 4 KiB for each.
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

  // The request's principal is G::"0", so the scope needs the whole chain to be followed. The
  // condition then asks about two literal entities in both directions, and the decision is Allow
  // only if upward holds and downward does not.
  auto policies = PolicySet::parse("permit(principal in G::\"" + top + "\", action, resource) when { G::\"5\" in "
                                   "G::\"" + top + "\" && !(G::\"" + top + "\" in G::\"5\") };");
  auto request = Request::make(uid("G", "0"), uid("Action", "a"), uid("G", "1"), Value::of_record({}));
  EXPECT_EQ(is_authorized(*request, *policies, *entities).decision, Decision::Allow);

  // Closing the chain into a ring is refused, naming its first entity.
  std::string ring =
      shapes::hierarchy_json(kCount, [](std::size_t i) { return std::vector<std::size_t>{(i + 1) % kCount}; });
  // The last entity, 15999, gets (15999 + 1) % 16000 = 0 as its parent, which closes the ring.
  auto refused = entities_from_json(ring);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "the entity hierarchy has a cycle through `G::\"0\"`");
}

TEST(Scaling, TwoParentDagOfTwentyThousandEntities) {
  constexpr std::size_t kCount = 20'000;
  auto entities = entities_from_json(shapes::two_parent_dag_json(kCount));
  ASSERT_TRUE(entities) << entities.error().to_string();
  // The number of paths from G::"0" to the top grows like the Fibonacci numbers, so a walk that
  // visited a shared parent once per path would not finish. Counted once each, the ancestors are
  // the 19,999 later entities.
  EXPECT_EQ(entities->ancestors(uid("G", "0")).size(), kCount - 1);
  EXPECT_TRUE(entities->is_descendant_of(uid("G", "10"), uid("G", "19999")));
  EXPECT_FALSE(entities->is_descendant_of(uid("G", "19999"), uid("G", "10")));
  // Every entity's ancestors: walking each costs the hierarchy above it, and
  // the kept sets stay within their bound.
  for (std::size_t i = 0; i < kCount; i += 500) {
    // The step of 500 asks about 40 entities, from 0 to 19500, whose ancestor sets would hold
    // 409,960 entries in all.
    EXPECT_TRUE(entities->is_descendant_of(uid("G", std::to_string(i)), uid("G", "19999"))) << i;
  }
}

TEST(Scaling, ActionMemberOfChainOfSixteenThousand) {
  constexpr std::size_t kCount = 16'000;
  auto action_name = [](std::size_t i) { return "a" + std::to_string(i); };
  std::size_t before = heap_in_use();
  auto schema = Schema::from_json(shapes::action_chain_schema(kCount));
  ASSERT_TRUE(schema) << schema.error().to_string();
  EXPECT_LT(heap_in_use() - before, std::size_t{64} << 20);
  EXPECT_EQ(schema->action_ancestors(uid("Action", "a0")).size(), kCount - 1);

  // The entity data is empty, so the chain from a0 to a15999 that the policy below needs can come
  // from the schema alone.
  auto entities = entities_from_json("[]", *schema);
  ASSERT_TRUE(entities) << entities.error().to_string();
  auto policies = PolicySet::parse("permit(principal, action in Action::\"a15999\", resource);");
  auto request = Request::make(uid("U", "u"), uid("Action", "a0"), uid("U", "v"), Value::of_record({}));
  EXPECT_EQ(is_authorized(*request, *policies, *entities).decision, Decision::Allow);

  // The data may list the action entities, each with its declared group.
  std::string listed = "[" + joined(kCount, [&](std::size_t i) {
                         // The last action has no group above it, so its parents list stays empty,
                         // as the schema declares.
                         std::string parents =
                             i + 1 < kCount ? R"({"type": "Action", "id": ")" + action_name(i + 1) + R"("})" : "";
                         return R"({"uid": {"type": "Action", "id": ")" + action_name(i) +
                                R"("}, "attrs": {}, "parents": [)" + parents + "]}";
                       }) + "]";
  auto with_actions = entities_from_json(listed, *schema);
  ASSERT_TRUE(with_actions) << with_actions.error().to_string();
  EXPECT_EQ(is_authorized(*request, *policies, *with_actions).decision, Decision::Allow);
}

// A message names such a type without expanding it past a small bound.
TEST(Scaling, TypeMismatchMessagesStaySmall) {
  // Each level doubles the type written out in full, so 24 levels end in 2^24, or 16,777,216,
  // longs, although the schema text stays below 3,000 bytes.
  constexpr std::size_t kDepth = 24;
  const std::string schema_text = shapes::doubling_schema(kDepth);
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
  // The ellipsis marks where the type was cut, so finding it shows that the message was shortened
  // and the type did not merely happen to be small.
  EXPECT_NE(entity_message.find(cut), std::string::npos);

  auto context = context_from_json(R"({"x": {"a": 1, "b": 2}})", *schema, uid("Action", "act"));
  ASSERT_FALSE(context);
  EXPECT_LT(context.error().message().size(), kSmall);
  EXPECT_TRUE(context.error().message().starts_with("while parsing context, type mismatch: ")) << context.error().message();

  // This context is built directly as a value and never passes the context reader, so the mismatch
  // is left for validate_request to find. Its message names the value and the action but not the
  // expected type.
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
  // The set's text runs to more than 600,000 characters. The ellipsis must come just before the
  // closing backquote, so the cut keeps the quoting whole.
  EXPECT_TRUE(big.error().message().ends_with(std::string(cut) + "`")) << big.error().message().substr(0, 200);

  // Small types and values are named in full.
  auto small_schema = Schema::from_json(shapes::doubling_schema(1));
  auto small = entities_from_json(R"([{"uid": {"type": "E", "id": "e"}, "attrs": {"x": 5}, "parents": []}])",
                                  *small_schema);
  ASSERT_FALSE(small);
  EXPECT_EQ(small.error().message(),
            "error during entity deserialization: in attribute `x` on `E::\"e\"`, type mismatch: value was expected "
            "to have type { \"a\" => (required) long, \"b\" => (required) long }, but it actually has type long: "
            "`5`");
}

// Two types read apart, each of which doubles with every level, compare in
// time linear in their parts.
TEST(Scaling, SharedTypesCompareOncePerPart) {
  // Written out, each type would have 2^40 leaves, yet it is made of only 41 named types. A
  // comparison that went through a shared part again at each use would not finish.
  constexpr std::size_t kDepth = 40;
  auto first = Schema::from_json(shapes::doubling_schema(kDepth));
  auto second = Schema::from_json(shapes::doubling_schema(kDepth));
  ASSERT_TRUE(first && second);
  // These references point into the two schemas, which must outlive the comparisons.
  const SchemaType& a = first->entity_type("E")->shape.find("x")->type;
  const SchemaType& b = second->entity_type("E")->shape.find("x")->type;
  EXPECT_TRUE(a == b);
  std::string other = shapes::doubling_schema(kDepth);
  // The only Long is in T40, the innermost type, and 14 is the length of the text replaced. The
  // two types thus differ at the deepest level alone, and the comparison has to get there to
  // answer false.
  other.replace(other.rfind(R"("type": "Long")"), 14, R"("type": "String")");
  auto third = Schema::from_json(other);
  ASSERT_TRUE(third) << third.error().to_string();
  EXPECT_FALSE(a == third->entity_type("E")->shape.find("x")->type);
}

// Names that differ only in their middle bytes hash apart, so a table of
// many of them stays linear.
TEST(Scaling, LongNamesDifferingInTheMiddle) {
  constexpr std::size_t kNames = 100'000;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < kNames; ++i) {
    // Starting at 1,000,000 keeps the number at seven digits, so the names all have the same
    // length as well as the same start and end.
    std::string middle = std::to_string(1'000'000 + i);
    names.push_back("shared_prefix_" + middle + "_shared_suffix");
  }
  internal::NameTable table(names);
  for (std::size_t i = 0; i < kNames; i += 997) EXPECT_EQ(table.find(names[i]), i);
  // 0999999 is just below the first number used and has the same length, so only the middle bytes
  // tell this name from those in the table.
  EXPECT_EQ(table.find("shared_prefix_0999999_shared_suffix"), internal::NameTable::kAbsent);
}

}  // namespace
}  // namespace halvern::cedar
