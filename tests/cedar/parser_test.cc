// The policy parser: accepted forms with what they produce, refused forms
// with their messages and positions, templates, ids and the nesting limit.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "cedar/internal/ast.h"
#include "cedar/policy.h"

namespace halvern::cedar {
namespace {

using internal::ActionConstraint;
using internal::EntityConstraint;

TEST(ParsePolicy, ReadsEffectScopeConditionsAndAnnotations) {
  auto policy = parse_policy("p1", R"(
    @shadow_mode
    @advice("My \"advice\"")
    @id("ignored as an id")
    forbid (
      principal is User in Group::"staff",   // comment
      action in [Action::"read", Ns::Action::"write"],
      resource == Photo::"a\u{1F600}"
    ) when { context.mfa } unless { principal has banned };)");
  // The streamed message is evaluated only when the assertion fails, so error() is not called on a
  // result that holds a policy. The ASSERT form also leaves the test before the dereferences
  // below.
  ASSERT_TRUE(policy) << policy.error().to_string();
  // The id comes from the caller's argument; the `@id` annotation in the text does not replace it
  // and is kept as an ordinary annotation.
  EXPECT_EQ(policy->id(), "p1");
  EXPECT_EQ(policy->effect(), Effect::Forbid);
  const auto& body = policy->body();
  // `is User in Group::"staff"` makes one constraint that carries both parts: the type from `is`
  // and the uid from `in`.
  EXPECT_EQ(body.principal.kind, EntityConstraint::Kind::IsIn);
  EXPECT_EQ(body.principal.type, "User");
  EXPECT_EQ(body.principal.uid->to_string(), R"(Group::"staff")");
  EXPECT_EQ(body.action.kind, ActionConstraint::Kind::In);
  // The size is asserted before indexing, since reading element 1 of a shorter list would be
  // undefined behaviour.
  ASSERT_EQ(body.action.uids.size(), 2u);
  EXPECT_EQ(body.action.uids[1].type(), "Ns::Action");
  EXPECT_EQ(body.resource.kind, EntityConstraint::Kind::Equal);
  // U+1F600 becomes the four UTF-8 bytes F0 9F 98 80 after the `a`, so the id holds the decoded
  // text and not the escape as written.
  EXPECT_EQ(body.resource.uid->id(), "a\xF0\x9F\x98\x80");
  // Both clauses go into one list in source order, and `is_when` is what tells a `when` from an
  // `unless`.
  ASSERT_EQ(body.conditions.size(), 2u);
  EXPECT_TRUE(body.conditions[0].is_when);
  EXPECT_FALSE(body.conditions[1].is_when);
  // Annotations in byte order of their names; a bare annotation has "".
  ASSERT_EQ(policy->annotations().size(), 3u);
  EXPECT_EQ(policy->annotations()[0], (Annotation{"advice", "My \"advice\""}));
  EXPECT_EQ(policy->annotations()[1], (Annotation{"id", "ignored as an id"}));
  EXPECT_EQ(policy->annotations()[2], (Annotation{"shadow_mode", ""}));
  // A bare annotation is present with an empty value, which a caller can tell from a missing one,
  // given as nullopt.
  EXPECT_EQ(policy->annotation("shadow_mode"), std::optional<std::string_view>(""));
  EXPECT_EQ(policy->annotation("absent"), std::nullopt);
  // The source has a line break and indentation before the first annotation, but text() begins at
  // the `@` and ends with the policy's own semicolon.
  EXPECT_TRUE(policy->text().starts_with("@shadow_mode"));
  EXPECT_TRUE(policy->text().ends_with("};"));
}

TEST(ParsePolicies, GivesIdsInSourceOrder) {
  auto policies = parse_policies(R"(
    permit(principal, action, resource);
    @id("x") forbid(principal, action, resource);
    permit(principal == User::"a", action == Action::"b", resource in Folder::"c");)");
  ASSERT_TRUE(policies) << policies.error().to_string();
  ASSERT_EQ(policies->size(), 3u);
  // Ids are "policy" and the position counted from 0. The second policy becomes `policy1` although
  // it is annotated `@id("x")`.
  for (std::size_t i = 0; i < policies->size(); ++i) {
    EXPECT_EQ((*policies)[i].id(), "policy" + std::to_string(i));
  }
  EXPECT_EQ((*policies)[1].effect(), Effect::Forbid);
  // A text that holds nothing but a comment is a success with an empty list, not an error.
  auto empty = parse_policies("  // nothing here\n");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

// `condition` is just the inside of a `when` clause; the test puts a whole policy around it.
// `name` serves to identify the case in a failure.
struct AcceptedCase {
  std::string_view name;
  std::string_view condition;
};

TEST(ParsePolicy, AcceptsTheExpressionGrammar) {
  // These cases check parsing alone and evaluate nothing, so `-1.isEmpty() || true` belongs here
  // although it calls a method on a number. `smallest_long` passes because the minus is read
  // together with the digits: 9223372036854775808 without it is one too large for a Long and is
  // refused in the next test. Four `!` or four `-` in a row are the longest runs tried here; five
  // `!` are refused below.
  const AcceptedCase cases[] = {
      {"four_unary_operators", "!!!!true"},
      {"smallest_long", "-9223372036854775808 < 0"},
      {"minus_then_space", "- 9223372036854775808 < 0"},
      {"trailing_commas", "[1, 2,].contains(1) && {a: 1,}.a == 1"},
      {"trailing_commas_in_calls", "ip(\"::1\",).isLoopback() && [1].contains(1,)"},
      {"four_negations_of_a_literal", "----1 == 1"},
      {"minus_before_member_access", "-1.isEmpty() || true"},
      {"string_escapes", R"("\n\r\t\0\\\"\'\x7f\u{10FFFF}" != "")"},
      {"like_escapes", R"("a*b" like "a\*b*")"},
      {"is_in_expression", "principal is User in [Group::\"a\"]"},
      {"has_path", "context has a.b.c"},
      {"has_string", "context has \"two words\""},
      {"if_inside", "if context.a then [if true then 1 else 2] else []"},
      {"variable_named_type", "principal::\"x\" == principal::\"x\""},
      {"namespaced_entity", "A::B::C::\"id\" is A::B::C"},
      {"method_chain", "[[1]].contains([1]) && ip(\"::1\").isLoopback()"},
      {"arithmetic_precedence", "1 + 2 * 3 - -4 == 11"},
      {"long_or_chain", "false || false || false || false || false || false || true"},
  };
  for (const AcceptedCase& c : cases) {
    auto policy = parse_policy("p", "permit(principal, action, resource) when { " + std::string(c.condition) + " };");
    EXPECT_TRUE(policy) << c.name << ": " << policy.error().to_string();
  }
}

// A text that must not parse, with the error it must give. Kind, message and position are compared
// separately, so a changed wording fails apart from a moved position.
struct RefusedCase {
  std::string_view name;
  std::string_view text;
  ErrorKind kind;
  std::string_view message;  // the whole message without the position
  // Both count from 1. A line of 0 means that the position is not compared, as in `two_policies`.
  std::size_t line;
  std::size_t column;
};

TEST(ParsePolicy, RefusesWithCedarMessages) {
  // To work out a column, note that `permit(principal, action, resource) when { ` is 43 characters
  // long, so a condition starts at column 44. In `too_many_unary` the five `!` stand at 44 to 48,
  // and the error points at the fifth. An error at the end of the input points one past the last
  // character: `missing_semicolon` has 35 characters and reports column 36. For a bad escape the
  // position is the backslash, but for an unterminated string it is the opening quote.
  const RefusedCase cases[] = {
      {"missing_semicolon", "permit(principal, action, resource)", ErrorKind::Syntax,
       "unexpected end of input, expected `when`, `unless` or `;`", 1, 36},
      {"scope_order", "permit(action, principal, resource);", ErrorKind::Syntax,
       "unexpected token `action`, expected `principal`", 1, 8},
      {"reserved_attribute", "permit(principal, action, resource) when { context.if };", ErrorKind::Syntax,
       "this identifier is reserved and cannot be used: if", 1, 52},
      {"too_many_unary", "permit(principal, action, resource) when { !!!!!true };", ErrorKind::Syntax,
       "too many occurrences of `!`", 1, 48},
      {"not_then_minus", "permit(principal, action, resource) when { !-1 };", ErrorKind::Syntax,
       "unexpected token `-`: `!` and `-` cannot be mixed without parentheses", 1, 45},
      {"minus_then_not", "permit(principal, action, resource) when { - !true };", ErrorKind::Syntax,
       "unexpected token `!`: `!` and `-` cannot be mixed without parentheses", 1, 46},
      // The minus negates `9223372036854775808.isEmpty()`, not the literal.
      {"minus_before_member_of_large_literal",
       "permit(principal, action, resource) when { -9223372036854775808.isEmpty() };", ErrorKind::Syntax,
       "integer literal `9223372036854775808` is too large", 1, 45},
      {"call_with_only_a_comma", "permit(principal, action, resource) when { ip(,) };", ErrorKind::Syntax,
       "unexpected token `,`, expected an expression", 1, 47},
      {"arithmetic_after_has", "permit(principal, action, resource) when { context has a + 1 };", ErrorKind::Syntax,
       "unexpected token `+`, expected `}`", 1, 58},
      {"chained_relation", "permit(principal, action, resource) when { 1 < 2 < 3 };", ErrorKind::Syntax,
       "multiple relational operators (>, ==, in, etc.) must be used with parentheses to make ordering explicit",
       1, 50},
      {"long_too_large", "permit(principal, action, resource) when { 9223372036854775808 };", ErrorKind::Syntax,
       "integer literal `9223372036854775808` is too large", 1, 44},
      {"function_as_method", "permit(principal, action, resource) when { \"a\".ip() };", ErrorKind::Syntax,
       "`ip` is a function, not a method", 1, 48},
      {"method_as_function", "permit(principal, action, resource) when { isIpv4(1) };", ErrorKind::Syntax,
       "`isIpv4` is a method, not a function", 1, 44},
      {"unknown_function", "permit(principal, action, resource) when { foo(1) };", ErrorKind::Syntax,
       "`foo` is not a valid function", 1, 44},
      {"builtin_arity", "permit(principal, action, resource) when { [1].contains(1, 2) };", ErrorKind::Syntax,
       "call to `contains` requires exactly 1 argument, but got 2 arguments", 1, 48},
      {"action_type", "permit(principal, action == User::\"x\", resource);", ErrorKind::Syntax,
       "expected an entity uid with type `Action` but got `User::\"x\"`", 1, 29},
      {"action_is", "permit(principal, action is Action, resource);", ErrorKind::Syntax,
       "`is` cannot appear in the action scope", 1, 26},
      {"principal_in_set", "permit(principal in [User::\"a\"], action, resource);", ErrorKind::Syntax,
       "expected single entity uid or template slot, found set of entity uids", 1, 21},
      {"empty_when", "permit(principal, action, resource) when { };", ErrorKind::Syntax,
       "`when` condition clause cannot be empty", 1, 44},
      {"duplicate_annotation", "@a(\"x\") @a(\"y\") permit(principal, action, resource);", ErrorKind::Syntax,
       "duplicate annotation: @a", 1, 9},
      {"bad_escape", "permit(principal, action, resource) when { \"\\x80\" };", ErrorKind::Syntax,
       "the input `\\x80` is not a valid escape", 1, 45},
      {"star_escape_outside_like", "permit(principal, action, resource) when { \"\\*\" };", ErrorKind::Syntax,
       "the input `\\*` is not a valid escape", 1, 45},
      {"reserved_namespace", "permit(principal == __cedar::User::\"a\", action, resource);", ErrorKind::Syntax,
       "The name `__cedar::User` contains `__cedar`, which is reserved", 1, 21},
      {"duplicate_record_key", "permit(principal, action, resource) when { {a: 1, a: 2} };", ErrorKind::Syntax,
       "duplicate key `a` in record literal", 1, 51},
      {"if_as_operand", "permit(principal, action, resource) when { 1 + if true then 1 else 2 };", ErrorKind::Syntax,
       "unexpected token `if`, expected an expression", 1, 48},
      {"second_line", "permit(principal, action, resource)\n  when { context.x == };", ErrorKind::Syntax,
       "unexpected token `}`, expected an expression", 2, 23},
      {"invalid_character", "permit(principal, action, resource) when { # };", ErrorKind::Syntax,
       "invalid character `#`", 1, 44},
      {"unterminated_string", "permit(principal == User::\"abc, action, resource);", ErrorKind::Syntax,
       "unterminated string literal", 1, 27},
      {"template_principal", "permit(principal == ?principal, action, resource);", ErrorKind::Template,
       "expected a static policy, got a template containing the slot ?principal", 1, 21},
      {"template_resource", "permit(principal, action, resource in ?resource);", ErrorKind::Template,
       "expected a static policy, got a template containing the slot ?resource", 1, 39},
      {"two_policies", "permit(principal, action, resource); permit(principal, action, resource);",
       ErrorKind::Syntax, "expected exactly one policy, found 2", 0, 0},
  };
  for (const RefusedCase& c : cases) {
    auto policy = parse_policy("p", c.text);
    // error() may be called only on a failed result, so a policy that parses by mistake must end
    // the test here.
    ASSERT_FALSE(policy) << c.name;
    EXPECT_EQ(policy.error().kind(), c.kind) << c.name;
    EXPECT_EQ(policy.error().message(), c.message) << c.name;
    if (c.line != 0) {
      ASSERT_TRUE(policy.error().position()) << c.name;
      EXPECT_EQ(policy.error().position()->line, c.line) << c.name;
      EXPECT_EQ(policy.error().position()->column, c.column) << c.name;
    }
  }
}

// Text that is not UTF-8 would come back, byte for byte, in Policy::text()
// and in JSON that no reader accepts.
TEST(ParsePolicy, RefusesTextThatIsNotUtf8) {
  struct Utf8Case {
    std::string_view name;
    std::string text;
    std::string_view message;
    std::size_t line;
    std::size_t column;
  };
  // The byte named and the position are those where the malformed sequence starts, even when a
  // later byte is what breaks it. In `entity_id`, ED A0 80 would encode a surrogate, and the error
  // names ED at column 29, after 28 ASCII characters. `overlong` spells a slash in two bytes, and
  // `cut_at_end` lacks the third byte of its sequence. Two of the cases lie in comments, which are
  // held to the same rule as the rest of the text.
  const Utf8Case cases[] = {
      {"annotation_value", "@a(\"\xFF\xFE\") permit(principal, action, resource);",
       "the policy text is not valid UTF-8 (byte 0xff)", 1, 5},
      {"lone_lead_in_string", "permit(principal, action, resource) when { \"\xC3\" == \"a\" };",
       "the policy text is not valid UTF-8 (byte 0xc3)", 1, 45},
      {"comment", "// caf\xC3\n permit(principal, action, resource);", "the policy text is not valid UTF-8 (byte 0xc3)",
       1, 7},
      {"entity_id", "permit(principal == User::\"a\xED\xA0\x80\", action, resource);",
       "the policy text is not valid UTF-8 (byte 0xed)", 1, 29},
      {"second_line_after_ascii", "permit(principal, action, resource)\nwhen { \"abcdefghij\x80\" };",
       "the policy text is not valid UTF-8 (byte 0x80)", 2, 19},
      {"overlong", "permit(principal, action, resource) when { \"\xC0\xAF\" };",
       "the policy text is not valid UTF-8 (byte 0xc0)", 1, 45},
      {"cut_at_end", "permit(principal, action, resource); // \xE2\x82", "the policy text is not valid UTF-8 (byte 0xe2)",
       1, 41},
  };
  for (const Utf8Case& c : cases) {
    auto policies = parse_policies(c.text);
    ASSERT_FALSE(policies) << c.name;
    EXPECT_EQ(policies.error().kind(), ErrorKind::Syntax) << c.name;
    EXPECT_EQ(policies.error().message(), c.message) << c.name;
    ASSERT_TRUE(policies.error().position()) << c.name;
    EXPECT_EQ(policies.error().position()->line, c.line) << c.name;
    EXPECT_EQ(policies.error().position()->column, c.column) << c.name;
  }
  // The counterpart to the refusals: well-formed sequences of two and four bytes are accepted and
  // come back unchanged, so bytes above 0x7F are not refused as such.
  auto accented = parse_policy("p", "@note(\"caf\xC3\xA9 \xF0\x9F\x98\x80\") permit(principal, action, resource);");
  ASSERT_TRUE(accented);
  EXPECT_EQ(accented->annotation("note"), "caf\xC3\xA9 \xF0\x9F\x98\x80");
}

TEST(ParsePolicy, ErrorTextCarriesThePosition) {
  auto policy = parse_policy("p", "permit(principal, action, resource) when { 1 + };");
  ASSERT_FALSE(policy);
  // to_string() adds the position to what message() gives. The `1` is at column 44 and the `+` at
  // 46, so the brace is at 48.
  EXPECT_EQ(policy.error().to_string(), "unexpected token `}`, expected an expression at line 1 column 48");
}

// Deep input must be refused by the limit, not by exhausting the stack.
TEST(ParsePolicy, NestingLimitStopsDeepInput) {
  struct DeepCase {
    std::string_view name;
    std::string open;
    std::string close;
  };
  // `open` is repeated, then `true`, then `close` as often, which keeps the brackets balanced.
  // With `if ` the nesting is in the condition: two levels read `if if true then 1 else 2 then 1
  // else 2`.
  const DeepCase cases[] = {
      {"parentheses", "(", ")"},
      {"sets", "[", "]"},
      {"records", "{a: ", "}"},
      {"if_conditions", "if ", " then 1 else 2"},
      {"calls", "decimal(", ")"},
  };
  for (const DeepCase& c : cases) {
    std::string text = "permit(principal, action, resource) when { ";
    for (int i = 0; i < 100'000; ++i) text += c.open;
    text += "true";
    for (int i = 0; i < 100'000; ++i) text += c.close;
    text += " };";
    auto policy = parse_policy("p", text);
    ASSERT_FALSE(policy) << c.name;
    // The kind matters as much as the refusal: a Syntax error here would mean that the text was
    // turned down for another reason than its depth.
    EXPECT_EQ(policy.error().kind(), ErrorKind::NestingLimit) << c.name;
    // No options are passed, so 256 is the default limit.
    EXPECT_EQ(policy.error().message(), "policy nesting exceeds the limit of 256 levels") << c.name;
  }
  // A long attribute chain is height, not parser recursion: refused all the same.
  std::string chain = "permit(principal, action, resource) when { context";
  for (int i = 0; i < 10'000; ++i) chain += ".a";
  chain += " };";
  auto policy = parse_policy("p", chain);
  ASSERT_FALSE(policy);
  EXPECT_EQ(policy.error().kind(), ErrorKind::NestingLimit);
}

TEST(ParsePolicy, NestingLimitIsAnOption) {
  std::string text = "permit(principal, action, resource) when { ((((true)))) };";
  // Four parentheses are too many for a limit of 3 and fit within 8. The values in between are not
  // tried, so the test does not fix how many levels the rest of the policy takes up.
  EXPECT_FALSE(parse_policy("p", text, ParseOptions{.max_nesting = 3}));
  EXPECT_TRUE(parse_policy("p", text, ParseOptions{.max_nesting = 8}));
  // Long chains of one operator do not count as nesting.
  std::string chain = "permit(principal, action, resource) when { true";
  // This makes 5,001 operands under a limit of 8, so counting a level for each `&&` would refuse
  // it. A chain of attribute accesses is treated differently: the test above has a long one
  // refused.
  for (int i = 0; i < 5'000; ++i) chain += " && true";
  chain += " };";
  EXPECT_TRUE(parse_policy("p", chain, ParseOptions{.max_nesting = 8}));
}

// Only the parser makes policies, so none lacks a body.
static_assert(!std::is_constructible_v<Policy, std::string, std::shared_ptr<const internal::PolicyBody>>);
// nullptr converts to a shared_ptr, so it is ruled out separately as a way to make a policy
// without a body. The trait judges access from outside the class, so a private constructor counts
// as none.
static_assert(!std::is_constructible_v<Policy, std::string, std::nullptr_t>);

TEST(Policy, OutlivesItsTextAndCopiesShareTheBody) {
  std::string text = "permit(principal, action, resource) when { principal.a == \"x\" };";
  auto policy = parse_policy("p", text);
  ASSERT_TRUE(policy);
  // Overwrites the source at its old length, so a policy that still pointed into this string would
  // show `#` characters in the text() check below.
  text.assign(text.size(), '#');
  Policy renamed = policy->with_id("q");
  EXPECT_EQ(renamed.id(), "q");
  // Comparing addresses proves that the body is shared; an equal copy of it would fail here.
  EXPECT_EQ(&renamed.body(), &policy->body());
  EXPECT_EQ(renamed.text(), "permit(principal, action, resource) when { principal.a == \"x\" };");
}

TEST(PolicyRef, EqualForCopiesOfOneParsedPolicyOnly) {
  const std::string text = "permit(principal, action, resource);";
  auto policy = parse_policy("p", text);
  // Same text and same id as the first, so nothing but the separate parse can make the two refs
  // differ.
  auto same_text = parse_policy("p", text);
  ASSERT_TRUE(policy && same_text);
  const Policy copy = *policy;
  const PolicyRef ref(*policy);
  EXPECT_TRUE(ref);
  EXPECT_EQ(PolicyRef(copy), ref);
  // A new id does not make another policy: with_id() keeps the body, and the ref still compares
  // equal.
  EXPECT_EQ(PolicyRef(policy->with_id("q")), ref);
  // Equal refs must have equal hashes, or an unordered container would miss a policy looked up
  // through a copy.
  EXPECT_EQ(std::hash<PolicyRef>{}(PolicyRef(copy)), std::hash<PolicyRef>{}(ref));
  EXPECT_NE(PolicyRef(*same_text), ref);  // parsed apart: another policy
  // A default-made ref refers to no policy: it tests false and differs from a ref to a real one.
  EXPECT_FALSE(PolicyRef());
  EXPECT_NE(PolicyRef(), ref);
}

}  // namespace
}  // namespace halvern::cedar
