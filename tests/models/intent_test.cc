/*
 * Checks how intent declarations, categories and risk levels are read from JSON, refused with an
 * exact message and position, and written or shown again. The text goes into a json::Reader, a
 * deserialize function pulls the value out, and helpers turn the outcome, value or error, into one
 * string that table rows compare. The plain tests after the tables cover defaults, a round trip,
 * the nesting limit, the name functions and damaged input. A reader moves forward through its
 * text, so the helpers make a new one per call.
 */
#include "models/intent.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/json_writer.h"

namespace halvern {
namespace {

// "null" for no intent, the record written back as compact JSON, or the error.
std::string read_intent(std::string_view text) {
  json::Reader reader(text);
  // The result has two layers: the outer one holds a value or an error, the inner one is empty
  // when the JSON was null. Hence `!intent` for failure, `*intent` for the null check and
  // `**intent` for the record.
  auto intent = deserialize_intent_declaration(reader);
  if (!intent) return intent.error().to_string();
  // A complete value followed by more text is still refused: in the TrailingText row the record
  // itself reads well and the `x` after it is the error.
  if (auto end = reader.finish(); !end) return end.error().to_string();
  return *intent ? json::to_string(intent_declaration_to_value(**intent)) : "null";
}

// Shared by the category and risk helpers: `read` takes the reader and returns a value or an
// error, `show` turns the value into text. Unlike read_intent it stops after the value without
// calling finish(), so a row's error comes from the deserialize function itself.
template <typename Read, typename Show>
std::string read_with(std::string_view text, Read read, Show show) {
  json::Reader reader(text);
  auto value = read(reader);
  if (!value) return value.error().to_string();
  return show(*value);
}

std::string read_category(std::string_view text) {
  return read_with(text, deserialize_intent_category, display_intent_category);
}

std::string read_risk(std::string_view text) {
  return read_with(text, deserialize_risk_level, [](RiskLevel level) { return std::string(risk_level_title(level)); });
}

// The minimal declaration, written back: every default in place.
const std::string kMinimal =
    R"({"objective":"x","category":"research","risk_level":"medium","justification":null,)"
    R"("parent_intent_id":null,"goal_id":null,"expires_at":null,"risk_acknowledgment":null,)"
    R"("expected_actions":[],"expected_resources":[],"human_approved":false,"approved_by":null,)"
    R"("approval_token":null,"metadata":null})";

// The ten names in the order the unknown-variant message lists them. Rows put this between the
// refused name and the position, so adding or reordering a category means changing this text too.
const std::string kCategoryChoices =
    "expected one of `customer_support`, `data_analysis`, `content_generation`, `system_administration`, "
    "`financial_operation`, `external_integration`, `research`, `code_generation`, `security_compliance`, "
    "`custom`";

struct Case {
  const char* name;
  std::string text;
  std::string expected;
};

// Puts the row's name into the test name. GoogleTest wants these unique within a suite and built
// from letters and digits, so new rows need names of that form.
std::string case_name(const testing::TestParamInfo<Case>& info) { return info.param.name; }

class IntentReadTest : public testing::TestWithParam<Case> {};

TEST_P(IntentReadTest, ReadsOrRefuses) { EXPECT_EQ(read_intent(GetParam().text), GetParam().expected); }

// Columns count the characters consumed on the current line. DuplicateObjective fails at 28
// because the first entry and its comma end at 17 and the second key spans 18 to 28. A number of
// the wrong type is consumed first (JustificationNumber, 56), an opening bracket isn't
// (ExpiresAtArray, 52, the colon). In array form two elements are enough and the other twelve take
// defaults. Optional fields accept null, while the lists, the flag and the two enums refuse it.
INSTANTIATE_TEST_SUITE_P(
    Forms, IntentReadTest,
    testing::Values(
        Case{"Null", " null ", "null"},
        Case{"MinimalObject", R"({"objective":"x","category":"research"})", kMinimal},
        Case{"MinimalArray", R"(["x","research"])", kMinimal},
        Case{"FullArray", R"(["x","research","medium",null,null,null,null,null,[],[],false,null,null,null])", kMinimal},
        Case{"UnknownKeysSkipped", R"({"objective":"x","n":{"a":[1,{"b":null}]},"category":"research","m":[[]]})",
             kMinimal},
        Case{"EscapedKey", R"({"obj\u0065ctive":"x","category":"research"})", kMinimal},
        Case{"NullOptionals", R"({"objective":"x","category":"research","justification":null,"expires_at":null})",
             kMinimal},
        Case{"Empty", "", "EOF while parsing a value at line 1 column 0"},
        Case{"String", R"("x")", R"(invalid type: string "x", expected struct IntentDeclaration at line 1 column 3)"},
        Case{"Number", "5", "invalid type: integer `5`, expected struct IntentDeclaration at line 1 column 1"},
        Case{"EmptyArray", "[]", "invalid length 0, expected struct IntentDeclaration with 14 elements at line 1 column 2"},
        Case{"OneElement", R"([ "x" ])",
             "invalid length 1, expected struct IntentDeclaration with 14 elements at line 1 column 7"},
        Case{"FifteenElements", R"(["x","research","high",null,null,null,null,null,[],[],false,null,null,null,1])",
             "trailing characters at line 1 column 76"},
        Case{"TrailingCommaInArray", R"(["x","research",])", "trailing comma at line 1 column 17"},
        Case{"DuplicateObjective", R"({"objective":"x","objective":"x","category":"research"})",
             "duplicate field `objective` at line 1 column 28"},
        Case{"DuplicateOnLaterLine", "{\n\"objective\":\"x\",\n\"objective\":\"y\"}",
             "duplicate field `objective` at line 3 column 11"},
        Case{"MissingBoth", "{}", "missing field `objective` at line 1 column 2"},
        Case{"MissingCategory", R"({"objective":"x"})", "missing field `category` at line 1 column 17"},
        Case{"NullObjective", R"({"objective":null,"category":"research"})",
             "invalid type: null, expected a string at line 1 column 17"},
        Case{"NumberInArray", R"([5,"research"])", "invalid type: integer `5`, expected a string at line 1 column 2"},
        Case{"CategoryCapitalised", R"({"objective":"x","category":"Research"})",
             "unknown variant `Research`, " + kCategoryChoices + " at line 1 column 38"},
        Case{"CategoryBareCustomLast", R"({"objective":"x","category":"custom"})",
             "invalid type: unit variant, expected newtype variant at line 1 column 37"},
        Case{"CategoryBareCustomFirst", R"({"category":"custom","objective":"x"})",
             "invalid type: unit variant, expected newtype variant at line 1 column 20"},
        Case{"CategoryBareCustomInArray", R"(["x","custom" ])",
             "invalid type: unit variant, expected newtype variant at line 1 column 15"},
        Case{"CategoryBareCustomBeforeComma", R"(["x","custom",null])",
             "invalid type: unit variant, expected newtype variant at line 1 column 14"},
        Case{"CategoryNull", R"({"objective":"x","category":null})", "expected value at line 1 column 29"},
        Case{"CategoryNameNotAString", R"({"objective":"x","category":{-1.5:null}})",
             "invalid type: floating point `-1.5`, expected variant identifier at line 1 column 33"},
        Case{"RiskLevelNameNotAString", R"(["x","research",{7:null}])",
             "invalid type: integer `7`, expected variant identifier at line 1 column 18"},
        Case{"CategoryOnThirdLine", "{\"objective\":\"x\",\n  \"category\":\n  5}", "expected value at line 3 column 3"},
        Case{"RiskLevelNull", R"({"objective":"x","category":"research","risk_level":null})",
             "expected value at line 1 column 53"},
        Case{"RiskLevelCapitalised", R"({"objective":"x","category":"research","risk_level":"Critical"})",
             "unknown variant `Critical`, expected one of `low`, `medium`, `high`, `critical` at line 1 column 62"},
        Case{"JustificationNumber", R"({"objective":"x","category":"research","justification":5})",
             "invalid type: integer `5`, expected a string at line 1 column 56"},
        Case{"ExpiresAtWithoutOffset", R"({"objective":"x","category":"research","expires_at":"2025-01-01T00:00:00"})",
             "premature end of input at line 1 column 73"},
        Case{"ExpiresAtMonth13", R"({"objective":"x","category":"research","expires_at":"2025-13-01T00:00:00Z"})",
             "input is out of range at line 1 column 74"},
        Case{"ExpiresAtPastYear9999InUtc",
             R"({"objective":"x","category":"research","expires_at":"9999-12-31T23:00:00-01:00"})",
             "date and time out of range: its UTC year is outside 0000-9999 at line 1 column 79"},
        Case{"ExpiresAtArray", R"({"objective":"x","category":"research","expires_at":[]})",
             "invalid type: sequence, expected an RFC 3339 formatted date and time string at line 1 column 52"},
        Case{"ActionsNull", R"({"objective":"x","category":"research","expected_actions":null})",
             "invalid type: null, expected a sequence at line 1 column 62"},
        Case{"ActionsWithNumber", R"({"objective":"x","category":"research","expected_actions":["a",5]})",
             "invalid type: integer `5`, expected a string at line 1 column 64"},
        Case{"HumanApprovedNull", R"({"objective":"x","category":"research","human_approved":null})",
             "invalid type: null, expected a boolean at line 1 column 60"},
        Case{"MalformedSkippedValue", R"({"objective":"x","category":"research","other":{"a":})",
             "expected value at line 1 column 53"},
        Case{"TrailingCommaInObject", R"({"objective":"x","category":"research",})", "trailing comma at line 1 column 40"},
        Case{"TrailingText", R"({"objective":"x","category":"research"} x)", "trailing characters at line 1 column 41"}),
    case_name);

class CategoryReadTest : public testing::TestWithParam<Case> {};

TEST_P(CategoryReadTest, ReadsOrRefuses) { EXPECT_EQ(read_category(GetParam().text), GetParam().expected); }

// A category is a name or an object with exactly one entry, whose value is null for plain names
// and a string, possibly empty, for custom. SecondEntry fails at column 13, the end of "x",
// because a comma can't follow. A bare "custom" carries no text and is refused, here without a
// position; inside a record the error gets one, such as the closing brace at column 37 in
// CategoryBareCustomLast.
INSTANTIATE_TEST_SUITE_P(
    Forms, CategoryReadTest,
    testing::Values(
        Case{"Name", R"("financial_operation")", "financial_operation"},
        Case{"UnitObject", R"({ "research" : null })", "research"},
        Case{"Custom", R"({"custom":"ops"})", "custom:ops"},
        Case{"EmptyCustom", R"({"custom":""})", "custom:"},
        Case{"Unknown", R"("Research")", "unknown variant `Research`, " + kCategoryChoices + " at line 1 column 10"},
        Case{"UnknownInObject", R"({"Research":null})",
             "unknown variant `Research`, " + kCategoryChoices + " at line 1 column 11"},
        Case{"BareCustomHasNoPosition", R"("custom")", "invalid type: unit variant, expected newtype variant"},
        Case{"CustomNull", R"({"custom":null})", "invalid type: null, expected a string at line 1 column 14"},
        Case{"UnitWithValue", R"({"research":[1]})", "invalid type: sequence, expected unit at line 1 column 12"},
        Case{"SecondEntry", R"({"custom":"x","y":1})", "expected value at line 1 column 13"},
        Case{"EmptyObject", "{ }", "expected value at line 1 column 3"},
        Case{"NumberName", "{5:null}", "invalid type: integer `5`, expected variant identifier at line 1 column 2"},
        Case{"NullName", "{ null:null}", "invalid type: null, expected variant identifier at line 1 column 6"},
        Case{"BooleanName", R"({false:"x"})", "invalid type: boolean `false`, expected variant identifier at line 1 column 6"},
        Case{"SequenceName", R"({["research"]:null})", "invalid type: sequence, expected variant identifier at line 1 column 1"},
        Case{"MapName", R"({{}:null})", "invalid type: map, expected variant identifier at line 1 column 1"},
        Case{"BareWordName", "{research:null}", "expected value at line 1 column 2"},
        Case{"MissingColon", R"({"research" null})", "expected `:` at line 1 column 13"},
        Case{"Unclosed", R"({"research":null)", "EOF while parsing an object at line 1 column 16"},
        Case{"OpenBraceOnly", "{", "EOF while parsing an object at line 1 column 1"},
        Case{"Null", "null", "expected value at line 1 column 1"},
        Case{"Array", "[]", "expected value at line 1 column 1"},
        Case{"Nothing", "   ", "EOF while parsing a value at line 1 column 3"}),
    case_name);

class RiskReadTest : public testing::TestWithParam<Case> {};

TEST_P(RiskReadTest, ReadsOrRefuses) { EXPECT_EQ(read_risk(GetParam().text), GetParam().expected); }

// Levels take the same two forms as categories, but none carries text, so the object value must be
// null: `{"low":1}` fails at column 8, once the number is read. Matching is case-sensitive, so
// "High" is refused although it is a level's title.
INSTANTIATE_TEST_SUITE_P(
    Forms, RiskReadTest,
    testing::Values(Case{"Low", R"("low")", "Low"}, Case{"Critical", R"("critical")", "Critical"},
                    Case{"UnitObject", R"({"high":null})", "High"},
                    Case{"Capitalised", R"("High")",
                         "unknown variant `High`, expected one of `low`, `medium`, `high`, `critical` at line 1 column 6"},
                    Case{"UnitWithValue", R"({"low":1})", "invalid type: integer `1`, expected unit at line 1 column 8"},
                    Case{"Null", "null", "expected value at line 1 column 1"}),
    case_name);

TEST(IntentDeclaration, MinimalRecordTakesTheDefaults) {
  json::Reader reader(R"({"objective":"x","category":"research"})");
  const auto intent = deserialize_intent_declaration(reader);
  // Both layers must hold a value before `**intent` below, which would otherwise be undefined.
  ASSERT_TRUE(intent.has_value() && intent->has_value());
  const IntentDeclaration& d = **intent;
  EXPECT_EQ(d.risk_level, RiskLevel::Medium);
  EXPECT_TRUE(d.expected_actions.empty() && d.expected_resources.empty());
  EXPECT_FALSE(d.human_approved);
  EXPECT_TRUE(d.metadata.is_null());
  // These seven optional fields must hold nothing; an empty string would count as present and fail
  // here.
  EXPECT_FALSE(d.justification || d.parent_intent_id || d.goal_id || d.expires_at || d.risk_acknowledgment ||
               d.approved_by || d.approval_token);
}

TEST(IntentDeclaration, FullRecordRoundTripsAndKeepsMetadataOrder) {
  const std::string text =
      R"({"objective":"summarise","category":{"custom":""},"risk_level":"critical","justification":"j",)"
      R"("parent_intent_id":"p","goal_id":"g","expires_at":"2025-01-01T00:00:00.25+02:00",)"
      R"("risk_acknowledgment":"ack","expected_actions":["read","list"],"expected_resources":["doc/*"],)"
      R"("human_approved":true,"approved_by":"alice","approval_token":"t","metadata":{"z":1,"a":[true,null]}})";
  const std::string written = read_intent(text);
  // The record isn't echoed byte for byte: the time moves to UTC and its fraction gets three
  // digits, so midnight at +02:00 with .25 becomes 22:00:00.250Z on the day before. Metadata keeps
  // z ahead of a, and the empty custom text stays an object.
  EXPECT_EQ(written,
            R"({"objective":"summarise","category":{"custom":""},"risk_level":"critical","justification":"j",)"
            R"("parent_intent_id":"p","goal_id":"g","expires_at":"2024-12-31T22:00:00.250Z",)"
            R"("risk_acknowledgment":"ack","expected_actions":["read","list"],"expected_resources":["doc/*"],)"
            R"("human_approved":true,"approved_by":"alice","approval_token":"t","metadata":{"z":1,"a":[true,null]}})");
  // Reading the written object gives back an equal record.
  json::Reader first(text);
  json::Reader second(written);
  const auto original = deserialize_intent_declaration(first);
  const auto reread = deserialize_intent_declaration(second);
  ASSERT_TRUE(original.has_value() && reread.has_value());
  EXPECT_EQ(*original, *reread);
}

// Deep free-form input is refused by the nesting limit, not by the stack:
// the intent object is level 1, so metadata may open 126 more levels.
TEST(IntentDeclaration, DeepMetadataIsRefusedAtTheNestingLimit) {
  // Builds a record whose metadata is that many arrays, one inside the other. The text before the
  // first bracket is 50 characters long, so bracket n sits in column 50 + n.
  const auto nested = [](int levels) {
    return R"({"objective":"x","category":"research","metadata":)" + std::string(levels, '[') +
           std::string(levels, ']') + "}";
  };
  // With the record itself, 126 brackets make 127 open levels, which is accepted. The search
  // succeeds only on a written record, as the error text has no such key.
  EXPECT_NE(read_intent(nested(126)).find(R"("metadata":[[[)"), std::string::npos);
  // The 127th bracket would open level 128 and is refused in column 50 + 127 = 177. The far deeper
  // input below stops at the same column, so its extra depth adds no recursion.
  EXPECT_EQ(read_intent(nested(127)), "recursion limit exceeded at line 1 column 177");
  EXPECT_EQ(read_intent(nested(100'000)), "recursion limit exceeded at line 1 column 177");
}

TEST(IntentTexts, NamesTitlesAndDisplayForms) {
  EXPECT_EQ(display_intent_category({IntentCategoryKind::FinancialOperation, {}}), "financial_operation");
  EXPECT_EQ(display_intent_category(IntentCategory::custom("ops")), "custom:ops");
  EXPECT_EQ(display_intent_category(IntentCategory::custom("")), "custom:");
  EXPECT_EQ(risk_level_title(RiskLevel::Critical), "Critical");
  EXPECT_EQ(risk_level_name(RiskLevel::Low), "low");
  EXPECT_LT(RiskLevel::Low, RiskLevel::Medium);
  EXPECT_LT(RiskLevel::High, RiskLevel::Critical);
  EXPECT_EQ(static_cast<int>(RiskLevel::Low), 1);

  // The name functions take a reader besides the name, but the name to look up is the first
  // argument, so the text "x" plays no part in the expected results.
  json::Reader reader("x");
  EXPECT_EQ(intent_category_from_name("security_compliance", reader), IntentCategoryKind::SecurityCompliance);
  // The name alone resolves here; a bare "custom" is refused only when deserialize_intent_category
  // reads it as a complete value.
  EXPECT_EQ(intent_category_from_name("custom", reader), IntentCategoryKind::Custom);
  EXPECT_FALSE(intent_category_from_name("Research", reader).has_value());
  EXPECT_EQ(risk_level_from_name("high", reader), RiskLevel::High);
  EXPECT_EQ(risk_level_from_name("HIGH", reader).error().message,
            "unknown variant `HIGH`, expected one of `low`, `medium`, `high`, `critical`");
}

}  // namespace
}  // namespace halvern

namespace halvern {
namespace {

// Every prefix and a seeded set of byte mutations of a full declaration read
// to a value or an error, never a crash or a hang.
TEST(IntentDeclaration, TruncatedAndMutatedInputNeverCrashes) {
  const std::string text =
      R"({"objective":"o","category":{"custom":"c"},"risk_level":{"high":null},"expires_at":"2025-01-01T00:00:00Z",)"
      R"("expected_actions":["a"],"human_approved":true,"metadata":{"k":[1,2.5,"\u00e9",null]},"x":[{}]})";
  std::size_t accepted = 0;
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    // A written record begins with a brace, unlike the error texts, so the first character is
    // enough to tell them apart.
    if (read_intent(text.substr(0, cut)).front() == '{') ++accepted;
  }
  EXPECT_EQ(accepted, 1U);  // only the whole text
  // The fixed seed gives the same 2000 inputs on each run, so a failure can be repeated.
  std::uint32_t seed = 12345;
  // Linear congruential step on the captured seed; the unsigned arithmetic wraps modulo 2^32,
  // which is well defined.
  const auto next = [&seed] { return seed = seed * 1664525U + 1013904223U; };
  // Mostly characters with a meaning in JSON. The dash in 0-9 is a plain character, not a range,
  // and the last two bytes aren't valid UTF-8 on their own.
  const std::string bytes = "{}[]\",:\\ 0-9enulltrue\x80\xff";
  // No result is compared, since one to three overwritten bytes may still leave valid JSON; only a
  // crash or a hang would show.
  for (int round = 0; round < 2000; ++round) {
    std::string mutated = text;
    for (int edits = 1 + next() % 3; edits > 0; --edits) {
      // Since C++17 the right side of an assignment is evaluated first, so the byte is drawn
      // before the place and the sequence doesn't depend on the compiler.
      mutated[next() % mutated.size()] = bytes[next() % bytes.size()];
    }
    (void)read_intent(mutated);
  }
}

}  // namespace
}  // namespace halvern
