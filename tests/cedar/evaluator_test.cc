// Expression semantics, table-driven: each case evaluates a Cedar expression
// against a small fixed request and entity store, and expects either the
// value of another expression or an error whose message contains a text.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cedar/entities.h"
#include "cedar/internal/ast.h"
#include "cedar/internal/attribute_paths.h"
#include "cedar/internal/evaluator.h"
#include "cedar/policy.h"
#include "cedar/request.h"

namespace halvern::cedar {
namespace {

// Alice is in staff and staff is in all, so reaching all takes two steps. bob, Group all and Album
// a1 are only referred to and have no record of their own. The cases about absent entities rely on
// that, so giving one of them a record changes what those cases test.
constexpr std::string_view kEntities = R"([
  {"uid": {"type": "User", "id": "alice"},
   "attrs": {"age": 30, "name": "Alice", "manager": {"__entity": {"type": "User", "id": "bob"}},
             "address": {"city": "Paris", "zip": "75001"},
             "roles": ["admin", "dev"], "ip": {"__extn": {"fn": "ip", "arg": "10.0.0.1"}}},
   "parents": [{"type": "Group", "id": "staff"}],
   "tags": {"team": "core"}},
  {"uid": {"type": "Group", "id": "staff"}, "attrs": {}, "parents": [{"type": "Group", "id": "all"}]},
  {"uid": {"type": "Photo", "id": "p1"}, "attrs": {"owner": {"__entity": {"type": "User", "id": "alice"}}},
   "parents": [{"type": "Album", "id": "a1"}]}
])";

// Several names overlap: age is 7 here but 30 on alice, "nested.a" is one member with a dot in its
// name, and a.nested reverses nested.a. A lookup that confuses them returns a visibly different
// value. Below deep lie nine nested a members, so the innermost 1 is ten steps from context.
constexpr std::string_view kContext = R"({"mfa": true, "n": 3, "s": "text", "nested": {"a": {"b": 1}},
  "age": 7, "nested.a": {"b": 2}, "a": {"nested": 3},
  "deep": {"a": {"a": {"a": {"a": {"a": {"a": {"a": {"a": {"a": 1}}}}}}}}}})";

// GoogleTest builds a new fixture for each test, so no test sees another's store or request.
// evaluate has to be public because run, a free function, calls it.
class EvaluatorTest : public ::testing::Test {
 public:
  void SetUp() override {
    auto entities = entities_from_json(kEntities);
    ASSERT_TRUE(entities) << entities.error().to_string();
    entities_ = std::move(*entities);
    request_ = request_with(kContext);
    // request_with reports a failure but does not stop the test. This fatal check does: after it
    // fails in SetUp, the test body is not run with a null request.
    ASSERT_TRUE(request_);
  }

  // Alice viewing p1 in the context given as JSON; null, the failure
  // reported, when the context or the request is refused.
  static std::unique_ptr<Request> request_with(std::string_view context_json) {
    auto context = context_from_json(context_json);
    if (!context) {
      ADD_FAILURE() << context.error().to_string();
      return nullptr;
    }
    auto request = Request::make(*EntityUid::make("User", "alice"), *EntityUid::make("Action", "view"),
                                 *EntityUid::make("Photo", "p1"), std::move(*context));
    if (!request) {
      ADD_FAILURE() << request.error().to_string();
      return nullptr;
    }
    // Evaluators are given the raw pointer, so the request lives on the heap, where its address
    // stays the same when the unique_ptr moves. The owner must outlive them.
    return std::make_unique<Request>(std::move(*request));
  }

  // The value of the policy's first condition, or its error message
  // prefixed with "error: ".
  static std::string value_of(const internal::Evaluator& evaluator, const Policy& policy) {
    // The expression is evaluated on its own, so the policy's scope and effect play no part and
    // the value need not be a bool. front() requires a policy with at least one condition.
    auto value = evaluator.evaluate(policy.body().conditions.front().expr);
    if (!value) return "error: " + value.error().message;
    return value->to_string();
  }

  // The value of `expression`, or its error message prefixed with "error: ".
  std::string evaluate(std::string_view expression) {
    auto policy = parse_policy("p", "permit(principal, action, resource) when { " + std::string(expression) + " };");
    // This prefix does not start with "error: ", so an expression that fails to parse cannot
    // satisfy a case that expects an evaluation error.
    if (!policy) return "parse error: " + policy.error().to_string();
    return value_of(internal::Evaluator(request_.get(), entities_), *policy);
  }

  Entities entities_;
  std::unique_ptr<Request> request_;
};

struct Case {
  std::string_view name;
  std::string_view expression;
  // A Cedar expression whose value is expected, or "error: ..." with a part
  // of the expected message.
  std::string_view expected;
};

void run(EvaluatorTest& test, std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    std::string got = test.evaluate(c.expression);
    if (c.expected.starts_with("error: ")) {
      // 7 is the length of "error: ". An expected "error: expected bool" thus looks for "expected
      // bool" anywhere in "error: type error: expected bool, got long". The starts_with check
      // keeps out a string value that merely contains the text.
      EXPECT_TRUE(got.starts_with("error: ") && got.find(c.expected.substr(7)) != std::string::npos)
          << c.name << ": " << c.expression << " gave " << got;
    } else {
      // The expected side is evaluated too and the printed values are compared, so a row may give
      // its result as a computation, such as -9223372036854775807 - 1.
      EXPECT_EQ(got, test.evaluate(c.expected)) << c.name << ": " << c.expression;
    }
  }
}

// The operands that must be skipped are ones that would fail: 1 + "a" is a type error and
// principal has no attribute named missing. A row yields its plain value only if evaluation stops
// in time. or_evaluates_second shows that the same operand does fail once it is reached.
TEST_F(EvaluatorTest, BooleansShortCircuit) {
  run(*this, {
                 {"and_true", "true && true", "true"},
                 {"and_stops_at_false", "false && (1 + \"a\" == 2)", "false"},
                 {"or_stops_at_true", "true || principal.missing", "true"},
                 {"or_evaluates_second", "false || principal.missing", "error: does not have the attribute"},
                 {"and_needs_bool_left", "1 && true", "error: type error: expected bool, got long"},
                 {"and_needs_bool_right", "true && 1", "error: expected bool"},
                 {"or_needs_bool_right_when_evaluated", "false || \"x\"", "error: expected bool"},
                 {"not", "!false", "true"},
                 {"not_needs_bool", "!1", "error: expected bool"},
                 {"if_then", "if 1 == 1 then \"ok\" else principal.missing", "\"ok\""},
                 {"if_else", "if false then principal.missing else 2", "2"},
                 {"if_needs_bool", "if 1 then 2 else 3", "error: expected bool"},
                 {"long_chain", "true && true && true && true && false && 1", "false"},
             });
}

// One level of nesting mixes operators of every precedence; each binds its
// operands before the looser ones around it.
TEST_F(EvaluatorTest, OperatorsBindByPrecedence) {
  // context.n is 3. In product_before_sum, 3 + 2 * 3 - 1 is 8, where working strictly from left to
  // right would give 14. In and_before_or, true || (true && false) is true, where grouping the ||
  // first would give false.
  run(*this, {
                 {"product_before_sum", "context.n + 2 * 3 - 1", "8"},
                 {"sum_before_relation", "context.n * 2 + 1 == 7", "true"},
                 {"relation_before_and", "context.n > 1 && context.n < 3", "false"},
                 {"and_before_or", "true || context.n == 3 && false", "true"},
                 {"all_levels", "false || context.n - 1 * 2 == 1 && context.mfa", "true"},
                 {"unary_before_product", "-context.n * 2", "-6"},
                 {"not_before_relation", "!context.mfa == false", "true"},
                 {"is_in_before_and", "principal is User in principal && context.n == 3", "true"},
                 {"has_before_or", "context has missing || context has n", "true"},
                 {"like_before_and", "context.s like \"t*t\" && true", "true"},
                 // The minus applies to the member access, which fails on a long.
                 {"minus_before_member_access", "-1.isEmpty()", "error: expected set, got long"},
             });
}

// Each step is checked, not just the final result. In sub_overflow the subtraction gives
// -9223372036854775809, one below the minimum, and fails although adding 3 would return to the
// range. In negate_overflow the product is 0, and 0 minus the minimum is 9223372036854775808, one
// above the maximum.
TEST_F(EvaluatorTest, ArithmeticIsChecked) {
  // The minimum has no positive counterpart, so min_literal needs the minus to be read as part of
  // the number. With two minuses, the outer one has to negate the minimum and overflows.
  run(*this, {
                 {"add", "11 + 0", "11"},
                 {"mixed_chain", "10 - 2 + 3 * 4", "20"},
                 {"negate", "-(3)", "-3"},
                 {"min_literal", "-9223372036854775808", "-9223372036854775807 - 1"},
                 {"add_overflow", "9223372036854775807 + 1", "error: integer overflow"},
                 {"sub_overflow", "-9223372036854775807 - 2 + 3", "error: integer overflow"},
                 {"mul_overflow", "9223372036854775807 * 2", "error: integer overflow"},
                 {"negate_overflow", "-context.n * 0 - (-9223372036854775807 - 1) ", "error: integer overflow"},
                 {"double_negation_of_min", "--9223372036854775808", "error: integer overflow"},
                 {"add_needs_longs", "7 + \"3\"", "error: expected long, got string"},
                 {"multiply_variables", "context.n * context.n", "9"},
             });
}

// Decimals are refused by < and are ordered through methods such as lessThan instead. In
// durations_order, 3h30m is 12600 seconds, less than 15000. The two ip values share a /24 network
// but keep their host parts, .1 and .8, and so are unequal.
TEST_F(EvaluatorTest, ComparisonsAndEquality) {
  run(*this, {
                 {"less", "3 < 303", "true"},
                 {"greater_equal", "3 >= 3", "true"},
                 {"strings_do_not_order", "\"a\" < \"b\"", "error: expected long"},
                 {"bools_do_not_order", "false < true", "error: expected long"},
                 {"decimals_do_not_order", "decimal(\"1.0\") < decimal(\"2.0\")", "error: type error"},
                 {"datetimes_order", "datetime(\"1970-01-01\") < datetime(\"1970-01-02\")", "true"},
                 {"durations_order", "duration(\"3h30m\") < duration(\"15000s\")", "true"},
                 {"datetime_with_long", "datetime(\"1970-01-01\") < 1", "error: expected datetime"},
                 {"equal_across_types_is_false", "5 == \"5\"", "false"},
                 {"sets_order_free", "[1, 2, 40] == [40, 1, 2, 2]", "true"},
                 {"records_equal", "{a: 1, \"b\": [true]} == {b: [true], a: 1}", "true"},
                 {"entities_equal", "User::\"alice\" == principal", "true"},
                 {"entities_differ_by_type", "User::\"alice\" == Admin::\"alice\"", "false"},
                 {"not_equal", "1 != 2", "true"},
                 {"decimal_equality_by_value", "decimal(\"1.0\") == decimal(\"1.0000\")", "true"},
                 {"ip_equality_keeps_host_bits", "ip(\"192.168.0.1/24\") == ip(\"192.168.0.8/24\")", "false"},
             });
}

// Reading something absent is an error, while has answers false, even for an entity missing from
// the store. has still needs an entity or a record on its left. principal.manager can itself be
// read; the failure comes from the next step, because bob has no record.
TEST_F(EvaluatorTest, AttributesAndHas) {
  run(*this, {
                 {"entity_attribute", "principal.age", "30"},
                 {"index_syntax", "principal[\"name\"]", "\"Alice\""},
                 {"nested_record", "principal.address.city", "\"Paris\""},
                 {"attribute_of_referenced_entity_missing", "principal.manager.age",
                  "error: entity `User::\"bob\"` does not exist"},
                 {"missing_attribute", "principal.height", "error: does not have the attribute \"height\""},
                 {"record_missing_attribute", "context.nested.zzz", "error: record does not have the attribute"},
                 {"attribute_of_long", "context.n.x", "error: expected entity or record, got long"},
                 {"has_present", "principal has age", "true"},
                 {"has_string_form", "principal has \"age\"", "true"},
                 {"has_missing", "principal has height", "false"},
                 {"has_on_missing_entity", "User::\"nobody\" has age", "false"},
                 {"has_path", "context has nested.a.b", "true"},
                 {"has_path_stops", "context has nested.x.y", "false"},
                 {"has_on_long", "context.n has x", "error: expected entity or record"},
                 {"context_attribute", "context.mfa", "true"},
                 {"record_literal_access", "{a: {b: 2}}.a.b", "2"},
             });
}

// Accesses on a variable inside tests (comparisons, like, has), which read
// their subject without evaluating it, agree with plain evaluation: paths
// of one step, of the most steps read in one loop (8) and of more.
TEST_F(EvaluatorTest, AccessesOnVariablesInsideTests) {
  // eight_steps reads deep and seven a members, which leaves the two innermost levels. ten_steps
  // arrives at the 1, and past_the_leaf asks that long for one more member.
  run(*this, {
                 {"context_compared", "context.n < 4 && context.s == \"text\"", "true"},
                 {"entity_compared", "principal.age >= 30 && principal.address.city == \"Paris\"", "true"},
                 {"path_compared", "context.nested.a.b == 1", "true"},
                 {"eight_steps", "context.deep.a.a.a.a.a.a.a == {a: {a: 1}}", "true"},
                 {"ten_steps", "context.deep.a.a.a.a.a.a.a.a.a == 1", "true"},
                 {"past_the_leaf", "context.deep.a.a.a.a.a.a.a.a.a.a == 1", "error: expected entity or record, got long"},
                 {"like_on_context", "context.s like \"t*t\"", "true"},
                 {"has_on_context", "context has mfa && !(context has zzz)", "true"},
                 {"has_on_entity", "principal has age && !(principal has zzz)", "true"},
                 {"has_deep", "context.deep.a.a.a.a.a.a.a.a has a", "true"},
                 {"missing_compared", "context.zzz == 1", "error: record does not have the attribute"},
             });
}

// An attribute path on a variable is looked up once per request and then
// remembered: paths that share steps, or differ only in their variable or
// in how their names split, stay apart.
TEST_F(EvaluatorTest, RememberedPathsStayApart) {
  // Keys joined with dots would merge context["nested.a"], which is {b: 2}, with context.nested.a,
  // which is {b: 1}. Keys that ignored the order of steps would merge the latter with
  // context.a.nested, which is 3. Keys without the variable would merge the two ages, 30 and 7.
  run(*this, {
                 {"shared_steps", "context.nested.a.b == 1 && context.nested.a == {b: 1} && context.nested.a.b == 1",
                  "true"},
                 {"read_again_after_its_prefix", "context.nested == {a: {b: 1}} && context.nested.a.b + 1 == 2",
                  "true"},
                 {"entity_paths", "principal.address.city == \"Paris\" && principal.address.zip == \"75001\"", "true"},
                 {"same_name_other_variable", "principal.age == 30 && context.age == 7", "true"},
                 {"names_split_otherwise",
                  "context[\"nested.a\"] == {b: 2} && context.a.nested == 3 && context.nested.a.b == 1", "true"},
             });
}

// Each evaluation reads its own request: one made after another on the
// thread, or alive beside it, never sees the other's remembered values.
// Paths are numbered at their first evaluation and remembered from the
// next one on.
// A path no policy reads any more gives its number back: policies that
// come and go, each reading a name of its own, leave the numbering (and
// each thread's memo) as large as the most paths read at once.
TEST_F(EvaluatorTest, PathNumbersOfDroppedPoliciesAreGivenAgain) {
  // The policy is local to the lambda and so is destroyed before the next round parses its own,
  // leaving its path unread by the time another number is needed.
  const auto read_once = [&](int round) {
    const std::string name = "churned_" + std::to_string(round);
    const Policy policy =
        parse_policy("p", "permit(principal, action, resource) when { context." + name + " == 1 };").value();
    // The whole message is compared, including this round's name, so a reused number that still
    // stood for an earlier path would show here.
    EXPECT_EQ(value_of(internal::Evaluator(request_.get(), entities_), policy),
              "error: record does not have the attribute \"" + name + "\"");
  };
  // One round runs before the limit is taken, so the number that a single such path needs is
  // already included in it.
  read_once(0);
  const std::size_t limit = internal::attribute_path_limit();
  for (int round = 1; round < 5'000; ++round) read_once(round);
  EXPECT_EQ(internal::attribute_path_limit(), limit);
}

TEST_F(EvaluatorTest, RememberedPathsBelongToTheirRequest) {
  // Each round reads paths no evaluation has numbered yet, as many as to
  // make the thread's memo grow.
  constexpr int kRounds = 3;
  constexpr int kFreshPaths = 4096;
  std::string fresh_members;
  std::vector<std::string> fresh_reads(kRounds, "true");
  for (int round = 0; round < kRounds; ++round) {
    for (int i = 0; i < kFreshPaths; ++i) {
      const std::string name = "fresh_" + std::to_string(round) + "_" + std::to_string(i);
      // The leading comma continues the two members that open the JSON of `one`; its closing brace
      // is added after the last fresh member.
      fresh_members += ", \"" + name + "\": 1";
      fresh_reads[round] += " && context." + name + " == 1";
    }
  }
  // x.y and the dotted member "x.y" hold four different strings across the two requests, so a
  // wrong request and a wrongly split name can be told apart. Only `one` has the fresh members.
  const std::unique_ptr<Request> one =
      request_with(R"({"x": {"y": "one"}, "x.y": "dotted one")" + fresh_members + "}");
  const std::unique_ptr<Request> two = request_with(R"({"x": {"y": "two"}, "x.y": "dotted two"})");
  ASSERT_TRUE(one && two);
  auto condition = [](const std::string& expression) {
    return parse_policy("p", "permit(principal, action, resource) when { " + expression + " };").value();
  };
  // Held until the end of the test, because a path that no policy reads any more gives up its
  // number, as the test above checks.
  const Policy path = condition("context.x.y");
  // Numbered here, so that every evaluation below remembers it.
  EXPECT_EQ(value_of(internal::Evaluator(two.get(), entities_), path), "\"two\"");
  for (int round = 0; round < kRounds; ++round) {
    const Policy fresh = condition(fresh_reads[round]);
    // Created before this round's fresh paths are numbered and still in use after `beside` has
    // read the same path from the other request; its last read must again give "one".
    internal::Evaluator first(one.get(), entities_);
    EXPECT_EQ(value_of(first, path), "\"one\"");
    // Thousands of paths numbered while it runs: the memo it reads must not
    // be moved by an evaluation begun beside it, which finds more numbers
    // (an ASan build catches a move).
    EXPECT_EQ(value_of(first, fresh), "true");
    internal::Evaluator beside(two.get(), entities_);
    EXPECT_EQ(value_of(beside, path), "\"two\"");
    EXPECT_EQ(value_of(first, path), "\"one\"");
  }
  // These evaluators do not overlap: each is a temporary, gone before the next is made.
  // Alternating the requests shows that no value is carried over.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(value_of(internal::Evaluator(two.get(), entities_), path), "\"two\"");
    EXPECT_EQ(value_of(internal::Evaluator(one.get(), entities_), path), "\"one\"");
  }
}

// An entity is in itself even when the store does not know it, and `in` follows parents over
// several steps. A parent needs no record of its own, as Album a1 shows.
TEST_F(EvaluatorTest, HierarchyAndTypes) {
  // In in_set_checks_every_element the first element already matches, yet the long after it is
  // still an error. With `is ... in` a type mismatch settles the answer first, so the 1 on the
  // right gives false and no error.
  run(*this, {
                 {"in_self", "principal in principal", "true"},
                 {"in_parent", "principal in Group::\"staff\"", "true"},
                 {"in_transitive", "principal in Group::\"all\"", "true"},
                 {"not_symmetric", "Group::\"all\" in principal", "false"},
                 {"unknown_entity_reflexive", "Stranger::\"x\" in Stranger::\"x\"", "true"},
                 {"unknown_entity_not_in_group", "Stranger::\"x\" in Group::\"all\"", "false"},
                 {"in_set", "principal in [Group::\"nope\", Group::\"all\"]", "true"},
                 {"in_set_checks_every_element", "principal in [principal, 1]", "error: expected entity, got long"},
                 {"in_needs_entity", "1 in Group::\"staff\"", "error: expected entity"},
                 {"in_parent_not_in_store", "resource in Album::\"a1\"", "true"},
                 {"is", "principal is User", "true"},
                 {"is_other", "principal is Group", "false"},
                 {"is_namespaced", "Ns::User::\"a\" is User", "false"},
                 {"is_in", "principal is User in Group::\"all\"", "true"},
                 {"is_in_skips_container_on_type_mismatch", "principal is Group in 1", "false"},
                 {"is_needs_entity", "\"alice\" is User", "error: expected entity"},
             });
}

// like has to match the whole string, so "ham*" fails on "Gotham", where ham is not at the start.
// C++ turns each \\* in these rows into \*, which Cedar takes as a literal star; the X in
// stringXwith therefore does not match.
TEST_F(EvaluatorTest, SetsStringsAndTags) {
  run(*this, {
                 {"contains", "[1, 2, 3].contains(1)", "true"},
                 {"contains_heterogeneous", "[1, \"x\"].contains(\"x\")", "true"},
                 {"contains_needs_set", "\"ham\".contains(\"h\")", "error: expected set"},
                 {"contains_all", "[1, -22, 34].containsAll([-22, 1])", "true"},
                 {"contains_all_empty", "[].containsAll([2])", "false"},
                 {"contains_any", "[1, 101].containsAny([-22, 34])", "false"},
                 {"contains_any_needs_sets", "[1].containsAny(1)", "error: expected set"},
                 {"is_empty", "[].isEmpty()", "true"},
                 {"attribute_set", "principal.roles.contains(\"admin\")", "true"},
                 {"like_prefix", "\"ham and eggs\" like \"ham*\"", "true"},
                 {"like_inner", "\"eggs, ham, and spinach\" like \"*ham*\"", "true"},
                 {"like_no_match", "\"Gotham\" like \"ham*\"", "false"},
                 {"like_escaped_star", "\"string*with*stars\" like \"string\\*with\\*stars\"", "true"},
                 {"like_escaped_star_literal_only", "\"stringXwith\" like \"string\\*with\"", "false"},
                 {"like_needs_string", "1 like \"*\"", "error: expected string"},
                 {"get_tag", "principal.getTag(\"team\")", "\"core\""},
                 {"has_tag", "principal.hasTag(\"team\") && !principal.hasTag(\"x\")", "true"},
                 {"missing_tag", "principal.getTag(\"x\")", "error: does not have the tag"},
                 {"tag_of_missing_entity", "User::\"nobody\".getTag(\"x\")", "error: does not exist"},
                 {"tag_needs_string", "principal.hasTag(1)", "error: expected string"},
             });
}

// A bad argument or a wrong number of arguments fails in evaluation, not in parsing; a parse
// failure would not match these "error: " rows. evaluated_argument shows that a constructor also
// accepts a computed string.
TEST_F(EvaluatorTest, ExtensionFunctions) {
  // In to_date, 22:00 at -0500 is 03:00 UTC on the next day, hence the 21st. In to_days, 4d30h is
  // 126 hours or 5.25 days, and the fraction is dropped. decimal_overflow is 2^63 ten-thousandths,
  // one more than a signed 64-bit integer holds.
  run(*this, {
                 {"decimal_less_than", "decimal(\"1.23\").lessThan(decimal(\"1.24\"))", "true"},
                 {"decimal_greater_equal", "decimal(\"-1.23\").greaterThanOrEqual(decimal(\"-1.24\"))", "true"},
                 {"decimal_method_needs_decimal", "decimal(\"1.1\").lessThan(2)", "error: expected decimal"},
                 {"decimal_overflow", "decimal(\"922337203685477.5808\")", "error: `decimal` extension function"},
                 {"ip_in_range", "ip(\"192.168.0.75\").isInRange(ip(\"192.168.0.1/24\"))", "true"},
                 {"ip_versions", "ip(\"::1\").isIpv6() && ip(\"::1\").isLoopback()", "true"},
                 {"ip_from_entity", "principal.ip.isInRange(ip(\"10.0.0.0/8\"))", "true"},
                 {"ip_invalid", "ip(\"380.0.0.1\")", "error: `ip` extension function"},
                 {"ip_of_long", "ip(1)", "error: expected string"},
                 {"datetime_offset", "datetime(\"2024-10-15\").offset(duration(\"1h\")) == datetime(\"2024-10-15T01:00:00Z\")",
                  "true"},
                 {"duration_since", "datetime(\"2024-10-15T01:00:00Z\").durationSince(datetime(\"2024-10-15\"))",
                  "duration(\"1h\")"},
                 {"to_date", "datetime(\"2025-02-20T22:00:00-0500\").toDate()", "datetime(\"2025-02-21\")"},
                 {"to_time", "datetime(\"2025-02-20T10:35:00-0500\").toTime()", "duration(\"15h35m\")"},
                 {"to_days", "duration(\"4d30h\").toDays()", "5"},
                 {"evaluated_argument", "decimal(if true then \"1.1\" else \"x\") == decimal(\"1.1\")", "true"},
                 {"wrong_arity", "decimal(\"1.0\", \"2.0\")", "error: wrong number of arguments"},
             });
}

}  // namespace
}  // namespace halvern::cedar
