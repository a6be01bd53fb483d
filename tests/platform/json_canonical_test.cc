// Canonical JSON text: key order, numbers kept apart by kind, the top-level
// keys left out, and any depth.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "deep_json.h"
#include "platform/json_canonical.h"
#include "platform/json_reader.h"

namespace halvern::json {
namespace {

// By default no key is left out.
std::string canonical(const Value& value, OmitKey omit = nullptr) {
  std::string out;
  append_canonical(out, value, omit);
  return out;
}

TEST(JsonCanonical, WritesOneTextPerMeaning) {
  struct Case {
    const char* name;
    std::string_view json;
    std::string_view expected;
  };
  // Byte order puts "Z" (0x5A) before "z" (0x7A), and "é", whose UTF-8 form starts with 0xC3,
  // after both. 5e1 is a double and becomes 50.0, so it matches the other double but not the
  // integer 50.
  const std::vector<Case> cases = {
      {"members in key order", R"({"b":1, "a":2})", R"({"a":2,"b":1})"},
      {"nested objects too, arrays kept in order", R"({"z":[{"y":1,"x":2},3,1],"a":{}})",
       R"({"a":{},"z":[{"x":2,"y":1},3,1]})"},
      {"keys in byte order", R"({"é":1,"z":2,"Z":3,"":4})", R"({"":4,"Z":3,"z":2,"é":1})"},
      {"an integer and a double stay apart", R"([50,50.0,5e1,-0.0,1e16])", "[50,50.0,50.0,-0.0,1e16]"},
      {"integers at both ends", "[18446744073709551615,-9223372036854775808]",
       "[18446744073709551615,-9223372036854775808]"},
      {"strings escaped as the writer does", R"(["a\"\\\n\u0001/"])", R"(["a\"\\\n\u0001/"])"},
      {"scalars", "[null,true,false,\"\"]", "[null,true,false,\"\"]"},
      {"a bare scalar", "\"x\"", "\"x\""},
      {"empty containers", "[{},[]]", "[{},[]]"},
  };
  for (const Case& c : cases) {
    const auto value = parse(c.json);
    // Stops the test here, because the next line would dereference a failed result.
    ASSERT_TRUE(value) << c.name;
    EXPECT_EQ(canonical(*value), c.expected) << c.name;
  }
}

// A non-finite double used to be written as null by the JSON writer, the
// same text as a real null.
TEST(JsonCanonical, NonFiniteDoublesAreNotNull) {
  // Built by hand, since JSON text has no way to spell these numbers.
  const Array numbers{Value(std::numeric_limits<double>::quiet_NaN()),
                      Value(std::numeric_limits<double>::infinity()),
                      Value(-std::numeric_limits<double>::infinity()), Value()};
  EXPECT_EQ(canonical(Value(numbers)), "[NaN,Infinity,-Infinity,null]");
}

TEST(JsonCanonical, LeavesOutOnlyTheOutermostKeysAsked) {
  // Chosen keys are dropped together with their values.
  const auto omit = [](std::string_view key) { return key == "drop"; };
  EXPECT_EQ(canonical(parse(R"({"drop":1,"k":{"drop":2},"a":[{"drop":3}]})").value(), omit),
            R"({"a":[{"drop":3}],"k":{"drop":2}})");
  EXPECT_EQ(canonical(parse(R"({"drop":1})").value(), omit), "{}");
  // The outermost value is an array, so the object inside it is already one level down and keeps
  // its key.
  EXPECT_EQ(canonical(parse(R"([{"drop":1}])").value(), omit), R"([{"drop":1}])");
}

TEST(JsonCanonical, DeepNestingNeedsNoStackPerLevel) {
  // The value is built directly because parse() with its default limit refuses such depth. A
  // writer that recursed per level would exhaust the stack here.
  EXPECT_EQ(canonical(testing_support::deep_value()), testing_support::deep_value_text());
}

}  // namespace
}  // namespace halvern::json
