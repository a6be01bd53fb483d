// The JSON writer: string escaping, the double layout, integers, and the
// streaming Writer's separators.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/json_reader.h"
#include "platform/json_writer.h"

namespace halvern::json {
namespace {

TEST(JsonWriter, StringEscaping) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"quote backslash tab U+0001", "\"\\\t\x01", R"("\"\\\t\u0001")"},
      {"short escapes", "\b\f\n\r", R"("\b\f\n\r")"},
      {"other controls in lower-case hex", std::string("\x00\x1f", 2), R"("\u0000\u001f")"},
      {"slash, DEL and non-ASCII as they are", "/\x7f\xC3\xA9", "\"/\x7f\xC3\xA9\""},
      {"empty", "", R"("")"},
  };
  for (const Case& c : cases) {
    std::string out;
    append_string(out, c.text);
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

// Strings are scanned in blocks of sixteen bytes, the last one overlapping or
// padded: a byte that needs escaping is found wherever it falls.
TEST(JsonWriter, EscapesAtEveryOffsetAroundTheBlockSize) {
  const std::vector<std::pair<char, std::string>> specials = {
      {'"', R"(\")"}, {'\\', R"(\\)"}, {'\n', R"(\n)"}, {'\x1f', R"(\u001f)"}, {'\x7f', "\x7f"}, {' ', " "}};
  for (std::size_t length = 1; length <= 40; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      for (const auto& [byte, written] : specials) {
        std::string text(length, 'a');
        text[at] = byte;
        std::string out;
        append_string(out, text);
        EXPECT_EQ(out, '"' + std::string(at, 'a') + written + std::string(length - at - 1, 'a') + '"')
            << "length " << length << ", byte " << int(byte) << " at " << at;
      }
    }
  }
}

TEST(JsonWriter, DoubleLayout) {
  const std::vector<std::pair<double, std::string>> cases = {
      {0.1, "0.1"},
      {2.0, "2.0"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1e16, "1e16"},
      {9999999999999998.0, "9999999999999998.0"},
      {1e15, "1000000000000000.0"},
      {123456.789, "123456.789"},
      {1e-5, "0.00001"},
      {1.5e-5, "0.000015"},
      {9.99e-6, "9.99e-6"},
      {1e-7, "1e-7"},
      {1.5e-7, "1.5e-7"},
      {-2.5e-300, "-2.5e-300"},
      {1.2345678901234568e17, "1.2345678901234568e17"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e308"},
      {std::nan(""), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& [value, expected] : cases) {
    std::string out;
    append_double(out, value);
    EXPECT_EQ(out, expected) << expected;
    if (std::isfinite(value)) {
      const auto back = parse(out);
      ASSERT_TRUE(back) << out;
      EXPECT_EQ(back->as_double(), value) << out;
    }
  }
}

TEST(JsonWriter, ValuesAreCompactAndKeepKeyOrder) {
  Object inner;
  inner.set("z", Value(std::numeric_limits<std::int64_t>::min()));
  inner.set("a", Value(std::numeric_limits<std::uint64_t>::max()));
  Object outer;
  outer.set("b", Value(Array{Value(), Value(true), Value(1.5), Value("x")}));
  outer.set("a", Value(std::move(inner)));
  outer.set("b", Value(Array{}));
  EXPECT_EQ(to_string(Value(std::move(outer))),
            R"({"b":[],"a":{"z":-9223372036854775808,"a":18446744073709551615}})");
}

TEST(JsonWriter, StreamingWriterInsertsSeparators) {
  Writer writer;
  writer.begin_object()
      .key("decision")
      .string("Allow")
      .key("n")
      .begin_array()
      .integer(-1)
      .unsigned_integer(2)
      .number(3.0)
      .null()
      .boolean(false)
      .begin_object()
      .end_object()
      .end_array()
      .key("v")
      .value(Value(Array{Value(1), Value(2)}))
      .end_object();
  EXPECT_EQ(writer.text(), R"({"decision":"Allow","n":[-1,2,3.0,null,false,{}],"v":[1,2]})");
  EXPECT_EQ(writer.take(), R"({"decision":"Allow","n":[-1,2,3.0,null,false,{}],"v":[1,2]})");
}

// Writing takes no thread stack per level of nesting: 300,000 levels used
// to overflow the stack.
TEST(JsonWriter, DeepNestingNeedsNoStackPerLevel) {
  constexpr std::size_t kLevels = 300'000;
  Value value(7);
  for (std::size_t level = 0; level < kLevels; ++level) {
    if (level % 2 == 0) {
      Array array;
      array.push_back(std::move(value));
      value = Value(std::move(array));
    } else {
      Object object;
      object.set("k", std::move(value));
      value = Value(std::move(object));
    }
  }
  std::string expected;
  for (std::size_t pair = 0; pair < kLevels / 2; ++pair) expected += "{\"k\":[";
  expected += '7';
  for (std::size_t pair = 0; pair < kLevels / 2; ++pair) expected += "]}";
  EXPECT_EQ(to_string(value), expected);
}

TEST(JsonWriter, ReadBackGivesTheSameValue) {
  const std::string text =
      R"({"s":"a\"\\\n\u0001é😀","n":[0,-1,18446744073709551615,-9223372036854775808,0.1,1e300,-0.0],)"
      R"("o":{"k":[{},[],null,true]}})";
  const auto value = parse(text);
  ASSERT_TRUE(value);
  const std::string written = to_string(*value);
  EXPECT_EQ(written, text);
  EXPECT_EQ(parse(written).value(), *value);
}

}  // namespace
}  // namespace halvern::json
