// The JSON reader: whole-text results and error texts with their positions,
// the pull interface used by record readers, the nesting limit, strings,
// numbers, and a seeded fuzz run.
#include <gtest/gtest.h>

#include <atomic>
#include <charconv>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/json_reader.h"
#include "platform/json_writer.h"
#include "platform/str_cat.h"

namespace halvern::json {
namespace {

// The compact text of the parsed value, or "error: " and the error text.
std::string outcome(std::string_view text) {
  // Success and failure fold into one string, so one table can hold both. Comparing compact text
  // rather than values also checks member order and number form: `2E+3` must come back as
  // `2000.0`, which shows it was kept as a double.
  const auto value = parse(text);
  return value ? to_string(*value) : "error: " + value.error().to_string();
}

// Drops the value and keeps only success or the positioned error, for calls whose result has no
// text to compare, such as skip_value or end_variant_object. It is a template because those
// results carry different types.
template <typename T>
std::string outcome_of(const Result<T>& result) {
  if (result) return "ok";
  return "error: " + result.error().to_string();
}

// What `expected` holds depends on the helper a table is run through: compact JSON for outcome,
// the bare decoded string for string_outcome and read_record, and in each of them "error: " with
// message and position on failure.
struct Case {
  const char* name;
  std::string text;
  std::string expected;
};

// A failed row does not stop the table: EXPECT_EQ records it under its name and the remaining rows
// still run.
void run_parse_table(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(outcome(c.text), c.expected) << c.name;
}

TEST(JsonReader, SyntaxErrorsArePositioned) {
  // Which end-of-text message appears depends on what had to come next. `[1` could still be
  // closed, so it is an unfinished list; `[1,` must go on with an element, so it is an unfinished
  // value. Likewise a number out of range is reported only at its last byte, as in `1e400` at
  // column 5, after its grammar has been read to the end.
  run_parse_table({
      {"empty", "", "error: EOF while parsing a value at line 1 column 0"},
      {"blank lines", "  \n ", "error: EOF while parsing a value at line 2 column 1"},
      {"bad byte", "x", "error: expected value at line 1 column 1"},
      {"trailing", "1 x", "error: trailing characters at line 1 column 3"},
      {"trailing comma in array", "[1,]", "error: trailing comma at line 1 column 4"},
      {"trailing comma in object", R"({"a":1,})", "error: trailing comma at line 1 column 8"},
      {"trailing comma on next line", "[\n1,\n]", "error: trailing comma at line 3 column 1"},
      {"open array", "[1", "error: EOF while parsing a list at line 1 column 2"},
      {"open array after comma", "[1,", "error: EOF while parsing a value at line 1 column 3"},
      {"missing comma", "[1 2]", "error: expected `,` or `]` at line 1 column 4"},
      {"leading comma", "[,1]", "error: expected value at line 1 column 2"},
      {"open object", "{", "error: EOF while parsing an object at line 1 column 1"},
      {"key without colon at end", R"({"a")", "error: EOF while parsing an object at line 1 column 4"},
      {"missing colon", R"({"a" 1})", "error: expected `:` at line 1 column 6"},
      {"missing member comma", R"({"a":1 "b":2})", "error: expected `,` or `}` at line 1 column 8"},
      {"number key", "{1:2}", "error: key must be a string at line 1 column 2"},
      {"second key not a string", R"({"a":1,2:3})", "error: key must be a string at line 1 column 8"},
      {"open string", R"("abc)", "error: EOF while parsing a string at line 1 column 4"},
      {"bad escape", R"("\x")", "error: invalid escape at line 1 column 3"},
      {"short hex escape", R"("\u12")", "error: EOF while parsing a string at line 1 column 6"},
      {"bad hex escape", R"("\u12G4")", "error: invalid escape at line 1 column 7"},
      {"control character", "\"a\x01\"",
       "error: control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"raw line feed in string", "\"a\nb\"",
       "error: control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
      {"short literal", "nul", "error: EOF while parsing a value at line 1 column 3"},
      {"wrong literal", "nulx", "error: expected ident at line 1 column 4"},
      {"wrong true", "trUe", "error: expected ident at line 1 column 3"},
      {"lone minus", "-", "error: EOF while parsing a value at line 1 column 1"},
      {"minus letter", "-x", "error: invalid number at line 1 column 2"},
      {"leading zero", "01", "error: invalid number at line 1 column 2"},
      {"point at end", "1.", "error: EOF while parsing a value at line 1 column 2"},
      {"point letter", "1.x", "error: invalid number at line 1 column 3"},
      {"exponent at end", "1e", "error: EOF while parsing a value at line 1 column 2"},
      {"exponent letter", "1e+x", "error: invalid number at line 1 column 4"},
      {"too large", "1e400", "error: number out of range at line 1 column 5"},
      {"too large negative", "-2e308", "error: number out of range at line 1 column 6"},
      {"exponent beyond 32 bits", "1e99999999999", "error: number out of range at line 1 column 12"},
      {"error inside nesting", "{\"a\": [1, {\"b\": tru}]}", "error: expected ident at line 1 column 20"},
  });
}

TEST(JsonReader, NumberKindsAndRanges) {
  // Kinds are checked apart from the text table because the written text of 0 would look the same
  // as UInt or as Int. Integers without a sign are UInt up to 2^64-1, those with a minus are Int
  // down to -2^63, and one step beyond either bound becomes a Double. `-0` is a Double as well,
  // since an integer has no negative zero.
  const std::vector<std::pair<std::string, Kind>> kinds = {
      {"0", Kind::UInt},
      {"18446744073709551615", Kind::UInt},
      {"-1", Kind::Int},
      {"-9223372036854775808", Kind::Int},
      {"-9223372036854775809", Kind::Double},
      {"18446744073709551616", Kind::Double},
      {"-0", Kind::Double},
      {"1.0", Kind::Double},
      {"1e2", Kind::Double},
  };
  for (const auto& [text, kind] : kinds) {
    const auto value = parse(text);
    ASSERT_TRUE(value) << text;
    EXPECT_EQ(value->kind(), kind) << text;
  }
  // Too large is an error but too small is not: `1e-400` reads as zero and keeps its sign. The
  // digits matter along with the exponent, so `0e99999999999` is zero although `1e99999999999` is
  // out of range, and an exponent that does not fit 32 bits must not wrap into a small one.
  run_parse_table({
      {"u64 max", "18446744073709551615", "18446744073709551615"},
      {"i64 min", "-9223372036854775808", "-9223372036854775808"},
      {"2^64 is a double", "18446744073709551616", "1.8446744073709552e19"},
      {"below i64 min is a double", "-9223372036854775809", "-9.223372036854776e18"},
      {"negative zero keeps its sign", "-0", "-0.0"},
      {"long fraction", "0.1000000000000000055511151231257827", "0.1"},
      {"underflow is zero", "1e-400", "0.0"},
      {"negative underflow", "-1e-400", "-0.0"},
      {"zero with huge exponent", "0e99999999999", "0.0"},
      {"huge negative exponent", "5e-99999999999", "0.0"},
      {"smallest subnormal", "5e-324", "5e-324"},
      {"largest double", "1.7976931348623157e308", "1.7976931348623157e308"},
      {"upper exponent", "2E+3", "2000.0"},
  });
}

// Decimal texts of every length and scale read as the correctly rounded
// double (std::from_chars is the reference).
TEST(JsonReader, DoublesAreCorrectlyRounded) {
  // The fixed seed makes a failing text come back on each run. Values are drawn with `%` rather
  // than a standard distribution, because the engine's sequence is fixed by the C++ standard while
  // a distribution's results may differ between libraries.
  std::mt19937_64 random(7);
  for (int i = 0; i < 20000; ++i) {
    // The digits can go past 2^53, where a double no longer holds each integer exactly, so
    // rounding is really exercised.
    std::string digits = std::to_string(random() % 100000000000000000ULL);
    const std::size_t point = random() % digits.size();
    // The text is valid JSON by construction. At least one digit stands before the point, and the
    // added 0 puts one after it even when the point falls behind the last digit: digits 1234 with
    // point 1 give `12.340`, with point 3 `1234.0`.
    std::string text = str_cat(i % 2 ? "-" : "", digits.substr(0, point + 1), ".", digits.substr(point + 1), "0");
    // The cast comes before the subtraction because the random value is unsigned and would wrap
    // below zero. The exponent runs from -30 to 30.
    if (i % 3 == 0) text += str_cat("e", static_cast<int>(random() % 61) - 30);
    double expected = 0;
    // The reference reads the magnitude only, starting one byte later for odd `i`, where the text
    // begins with a minus, and the sign is put back afterwards. Rounding to nearest is symmetric,
    // so this equals rounding the negative number itself.
    std::from_chars(text.data() + (i % 2), text.data() + text.size(), expected);
    if (i % 2) expected = -expected;
    const auto value = parse(text);
    ASSERT_TRUE(value) << text;
    // The comparison is exact, since a result one unit off in the last place would be wrong
    // rounding. It does not tell 0.0 from -0.0, which compare equal; the negative zero rows of the
    // number table cover the sign.
    EXPECT_EQ(value->as_double(), expected) << text;
  }
}

TEST(JsonReader, StringsUtf8AndSurrogates) {
  run_parse_table({
      {"short escapes", R"("\"\\\/\b\f\n\r\t")", R"("\"\\/\b\f\n\r\t")"},
      {"unicode escape", R"("\u00e9\u0000")", "\"\xC3\xA9\\u0000\""},
      {"surrogate pair", R"("\ud83d\ude00")", "\"\xF0\x9F\x98\x80\""},
      {"raw multibyte", "\"\xE2\x82\xAC\xF0\x9F\x98\x80\"", "\"\xE2\x82\xAC\xF0\x9F\x98\x80\""},
      {"lone leading surrogate", R"("\ud800")", "error: unexpected end of hex escape at line 1 column 8"},
      {"leading surrogate then other escape", R"("\ud800\n")",
       "error: unexpected end of hex escape at line 1 column 9"},
      {"leading surrogate then non-surrogate", R"("\ud800\u0041")",
       "error: lone leading surrogate in hex escape at line 1 column 13"},
      {"lone trailing surrogate", R"("\udc00")", "error: lone leading surrogate in hex escape at line 1 column 7"},
      {"leading surrogate at end", R"("\ud800)", "error: EOF while parsing a string at line 1 column 7"},
      {"invalid byte", "\"a\xFF\"", "error: invalid unicode code point at line 1 column 4"},
      {"encoded surrogate", "\"\xED\xA0\x80\"", "error: invalid unicode code point at line 1 column 5"},
      {"overlong slash", "\"\xC0\xAF\"", "error: invalid unicode code point at line 1 column 4"},
      {"truncated sequence", "\"\xE2\x82\"", "error: invalid unicode code point at line 1 column 4"},
      {"above U+10FFFF", "\"\xF4\x90\x80\x80\"", "error: invalid unicode code point at line 1 column 6"},
      {"open string wins over bad byte", "\"\xFF", "error: EOF while parsing a string at line 1 column 2"},
      {"invalid byte in key", "{\"\xFF\":1}", "error: invalid unicode code point at line 1 column 4"},
  });
}

// Strings are scanned in blocks of sixteen bytes, the last one overlapping or
// padded: what stops the scan is found wherever it falls, also at the very end
// of the text.
TEST(JsonReader, StringBytesAtEveryOffsetAroundTheBlockSize) {
  // Lengths 0 to 40 cover strings shorter than a block, exactly one or two blocks long, and with a
  // rest after either. Each length is tried with the end of the text, a closing quote, a two-byte
  // character, an escape and a control character.
  for (std::size_t length = 0; length <= 40; ++length) {
    const std::string plain(length, 'a');
    EXPECT_EQ(outcome('"' + plain), "error: EOF while parsing a string at line 1 column " + std::to_string(length + 1))
        << length;
    EXPECT_EQ(outcome('"' + plain + '"'), '"' + plain + '"') << length;
    EXPECT_EQ(outcome('"' + plain + "\xC3\xA9\""), '"' + plain + "\xC3\xA9\"") << length;
    EXPECT_EQ(outcome('"' + plain + "\\n\""), '"' + plain + "\\n\"") << length;
    // There is no closing quote here, yet the control character is reported and not the open
    // string, since the scan stops at it first. Its column is the opening quote plus `length` plus
    // one: with 15 letters it is byte 17.
    EXPECT_EQ(outcome('"' + plain + "\x01"),
              "error: control character (\\u0000-\\u001F) found while parsing a string at line 1 column " +
                  std::to_string(length + 2))
        << length;
  }
}

TEST(JsonReader, ObjectsKeepFirstPositionAndLastValue) {
  run_parse_table({
      {"repeated key", R"({"b":1,"a":2,"b":3})", R"({"b":3,"a":2})"},
      {"nested", R"({"a":[{"x":null},[],{}],"b":true})", R"({"a":[{"x":null},[],{}],"b":true})"},
      {"white space everywhere", " { \"a\" :\t[ 1 ,\r\n2 ] } ", R"({"a":[1,2]})"},
      {"escaped keys", R"({"a\u0062":{"c\u0064":1,"cd":2},"x\u0079":3})", R"({"ab":{"cd":2},"xy":3})"},
  });
  // Escaped keys of many open objects at once (their frames move as the stack grows).
  std::string nested;
  std::string expected;
  for (int i = 0; i < 40; ++i) {
    nested += R"({"\u006b)" + std::to_string(i) + R"(":)";
    expected += R"({"k)" + std::to_string(i) + R"(":)";
  }
  EXPECT_EQ(outcome(nested + "0" + std::string(40, '}')), expected + "0" + std::string(40, '}'));
}

TEST(JsonReader, LargeObjectIsReadWithoutQuadraticLookup) {
  std::string text = "{";
  for (int i = 0; i < 10000; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
  // The repeat comes last, when the object already holds 10000 members. It must overwrite k5 in
  // place: the size stays 10000, the value becomes -1, and k5 is still the sixth entry. Were
  // lookups linear, the loop above would cost about fifty million key comparisons.
  text += ",\"k5\":-1}";
  const auto value = parse(text);
  ASSERT_TRUE(value);
  const Object& object = value->as_object();
  EXPECT_EQ(object.size(), 10000U);
  EXPECT_EQ(*object.find("k9999"), Value(9999));
  EXPECT_EQ(*object.find("k5"), Value(-1));
  EXPECT_EQ(object.entries()[5].first, "k5");
}

// Reads the next value as a string and reports the outcome.
std::string string_outcome(std::string_view text) {
  // Calls read_string directly and returns the decoded content without quotes. finish is not
  // called, so text after the first value goes unnoticed here.
  Reader reader(text);
  const auto result = reader.read_string();
  return result ? *result : "error: " + result.error().to_string();
}

// A scalar of the wrong type is read before it is reported, so the column is that of its last
// byte: 4 for `null`. An array or object is left unread and the column stays in front of its
// bracket: 0 for `[1]`, 1 for ` {}`. Floating point numbers are described by value and not by
// spelling, which turns `1e2` into `100.0`.
TEST(JsonReader, InvalidTypeDescribesWhatWasFound) {
  const std::vector<Case> cases = {
      {"integer", "5", "error: invalid type: integer `5`, expected a string at line 1 column 1"},
      {"negative", " -3", "error: invalid type: integer `-3`, expected a string at line 1 column 3"},
      {"float", "1.5", "error: invalid type: floating point `1.5`, expected a string at line 1 column 3"},
      {"integral float", "1e2", "error: invalid type: floating point `100.0`, expected a string at line 1 column 3"},
      {"null", "null", "error: invalid type: null, expected a string at line 1 column 4"},
      {"boolean", "false", "error: invalid type: boolean `false`, expected a string at line 1 column 5"},
      {"sequence is not consumed", "[1]", "error: invalid type: sequence, expected a string at line 1 column 0"},
      {"map is not consumed", " {}", "error: invalid type: map, expected a string at line 1 column 1"},
      {"bad byte", "?", "error: expected value at line 1 column 1"},
      {"end of text", " ", "error: EOF while parsing a value at line 1 column 1"},
      {"string", R"("ok")", "ok"},
  };
  for (const Case& c : cases) EXPECT_EQ(string_outcome(c.text), c.expected) << c.name;

  Reader reader("\"q\\\"\\\\\\n\\t\\u0001\\u0000\xC2\x85\xC3\xA9'\"");
  EXPECT_EQ(reader.invalid_type("a boolean").message,
            "invalid type: string \"q\\\"\\\\\\n\\t\\u{1}\\0\\u{85}\xC3\xA9'\", expected a boolean");

  // Separators and format characters would break or disguise the message line.
  Reader separators("\"a\u2028b\u202Ec\u00A0\"");
  EXPECT_EQ(separators.invalid_type("a boolean").message,
            R"(invalid type: string "a\u{2028}b\u{202e}c\u{a0}", expected a boolean)");
}

// A value already parsed is described as the reader describes its text; a
// string is quoted as Rust's Debug formatting does, or as JSON text when
// asked (the Cedar schema reader's messages), which differ in their escapes.
TEST(JsonReader, DescribesAParsedValueAsItsText) {
  struct Described {
    const char* name;
    Value value;
    std::string debug;
    std::string json;
  };
  const Described cases[] = {
      {"null", Value(), "null", "null"},
      {"true", Value(true), "boolean `true`", "boolean `true`"},
      {"false", Value(false), "boolean `false`", "boolean `false`"},
      {"negative", Value(-3), "integer `-3`", "integer `-3`"},
      {"unsigned", Value(std::uint64_t{18446744073709551615U}), "integer `18446744073709551615`",
       "integer `18446744073709551615`"},
      {"integral double", Value(100.0), "floating point `100.0`", "floating point `100.0`"},
      {"double", Value(1.5), "floating point `1.5`", "floating point `1.5`"},
      {"plain string", Value("ok"), R"(string "ok")", R"(string "ok")"},
      {"escapes", Value("q\"\\\n\t\x01\x7f"), R"(string "q\"\\\n\t\u{1}\u{7f}")",
       "string \"q\\\"\\\\\\n\\t\\u0001\x7f\""},
      {"array", Value(Array{Value(1)}), "sequence", "sequence"},
      {"object", Value(Object()), "map", "map"},
  };
  for (const Described& c : cases) {
    EXPECT_EQ(describe_unexpected(c.value), c.debug) << c.name;
    EXPECT_EQ(describe_unexpected(c.value, Quoting::Json), c.json) << c.name;
  }
}

// Reads one number from `text` with the given reader method, expecting `what`.
template <typename T>
std::string number_outcome(std::string_view text, Result<T> (Reader::*read)(std::string_view), const char* what) {
  // T is deduced from the member pointer, so one helper serves the three integer readers. A call
  // through a member pointer cannot use default arguments, which is why `what` is passed each
  // time.
  Reader reader(text);
  const auto r = (reader.*read)(what);
  return r ? std::to_string(*r) : "error: " + r.error().to_string();
}

TEST(JsonReader, IntegerReadersCheckRanges) {
  const auto u32 = [](std::string_view text) { return number_outcome(text, &Reader::read_u32, "u32"); };
  const auto u64 = [](std::string_view text) { return number_outcome(text, &Reader::read_u64, "u64"); };
  const auto i64 = [](std::string_view text) { return number_outcome(text, &Reader::read_i64, "i64"); };
  // Two different errors are kept apart. An integer outside the range is an invalid value, as
  // 4294967296 = 2^32 is for u32; anything that is not an integer is an invalid type, even `1.0`,
  // whose value would fit.
  EXPECT_EQ(u32("4294967295"), "4294967295");
  EXPECT_EQ(u32("4294967296"), "error: invalid value: integer `4294967296`, expected u32 at line 1 column 10");
  EXPECT_EQ(u32("-1"), "error: invalid value: integer `-1`, expected u32 at line 1 column 2");
  EXPECT_EQ(u32("1.0"), "error: invalid type: floating point `1.0`, expected u32 at line 1 column 3");
  EXPECT_EQ(u32("\"1\""), "error: invalid type: string \"1\", expected u32 at line 1 column 3");
  EXPECT_EQ(u64("18446744073709551615"), "18446744073709551615");
  EXPECT_EQ(u64("-5"), "error: invalid value: integer `-5`, expected u64 at line 1 column 2");
  EXPECT_EQ(i64("-9223372036854775808"), "-9223372036854775808");
  EXPECT_EQ(i64("9223372036854775807"), "9223372036854775807");
  EXPECT_EQ(i64("9223372036854775808"),
            "error: invalid value: integer `9223372036854775808`, expected i64 at line 1 column 19");

  Reader reader("7");
  // An integer text is accepted where a double is asked for; the reverse is refused above.
  const auto f = reader.read_f64();
  ASSERT_TRUE(f);
  EXPECT_EQ(*f, 7.0);
}

// A small record reader in the style of the model readers: {"name": string,
// "tags": [string...]} or ["name", [tags]]; unknown keys skipped.
std::string read_record(std::string_view text) {
  Reader reader(text);
  const auto fail = [](const Error& e) { return "error: " + e.to_string(); };
  // Only an array takes the positional form. Whatever else comes next, also a wrong type or a bad
  // byte, goes on to begin_object, which produces the error: `true` gives an invalid type
  // expecting struct Record.
  if (reader.peek() == Reader::Next::Array) {
    if (auto begun = reader.begin_array("struct Record"); !begun) return fail(begun.error());
    std::string name;
    for (std::size_t count = 0; count < 2; ++count) {
      // Must be asked before each element, as it also deals with the comma between elements. When
      // it answers no, the closing bracket has not been read yet, so `["x"]` reports length 1 at
      // column 4, the byte before the bracket.
      const auto more = reader.has_next_element();
      if (!more) return fail(more.error());
      if (!*more) return fail(reader.invalid_length(count, "struct Record with 2 elements"));
      if (count == 0) {
        const auto item = reader.read_string();
        if (!item) return fail(item.error());
        name = *item;
      } else if (auto skipped = reader.skip_value(); !skipped) {
        return fail(skipped.error());
      }
    }
    // A third element is caught here, since the loop reads just two: `["a",1,2]` fails at the 2,
    // column 8. finish then makes sure that nothing but white space follows the record.
    if (auto end = reader.end_array(); !end) return fail(end.error());
    if (auto end = reader.finish(); !end) return fail(end.error());
    return name;
  }
  if (auto begun = reader.begin_object("struct Record"); !begun) return fail(begun.error());
  // An optional and not an empty string, so that a name given as "" counts as present both for the
  // duplicate check and for the missing field check.
  std::optional<std::string> name;
  while (true) {
    // Two layers to test: the result fails on a syntax error, and the optional inside it is empty
    // once the object has ended.
    const auto key = reader.next_key();
    if (!key) return fail(key.error());
    if (!*key) break;
    if (**key != "name") {
      // The value of an unknown key must still be consumed, or the following next_key would start
      // at that value instead of at a comma or brace.
      if (auto skipped = reader.skip_value(); !skipped) return fail(skipped.error());
      continue;
    }
    // Tested before the second value is read, so the duplicate is reported at its key even if its
    // value is malformed too.
    if (name) return fail(reader.duplicate_field("name"));
    const auto value = reader.read_string();
    if (!value) return fail(value.error());
    name = *value;
  }
  // Known only after the closing brace, so that is the position given: column 11 for
  // `{"other":1}`. It comes before finish, so a missing field takes precedence over trailing text.
  if (!name) return fail(reader.missing_field("name"));
  if (auto end = reader.finish(); !end) return fail(end.error());
  return *name;
}

TEST(JsonReader, PullInterfaceSupportsRecordReaders) {
  const std::vector<Case> cases = {
      {"object", R"({"x":[1,{"y":"\ud800"}],"name":"a\u0062"})", "ab"},
      {"array", R"(["n", [1]])", "n"},
      {"missing field after the brace", R"({"other":1})", "error: missing field `name` at line 1 column 11"},
      {"duplicate after the key", R"({"name":"a","name" :"a"})", "error: duplicate field `name` at line 1 column 19"},
      {"short array", R"(["x"])", "error: invalid length 1, expected struct Record with 2 elements at line 1 column 4"},
      {"empty array", "[]", "error: invalid length 0, expected struct Record with 2 elements at line 1 column 1"},
      {"long array", R"(["a",1,2])", "error: trailing characters at line 1 column 8"},
      {"trailing comma", R"(["a",1,])", "error: trailing comma at line 1 column 8"},
      {"trailing comma before element", R"(["a",])", "error: trailing comma at line 1 column 6"},
      {"wrong type", "true", "error: invalid type: boolean `true`, expected struct Record at line 1 column 4"},
      {"skipped value checked", R"({"x":[1 2],"name":"a"})", "error: expected `,` or `]` at line 1 column 9"},
      // A skipped number is checked for its grammar only, not its magnitude.
      {"skipped numbers of any magnitude", R"({"x":[1e400,-2e308,1e99999999999,0.5e-99999],"name":"a"})", "a"},
      {"skipped number without exponent digits", R"({"x":1e,"name":"a"})",
       "error: invalid number at line 1 column 8"},
      {"skipped number with a leading zero", R"({"x":01,"name":"a"})", "error: invalid number at line 1 column 7"},
      {"skipped number without fraction digits", R"({"x":1.})", "error: invalid number at line 1 column 8"},
      {"skipped sign alone", R"({"x":-})", "error: invalid number at line 1 column 7"},
      {"skipped number at the end", R"({"x":1e+)", "error: EOF while parsing a value at line 1 column 8"},
      {"trailing text", R"({"name":"a"} x)", "error: trailing characters at line 1 column 14"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_record(c.text), c.expected) << c.name;
}

TEST(JsonReader, VariantsAndPeekErrors) {
  Reader none("\"x\"");
  ASSERT_TRUE(none.read_string());
  // The wording follows the number of known variants: none, one, two joined by "or", and from
  // three on a list after "one of". The position is where the reader stands, here the closing
  // quote of the string just read.
  EXPECT_EQ(none.unknown_variant("x", {}).to_string(), "unknown variant `x`, there are no variants at line 1 column 3");
  EXPECT_EQ(none.unknown_variant("x", {"a"}).message, "unknown variant `x`, expected `a`");
  EXPECT_EQ(none.unknown_variant("x", {"a", "b"}).message, "unknown variant `x`, expected `a` or `b`");
  EXPECT_EQ(none.unknown_variant("x", {"a", "b", "c"}).message, "unknown variant `x`, expected one of `a`, `b`, `c`");

  Reader tagged(R"( {"custom" : "x"} )");
  // The calls have a fixed order: begin, the tag as a plain string, the colon, one value, end.
  // Unlike next_key in the record reader, reading the tag with read_string leaves the colon to a
  // separate read_colon.
  ASSERT_TRUE(tagged.begin_variant_object());
  EXPECT_EQ(tagged.read_string("variant identifier").value_or(""), "custom");
  ASSERT_TRUE(tagged.read_colon());
  EXPECT_EQ(tagged.read_string().value_or(""), "x");
  EXPECT_TRUE(tagged.end_variant_object());
  EXPECT_EQ(tagged.depth(), 0U);
  EXPECT_TRUE(tagged.finish());

  Reader two(R"({"a":null,"b":null})");
  ASSERT_TRUE(two.begin_variant_object());
  ASSERT_TRUE(two.read_string());
  ASSERT_TRUE(two.read_colon());
  ASSERT_EQ(two.consume_null().value_or(false), true);
  // A variant object has exactly one member, so a comma after the first value is an error. The
  // column is 9, the last byte of `null`, and not that of the comma.
  EXPECT_EQ(outcome_of(two.end_variant_object()), "error: expected value at line 1 column 9");

  Reader null_value(" null");
  // peek_error points at the byte about to be read, after any white space: the n in column 2.
  EXPECT_EQ(null_value.peek_error("expected value").to_string(), "expected value at line 1 column 2");
  Reader unknown(R"("Research"})");
  ASSERT_TRUE(unknown.read_string());
  // The string ends at column 10, but the error is placed on the brace that closes the object
  // around it, column 11.
  EXPECT_EQ(unknown.error_after_closing("unknown variant", '}').to_string(), "unknown variant at line 1 column 11");
}

// Readers on different threads share nothing (the builder's stacks are per thread).
TEST(JsonReader, ThreadsReadIndependently) {
  const std::string text = R"({"a":[1,{"b":"c"},[[],{}]],"d":"\u00e9"})";
  const Value expected = parse(text).value();
  std::vector<std::thread> threads;
  std::atomic<int> mismatches{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        // Each seventh round parses only the first 20 bytes, which end inside open arrays. The
        // failure leaves work half done on this thread, and the next round must still give the
        // full value.
        const auto value = parse(i % 7 ? text : text.substr(0, 20));
        // Threads only count mismatches in an atomic, and the check waits until they are joined.
        // The join also keeps `text` and `expected`, captured by reference, alive for as long as
        // they are used.
        if ((i % 7 != 0) != (value && *value == expected)) ++mismatches;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
}

// The result is already compact JSON, so the same string serves as input and as expected output:
// two levels are `[[]]`.
std::string nested_arrays(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// 127 levels are accepted and the bracket that would open the 128th is the error. For objects,
// each `{"a":` has 5 bytes, so the 128th brace is byte 127 * 5 + 1 = 636. A million brackets fail
// at the same place, so the depth used does not grow with the input.
TEST(JsonReader, NestingLimit) {
  EXPECT_EQ(outcome(nested_arrays(127)), nested_arrays(127));
  EXPECT_EQ(outcome(nested_arrays(128)), "error: recursion limit exceeded at line 1 column 128");
  std::string objects;
  for (int i = 0; i < 128; ++i) objects += "{\"a\":";
  EXPECT_EQ(outcome(objects), "error: recursion limit exceeded at line 1 column 636");
  EXPECT_EQ(outcome(std::string(1'000'000, '[')), "error: recursion limit exceeded at line 1 column 128");

  // Inside a record object (level 1), a value may open 126 more levels.
  for (const bool skip : {false, true}) {
    // The record's own brace is level 1, so 126 arrays reach the limit's last allowed level and
    // 127 exceed it. `{"context":` has 11 bytes, which puts the 127th bracket at column 138.
    // Reading and skipping must stop at the same bracket.
    for (const std::size_t levels : {126U, 127U}) {
      const std::string text = "{\"context\":" + nested_arrays(levels) + "}";
      Reader reader(text);
      ASSERT_TRUE(reader.begin_object("struct Request"));
      ASSERT_TRUE(reader.next_key());
      const std::string result = skip ? outcome_of(reader.skip_value()) : outcome_of(reader.read_value());
      EXPECT_EQ(result, levels == 126 ? "ok" : "error: recursion limit exceeded at line 1 column 138")
          << levels << (skip ? " skipped" : " read");
    }
  }
  EXPECT_EQ(outcome(nested_arrays(20)), nested_arrays(20));
  // A limit of n allows n - 1 open levels, as the default 128 allows 127. A larger request is
  // capped: with 5000 asked for, the 1024th bracket still fails.
  EXPECT_EQ(outcome_of(parse(nested_arrays(5), 5)), "error: recursion limit exceeded at line 1 column 5");
  EXPECT_EQ(outcome_of(parse(nested_arrays(1100), 5000)), "error: recursion limit exceeded at line 1 column 1024");
}

// Seeded mutations of a realistic document and of random bytes: the reader
// never crashes, every error is positioned inside the text, every accepted
// text writes back to a text that reads as an equal value, and skipping
// agrees with reading when no \u escape or out-of-range number is involved.
TEST(JsonReader, FuzzedInputsNeverCrash) {
  const std::string seed_text =
      R"({"principal":"Agent::\"a1\"","n":[1,-2,3.5e-3,18446744073709551616,true,false,null],)"
      R"("s":"\u00e9\ud83d\ude00\n","o":{"k":{"deep":[[{}],[]]}},"e":"")";
  // Mostly bytes that mean something to the grammar: structure, number parts, letters of the
  // literals and white space. The rest are a control character, the two bytes of a valid UTF-8
  // character, and 0xFF, which is not valid in UTF-8.
  const std::string alphabet = "{}[]:,\"\\-+.eE0123456789 \ntrufalsn\x01\xC3\xA9\xFF";
  std::mt19937 random(20240611);
  std::vector<std::string> inputs;
  // Each prefix from the empty text to the whole document, so the text ends once inside every
  // token, escape and nesting level of it.
  for (std::size_t cut = 0; cut <= seed_text.size(); ++cut) inputs.push_back(seed_text.substr(0, cut));
  for (int i = 0; i < 3000; ++i) {
    std::string text = seed_text;
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int k = 0; k < edits; ++k) {
      // The size is never zero here: at most four bytes are erased from a text much longer than
      // that, so the remainder is defined.
      const std::size_t at = random() % text.size();
      const char c = alphabet[random() % alphabet.size()];
      switch (random() % 3) {
        case 0: text[at] = c; break;
        case 1: text.insert(at, 1, c); break;
        default: text.erase(at, 1); break;
      }
    }
    inputs.push_back(std::move(text));
  }
  for (int i = 0; i < 2000; ++i) {
    std::string text(random() % 40, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    inputs.push_back(std::move(text));
  }
  for (const std::string& text : inputs) {
    const auto value = parse(text);
    Reader skipper(text);
    // finish is needed for a fair comparison, because parse also rejects text after the value
    // while skip_value stops behind it.
    const bool skipped = skipper.skip_value() && skipper.finish();
    const bool out_of_range = !value && value.error().message == "number out of range";
    if (text.find("\\u") == std::string::npos && !out_of_range) {
      EXPECT_EQ(value.has_value(), skipped) << text;
    }
    if (!value) {
      EXPECT_GE(value.error().line, 1U) << text;
      EXPECT_LE(value.error().column, text.size()) << text;
      continue;
    }
    // Values are compared and not texts, since the input may contain white space, repeated keys or
    // other spellings of a number that the writer does not reproduce.
    const auto again = parse(to_string(*value));
    ASSERT_TRUE(again) << text;
    EXPECT_EQ(*again, *value) << text;
  }
}

}  // namespace
}  // namespace halvern::json
