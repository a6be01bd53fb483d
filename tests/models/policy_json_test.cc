/*
 * Feeds policy texts through parsing, defaulting and conversion and compares each outcome as one
 * line of text. load() chains the three steps and stops at the first failure, so a single string
 * comparison covers accepted and refused input alike. The table runs it over objects, arrays,
 * other JSON values and malformed text; the tests after the table look at generated ids, the
 * nesting limit and the defaulting step by itself. The clock reading is passed in as kNow, which
 * makes default dates exact, while generated ids differ between runs and are replaced by a marker.
 */
#include "models/policy_json.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "models/record_reader.h"
#include "platform/json_writer.h"

namespace halvern {
namespace {

// 2025-01-01T08:00:00.123456700Z: a clock reading with 100-nanosecond steps.
constexpr UtcTime kNow{1'735'718'400, 123'456'700};

// The three loading steps; the record written back as one line, or the
// error of the failing step.
std::string load(std::string_view text) {
  auto value = json::parse(text);
  // The prefix tells an error of the parser from one of the conversion, whose messages are
  // returned bare and carry no position.
  if (!value) return "syntax: " + value.error().to_string();
  // Must run before the conversion, which then finds the dates from kNow already in the object.
  fill_policy_defaults(*value, kNow);
  auto policy = policy_from_value(*value);
  if (!policy) return policy.error().to_string();
  // Index 14 is the version digit of a UUID, after eight digits, a hyphen, four digits and another
  // hyphen. The size is tested first, so a short id such as "p1" or an empty one is not indexed
  // there and prints as it is.
  const std::string id = policy->id.size() == 36 && policy->id[14] == '4' ? "<uuid>" : policy->id;
  return id + "|" + policy->name + "|" + policy->code + "|" + policy->description.value_or("<none>") + "|" +
         (policy->active ? "active" : "inactive") + "|" + format_rfc3339_z(policy->created_at) + "|" +
         format_rfc3339_z(policy->updated_at) + "|" + json::to_string(policy->metadata);
}

// The end of load()'s line, from the active flag on, for an object that gives no flag, dates or
// metadata. Both dates show the same kNow, down to its nine fraction digits.
const std::string kDefaults = "|active|2025-01-01T08:00:00.123456700Z|2025-01-01T08:00:00.123456700Z|null";
// The array form goes by position: id, name, code, description, active, created_at, updated_at,
// metadata. The last date has an offset, so it comes back two hours earlier in UTC, with its
// fraction padded to three digits: 05:08:10.500Z.
const std::string kFullArray =
    R"(["p1","n","c","d",false,"2024-05-06T07:08:09Z","2024-05-06T07:08:10.5+02:00",{"k":[1]}])";

struct Case {
  // Becomes part of the test's name, so it must be unique in the table and hold only characters
  // GoogleTest accepts there, such as letters and digits.
  const char* name;
  std::string text;
  // Either the whole line of an accepted policy or the whole error text; a changed message fails
  // the case too.
  std::string expected;
};

std::string case_name(const testing::TestParamInfo<Case>& info) { return info.param.name; }

class PolicyJsonTest : public testing::TestWithParam<Case> {};

TEST_P(PolicyJsonTest, LoadsOrRefuses) { EXPECT_EQ(load(GetParam().text), GetParam().expected); }

// For short arrays the reported length is the index of the first element that may not be absent:
// [] gives 1 because a missing id alone does not fail, and three elements give 4 because a missing
// description does not either. Seven elements pass, with null metadata. Surplus elements are
// noticed only after the eight were read, so a bad first element wins over a ninth one. In
// DateBeforeYearZeroInUtc, half past midnight at +01:00 is 23:30 of the day before in UTC, which
// falls in the year before 0000.
INSTANTIATE_TEST_SUITE_P(
    Forms, PolicyJsonTest,
    testing::Values(
        // Objects get the defaults they lack.
        Case{"Minimal", R"({"name":"n","code":"c"})", "<uuid>|n|c|<none>" + kDefaults},
        Case{"GivenValuesKept",
             R"({"id":"p1","name":"n","code":"c","description":"d","active":false,)"
             R"("created_at":"2025-01-01T10:00:00+02:00","updated_at":"2025-01-01t08:00:00.000000001utc","metadata":[1]})",
             "p1|n|c|d|inactive|2025-01-01T08:00:00Z|2025-01-01T08:00:00.000000001Z|[1]"},
        Case{"EmptyTextsPass", R"({"id":"","name":"","code":""})", "|||<none>" + kDefaults},
        Case{"NullDescriptionAndMetadata", R"({"name":"n","code":"c","description":null,"metadata":null})",
             "<uuid>|n|c|<none>" + kDefaults},
        Case{"MetadataKeptAsRead", R"({"name":"n","code":"c","metadata":{"b":1,"a":"x"}})",
             R"(<uuid>|n|c|<none>|active|2025-01-01T08:00:00.123456700Z|2025-01-01T08:00:00.123456700Z|{"b":1,"a":"x"})"},
        Case{"RepeatedKeyTakesLastValue", R"({"name":"a","code":"c","name":"b"})", "<uuid>|b|c|<none>" + kDefaults},
        Case{"UnknownKeysIgnored", R"({"Name":"x","name":"n","code":"c","extra":{"deep":[null]}})",
             "<uuid>|n|c|<none>" + kDefaults},
        // A present key is never replaced by a default.
        Case{"NullActive", R"({"name":"n","code":"c","active":null})",
             "invalid type: null, expected a boolean"},
        Case{"NullCreatedAt", R"({"name":"n","code":"c","created_at":null})",
             "invalid type: null, expected an RFC 3339 formatted date and time string"},
        Case{"NullUpdatedAt", R"({"name":"n","code":"c","updated_at":null})",
             "invalid type: null, expected an RFC 3339 formatted date and time string"},
        Case{"DateWithoutOffset", R"({"name":"n","code":"c","created_at":"2025-01-01T08:00:00"})",
             "premature end of input"},
        Case{"DateBeforeYearZeroInUtc", R"({"name":"n","code":"c","created_at":"0000-01-01T00:30:00+01:00"})",
             std::string(kUtcYearOutOfRange)},
        Case{"MalformedDate", R"({"name":"n","code":"c","updated_at":"yesterday"})",
             "input contains invalid characters"},
        Case{"ActiveAsString", R"({"name":"n","code":"c","active":"yes"})",
             R"(invalid type: string "yes", expected a boolean)"},
        Case{"IdAsNumber", R"({"id":5,"name":"n","code":"c"})", "invalid type: integer `5`, expected a string"},
        Case{"IdNull", R"({"id":null,"name":"n","code":"c"})", "invalid type: null, expected a string"},
        Case{"DescriptionAsNumber", R"({"name":"n","code":"c","description":1.5})",
             "invalid type: floating point `1.5`, expected a string"},
        // The first ill-typed value in the object's order decides.
        Case{"FirstBadValueInTextOrder", R"({"code":[],"name":{}})", "invalid type: sequence, expected a string"},
        Case{"MissingName", R"({"code":"c"})", "missing field `name`"},
        Case{"MissingNameBeforeCode", R"({})", "missing field `name`"},
        Case{"MissingCode", R"({"name":"n"})", "missing field `code`"},
        // Arrays get no defaults.
        Case{"FullArray", kFullArray, R"(p1|n|c|d|inactive|2024-05-06T07:08:09Z|2024-05-06T05:08:10.500Z|{"k":[1]})"},
        Case{"SevenElements", R"(["p1","n","c",null,true,"2024-05-06T07:08:09Z","2024-05-06T07:08:09Z"])",
             "p1|n|c|<none>|active|2024-05-06T07:08:09Z|2024-05-06T07:08:09Z|null"},
        Case{"EmptyArray", "[]", "invalid length 1, expected struct Policy with 8 elements"},
        Case{"OneElement", R"(["p1"])", "invalid length 1, expected struct Policy with 8 elements"},
        Case{"TwoElements", R"(["p1","n"])", "invalid length 2, expected struct Policy with 8 elements"},
        Case{"ThreeElements", R"(["p1","n","c"])", "invalid length 4, expected struct Policy with 8 elements"},
        Case{"FourElements", R"(["p1","n","c","d"])", "invalid length 4, expected struct Policy with 8 elements"},
        Case{"FiveElements", R"(["p1","n","c","d",true])", "invalid length 5, expected struct Policy with 8 elements"},
        Case{"SixElements", R"(["p1","n","c","d",true,"2024-05-06T07:08:09Z"])",
             "invalid length 6, expected struct Policy with 8 elements"},
        Case{"NineElements", R"(["p1","n","c","d",false,"2024-05-06T07:08:09Z","2024-05-06T07:08:09Z",null,0])",
             "invalid length 9, expected fewer elements in array"},
        Case{"NineElementsBadFirst", R"([1,"n","c","d",false,"2024-05-06T07:08:09Z","2024-05-06T07:08:09Z",null,0])",
             "invalid type: integer `1`, expected a string"},
        Case{"ArrayNullId", R"([null,"n","c"])", "invalid type: null, expected a string"},
        // Neither object nor array.
        Case{"String", R"("policy")", R"(invalid type: string "policy", expected struct Policy)"},
        Case{"Number", "-3", "invalid type: integer `-3`, expected struct Policy"},
        Case{"Bool", "true", "invalid type: boolean `true`, expected struct Policy"},
        Case{"Null", "null", "invalid type: null, expected struct Policy"},
        // Syntax: the reader's own errors with their positions.
        Case{"EmptyText", "", "syntax: EOF while parsing a value at line 1 column 0"},
        Case{"BareWord", "policy", "syntax: expected value at line 1 column 1"},
        Case{"TrailingText", R"({"name":"n","code":"c"} x)", "syntax: trailing characters at line 1 column 25"},
        Case{"TrailingWhiteSpace", "{\"name\":\"n\",\"code\":\"c\"} \n\t\r ", "<uuid>|n|c|<none>" + kDefaults}),
    case_name);

TEST(PolicyJsonTest, DefaultIdsAreFreshVersion4Uuids) {
  // The third group starts with the version, 4, and the fourth with 8, 9, a or b, the digits whose
  // top two bits are the variant 10. Only lower-case hex digits match.
  const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  const std::string first = default_policy_id();
  EXPECT_TRUE(std::regex_match(first, uuid)) << first;
  // A second call must give another id; a constant or cached one would pass the pattern but fail
  // here.
  EXPECT_NE(first, default_policy_id());
}

TEST(PolicyJsonTest, NestingLimitOfTheText) {
  // The object itself is the first level, so only levels - 1 arrays go inside it. The argument
  // must be at least 1, since 0 would wrap around in the unsigned subtraction.
  const auto nested = [](std::size_t levels) {
    return R"({"name":"n","code":"c","metadata":)" + std::string(levels - 1, '[') + std::string(levels - 1, ']') +
           "}";
  };
  // Only the start is compared, as the rest repeats 126 pairs of brackets; a refused text would
  // start with "syntax" instead.
  EXPECT_EQ(load(nested(127)).substr(0, 6), "<uuid>");
  // The text before the brackets is 34 characters long, and the 127th bracket opens level 128, so
  // the error stands at column 34 + 127 = 161.
  EXPECT_EQ(load(nested(128)), "syntax: recursion limit exceeded at line 1 column 161");
}

TEST(PolicyJsonTest, DefaultsOnlyForAbsentKeysOfObjects) {
  // An array is left alone even when it is empty, which is why short arrays reach the conversion
  // and fail there.
  json::Value array = json::Array{};
  fill_policy_defaults(array, kNow);
  EXPECT_EQ(json::to_string(array), "[]");

  // The date is malformed on purpose: filling looks at whether a key is present and leaves judging
  // its value to the conversion.
  auto object = json::parse(R"({"active":false,"updated_at":"x"})");
  ASSERT_TRUE(object);
  fill_policy_defaults(*object, kNow);
  // The new key goes behind the existing ones. No id is added here, so the fresh id that load()
  // sees for such objects comes from the conversion step. The default date is stored with the
  // offset +00:00, whereas load() prints dates with Z.
  EXPECT_EQ(json::to_string(*object),
            R"({"active":false,"updated_at":"x","created_at":"2025-01-01T08:00:00.123456700+00:00"})");
}

}  // namespace
}  // namespace halvern
