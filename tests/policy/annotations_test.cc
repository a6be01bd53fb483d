/*
 * Pins down how enforcement effects, tool narrowings and obligations are read from the annotations
 * in a policy's text. Most cases give only the annotations; with_annotations puts them on a
 * minimal policy, and the result is compared with the expected value. The readers differ on bad
 * input: an unknown effect name gives None and an empty tool list gives no narrowing, but a
 * malformed obligation is an error that names the policy. Text that does not parse yields no
 * effect and no obligations, without an error.
 */
#include "policy/annotations.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace halvern {
namespace {

// Puts the annotations on a line of their own before a policy head without conditions. Empty
// annotations leave just a blank line, so the policy still parses and the Absent case tests a
// missing annotation, not broken text.
std::string with_annotations(std::string_view annotations, std::string_view effect = "permit") {
  return std::string(annotations) + "\n" + std::string(effect) + "(principal, action, resource);";
}

// Serves every case struct here that has a name field. GoogleTest appends the result to the test's
// name, so names must be unique within a table and free of spaces and punctuation.
template <typename Case>
std::string case_name(const testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

// --- enforcement_effect -----------------------------------------------------------

struct EffectCase {
  const char* name;
  // The whole policy text, not just its annotations, so that TextDoesNotParse can supply a broken
  // one.
  std::string text;
  EnforcementEffect expected;
};

class EnforcementEffectTest : public testing::TestWithParam<EffectCase> {};

TEST_P(EnforcementEffectTest, ReadsTheExactName) {
  EXPECT_EQ(read_enforcement_effect(GetParam().text), GetParam().expected);
}

// The value is compared byte for byte and is not trimmed: "Terminate" and " terminate" both give
// None. Tool names and obligation values, in contrast, lose their outer blanks.
INSTANTIATE_TEST_SUITE_P(
    Annotations, EnforcementEffectTest,
    testing::Values(
        EffectCase{"Terminate", with_annotations(R"(@enforcement_effect("terminate"))"), EnforcementEffect::Terminate},
        EffectCase{"Quarantine", with_annotations(R"(@enforcement_effect("quarantine"))"),
                   EnforcementEffect::Quarantine},
        EffectCase{"SeverSubtree", with_annotations(R"(@enforcement_effect("sever_subtree"))"),
                   EnforcementEffect::SeverSubtree},
        EffectCase{"Revoke", with_annotations(R"(@enforcement_effect("revoke"))"), EnforcementEffect::Revoke},
        EffectCase{"Escalate", with_annotations(R"(@enforcement_effect("escalate"))"), EnforcementEffect::Escalate},
        EffectCase{"RequireApproval", with_annotations(R"(@enforcement_effect("require_approval"))"),
                   EnforcementEffect::RequireApproval},
        EffectCase{"Observe", with_annotations(R"(@enforcement_effect("observe"))"), EnforcementEffect::Observe},
        EffectCase{"Attenuate", with_annotations(R"(@enforcement_effect("attenuate"))"),
                   EnforcementEffect::Attenuate},
        EffectCase{"Capitalised", with_annotations(R"(@enforcement_effect("Terminate"))"), EnforcementEffect::None},
        EffectCase{"LeadingSpace", with_annotations(R"(@enforcement_effect(" terminate"))"),
                   EnforcementEffect::None},
        EffectCase{"EmptyValue", with_annotations(R"(@enforcement_effect(""))"), EnforcementEffect::None},
        EffectCase{"NoValue", with_annotations("@enforcement_effect"), EnforcementEffect::None},
        EffectCase{"Absent", with_annotations(""), EnforcementEffect::None},
        EffectCase{"TextDoesNotParse", "@enforcement_effect(\"terminate\") permit(", EnforcementEffect::None}),
    case_name<EffectCase>);

TEST(EnforcementEffectNameTest, NamesRoundTripAndNoneHasNoName) {
  // Covers values 0 to 7 and stops short of None, which is 255 and has no name. The round trip
  // holds only if the eight names are distinct. An effect added as 8 is not checked until this
  // bound is raised.
  for (int value = 0; value <= 7; ++value) {
    const auto effect = static_cast<EnforcementEffect>(value);
    const auto name = enforcement_effect_name(effect);
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(enforcement_effect_from_name(*name), effect);
  }
  EXPECT_EQ(enforcement_effect_name(EnforcementEffect::None), std::nullopt);
  // Fixes the number itself, so renumbering None fails here even if its name handling stays right.
  EXPECT_EQ(static_cast<int>(EnforcementEffect::None), 255);
  EXPECT_EQ(enforcement_effect_name(EnforcementEffect::RequireApproval), "require_approval");
}

// --- attenuation ----------------------------------------------------------------------

struct AttenuationCase {
  const char* name;
  std::string annotations;
  // Handed to the reader as an argument; the annotations in this table carry no effect of their
  // own. This lets OnlyForTheAttenuateEffect pair a valid allow list with Escalate and expect no
  // narrowing.
  EnforcementEffect effect;
  // Written as {} in the table for a default-made value, the result when nothing is narrowed.
  ToolAttenuation expected;
};

class ToolAttenuationTest : public testing::TestWithParam<AttenuationCase> {};

TEST_P(ToolAttenuationTest, ReadsTheNarrowing) {
  EXPECT_EQ(read_tool_attenuation(with_annotations(GetParam().annotations), GetParam().effect), GetParam().expected);
}

constexpr auto kAttenuate = EnforcementEffect::Attenuate;
constexpr auto kAllow = ToolAttenuationKind::AllowTools;
constexpr auto kDrop = ToolAttenuationKind::DropTools;

INSTANTIATE_TEST_SUITE_P(
    Annotations, ToolAttenuationTest,
    testing::Values(
        AttenuationCase{"AllowListInFirstOccurrenceOrder", R"(@attenuate_allow_tools("search, fetch,search,, x"))",
                        kAttenuate, {kAllow, {"search", "fetch", "x"}}},
        AttenuationCase{"AllowWinsOverDrop", R"(@attenuate_allow_tools("a") @attenuate_drop_tools("b"))", kAttenuate,
                        {kAllow, {"a"}}},
        AttenuationCase{"EmptyAllowListGivesNoneEvenWithDrop",
                        R"(@attenuate_allow_tools(" , ,") @attenuate_drop_tools("b"))", kAttenuate, {}},
        AttenuationCase{"DropList", "@attenuate_drop_tools(\"shell ,\u3000net\")", kAttenuate, {kDrop, {"shell", "net"}}},
        AttenuationCase{"EmptyDropList", R"(@attenuate_drop_tools(","))", kAttenuate, {}},
        AttenuationCase{"ReadOnly", R"(@attenuate_to("read_only"))", kAttenuate, {kAllow, {}}},
        AttenuationCase{"ReadOnlyCapitals", R"(@attenuate_to("READ_ONLY"))", kAttenuate, {}},
        AttenuationCase{"ReadOnlyWithSpace", R"(@attenuate_to("read_only "))", kAttenuate, {}},
        AttenuationCase{"DropWinsOverAttenuateTo", R"(@attenuate_drop_tools("a") @attenuate_to("read_only"))",
                        kAttenuate, {kDrop, {"a"}}},
        AttenuationCase{"NoAttenuationAnnotation", "", kAttenuate, {}},
        AttenuationCase{"OnlyForTheAttenuateEffect", R"(@attenuate_allow_tools("a"))", EnforcementEffect::Escalate,
                        {}}),
    case_name<AttenuationCase>);

TEST(ParseNameListTest, SplitsTrimsAndDropsRepeats) {
  // The pieces are " a ", "b", "\t a", "" and "c "; after trimming, the second a is a repeat and
  // the fourth piece is empty, which leaves a, b, c. The extra parentheses keep the macro from
  // splitting its arguments at the commas inside the braces.
  EXPECT_EQ(parse_name_list(" a ,b,\t a,,c "), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(parse_name_list(""), std::nullopt);
  // The no-break space counts as a blank, so every piece trims to nothing. The result is then
  // nullopt, not an empty vector.
  EXPECT_EQ(parse_name_list(" ,\u00A0, "), std::nullopt);
  EXPECT_EQ(parse_name_list("x"), std::vector<std::string>{"x"});
  // Byte comparison: case and inner blanks matter.
  EXPECT_EQ(parse_name_list("A,a,a b"), (std::vector<std::string>{"A", "a", "a b"}));
}

// --- obligations ------------------------------------------------------------------------

struct ObligationCase {
  const char* name;
  std::string annotations;
  std::optional<Obligations> expected;  // nullopt with an error text: refused
  // Empty means the read must succeed. Otherwise it holds the message without its "Policy syntax
  // error: " prefix, which the test adds, and the expected field is not looked at.
  std::string error = {};
};

class ObligationsTest : public testing::TestWithParam<ObligationCase> {};

TEST_P(ObligationsTest, ReadsOrRefuses) {
  // The id "p1" must match the one written into malformed(), since refusals quote it.
  const auto read = read_obligations(with_annotations(GetParam().annotations), "p1");
  if (!GetParam().error.empty()) {
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().kind(), AuthzErrorKind::PolicySyntax);
    EXPECT_EQ(read.error().message(), "Policy syntax error: " + GetParam().error);
    return;
  }
  ASSERT_TRUE(read.has_value()) << read.error().message();
  // Success holds an optional of its own: nullopt here means the policy was read and carries no
  // obligation, which is different from the refusal handled above.
  EXPECT_EQ(*read, GetParam().expected);
}

// Builds the refusal text with the value as the policy wrote it, before trimming: for " 1 2" the
// message keeps the leading blank. The expected part is one of the forms below or, for a bare
// prefix, a text of its own.
std::string malformed(std::string_view annotation, std::string_view value, std::string_view expected) {
  return "policy p1 rejected: malformed @" + std::string(annotation) + "(\"" + std::string(value) +
         "\"): expected " + std::string(expected) + " (a malformed obligation is never silently dropped)";
}

// The upper bound is 2^32 - 1, the largest value the std::uint32_t in max_items can hold;
// 4294967296 is refused and does not wrap to 0.
constexpr const char* kMaxItemsForm = "a decimal integer in 1..=4294967295 (ASCII digits only)";
constexpr const char* kLogValuesForm = "exactly `true` or `false`";
constexpr const char* kRedactForm = "a comma-separated list with at least one non-empty field name";

// The other fields keep their defaults, so the comparison also fails if the reader sets anything
// besides the limit.
Obligations max_items(std::uint32_t n) { return Obligations{.max_items = n}; }

// Outer blanks are trimmed before a value is checked, so " 25 " is 25 while " 1 2" is refused. Any
// other name after the prefix goes to extra with the prefix cut off: obligate_notify_channel is
// stored as notify_channel. There a missing value equals an empty one, whereas an empty max_items
// is refused. Names without the full "obligate_" prefix, such as obligatex, are ignored.
INSTANTIATE_TEST_SUITE_P(
    Annotations, ObligationsTest,
    testing::Values(
        ObligationCase{"None", R"(@id("x"))", std::nullopt},
        ObligationCase{"MaxItemsTrimmed", R"(@obligate_max_items(" 25 "))", max_items(25)},
        ObligationCase{"MaxItemsLargest", R"(@obligate_max_items("4294967295"))", max_items(4294967295U)},
        ObligationCase{"MaxItemsLeadingZeros", R"(@obligate_max_items("007"))", max_items(7)},
        ObligationCase{"MaxItemsTooLarge", R"(@obligate_max_items("4294967296"))", std::nullopt,
                       malformed("obligate_max_items", "4294967296", kMaxItemsForm)},
        ObligationCase{"MaxItemsZero", R"(@obligate_max_items("0"))", std::nullopt,
                       malformed("obligate_max_items", "0", kMaxItemsForm)},
        ObligationCase{"MaxItemsPlus", R"(@obligate_max_items("+5"))", std::nullopt,
                       malformed("obligate_max_items", "+5", kMaxItemsForm)},
        ObligationCase{"MaxItemsInnerSpace", R"(@obligate_max_items(" 1 2"))", std::nullopt,
                       malformed("obligate_max_items", " 1 2", kMaxItemsForm)},
        ObligationCase{"MaxItemsEmpty", R"(@obligate_max_items(""))", std::nullopt,
                       malformed("obligate_max_items", "", kMaxItemsForm)},
        ObligationCase{"MaxItemsNonAsciiDigit", "@obligate_max_items(\"\u0665\")", std::nullopt,
                       malformed("obligate_max_items", "\u0665", kMaxItemsForm)},
        ObligationCase{"LogValuesTrue", R"(@obligate_log_values("true"))", Obligations{.log_values = true}},
        ObligationCase{"LogValuesFalseWithSpace", R"(@obligate_log_values(" false"))",
                       Obligations{.log_values = false}},
        ObligationCase{"LogValuesCapital", R"(@obligate_log_values("True"))", std::nullopt,
                       malformed("obligate_log_values", "True", kLogValuesForm)},
        ObligationCase{"LogValuesYes", R"(@obligate_log_values("yes"))", std::nullopt,
                       malformed("obligate_log_values", "yes", kLogValuesForm)},
        ObligationCase{"LogValuesOne", R"(@obligate_log_values("1"))", std::nullopt,
                       malformed("obligate_log_values", "1", kLogValuesForm)},
        ObligationCase{"RedactTwo", R"(@obligate_redact("ssn, email"))", Obligations{.redact = {"ssn", "email"}}},
        ObligationCase{"RedactCommasOnly", R"(@obligate_redact(",,"))", std::nullopt,
                       malformed("obligate_redact", ",,", kRedactForm)},
        ObligationCase{"BarePrefix", R"(@obligate_("x"))", std::nullopt,
                       malformed("obligate_", "x", "a non-empty obligation name after `obligate_`")},
        ObligationCase{"ExtraTrimmed", R"(@obligate_notify_channel(" ops "))",
                       Obligations{.extra = {{"notify_channel", "ops"}}}},
        ObligationCase{"ExtraEmptyValue", R"(@obligate_x(""))", Obligations{.extra = {{"x", ""}}}},
        ObligationCase{"ExtraWithoutValue", "@obligate_x", Obligations{.extra = {{"x", ""}}}},
        ObligationCase{"NotObligations", R"(@obligate("1") @obligatex("2"))", std::nullopt},
        // obligate_max_items sorts before obligate_redact, so it is the one reported.
        ObligationCase{"FirstMalformedInNameOrder", R"(@obligate_redact(",") @obligate_max_items("0"))",
                       std::nullopt, malformed("obligate_max_items", "0", kMaxItemsForm)},
        ObligationCase{"AllTogether",
                       R"(@obligate_redact("a") @obligate_max_items("3") @obligate_log_values("true") @obligate_z("1"))",
                       Obligations{.redact = {"a"}, .max_items = 3, .log_values = true, .extra = {{"z", "1"}}}}),
    case_name<ObligationCase>);

// The raw string ends at its last parenthesis, so the policy text breaks off after "permit(". Its
// limit of "0" would be refused in a policy that parses; here the read succeeds with nothing. A
// plain TEST can share the fixture's name because the table's cases run under
// Annotations/ObligationsTest.
TEST(ObligationsTest, TextThatDoesNotParseHasNone) {
  const auto read = read_obligations(R"(@obligate_max_items("0") permit()", "p1");
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, std::nullopt);
}

// The error is made from the policy id alone, so the caller must already know that the policy is a
// forbid carrying obligations. It has the same prefix as the malformed-value errors.
TEST(ObligationsTest, ForbidRefusalText) {
  EXPECT_EQ(obligations_on_forbid_error("f1").message(),
            "Policy syntax error: policy f1 rejected: @obligate_* annotations are only valid on a permit; a forbid "
            "can never produce an Allow to obligate");
}

}  // namespace
}  // namespace halvern
