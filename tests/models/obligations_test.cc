#include "models/obligations.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/json_writer.h"

namespace halvern {
namespace {

// g++ 12 at -O3 (Release) warns that the map of some table rows may be read
// uninitialized when the rows are destroyed. Every member is initialized; no
// way of writing the rows (array, vector, designated or positional) avoids it.
#pragma GCC diagnostic push
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
TEST(Obligations, WritesOnlyWhatCarriesSomething) {
  struct Case {
    const char* name;
    Obligations obligations;
    std::string expected;
  };
  const Case cases[] = {
      {"Empty", {}, "{}"},
      {"RedactAndFalseLogValues", {.redact = {"ssn"}, .log_values = false}, R"({"redact":["ssn"],"log_values":false})"},
      {"ZeroMaxItems", {.max_items = 0U}, R"({"max_items":0})"},
      {"LargestMaxItems", {.max_items = std::numeric_limits<std::uint32_t>::max()}, R"({"max_items":4294967295})"},
      {"ExtraInKeyOrder", {.extra = {{"b", "2"}, {"a", "1"}, {"B", "3"}}}, R"({"extra":{"B":"3","a":"1","b":"2"}})"},
      {"Everything", {.redact = {"ssn", "dob"}, .max_items = 10U, .log_values = true, .extra = {{"notify", "owner"}}},
       R"({"redact":["ssn","dob"],"max_items":10,"log_values":true,"extra":{"notify":"owner"}})"},
  };
  for (const Case& c : cases) EXPECT_EQ(json::to_string(obligations_to_value(c.obligations)), c.expected) << c.name;
}
#pragma GCC diagnostic pop

TEST(Obligations, ExtraKeysSortByteWise) {
  Obligations obligations;
  obligations.extra = {{"\xC3\xA9", "e-acute"}, {"z", "zed"}};  // UTF-8 bytes sort after ASCII
  EXPECT_EQ(json::to_string(obligations_to_value(obligations)), "{\"extra\":{\"z\":\"zed\",\"\xC3\xA9\":\"e-acute\"}}");
  EXPECT_FALSE(obligations.empty());
  EXPECT_TRUE(Obligations{}.empty());
}

// Each row merges its steps, in order, into empty obligations.
TEST(Obligations, MergeKeepsEveryRedactionTheSmallestLimitAndLogsOnlyIfAllAllow) {
  struct Case {
    const char* name;
    std::vector<Obligations> steps;
    Obligations expected;
  };
  const Case cases[] = {
      {"RedactFirstSeenOrderNoDuplicates", {{.redact = {"a", "b"}}, {.redact = {"b", "c", "c"}}},
       {.redact = {"a", "b", "c"}}},
      {"SmallestMaxItems", {{.max_items = 50U}, {}, {.max_items = 20U}}, {.max_items = 20U}},
      {"OnlyMaxItems", {{}, {.max_items = 7U}}, {.max_items = 7U}},
      {"TrueThenFalseIsFalse", {{.log_values = true}, {.log_values = false}}, {.log_values = false}},
      {"FalseThenAbsentIsFalse", {{.log_values = false}, {}}, {.log_values = false}},
      {"TrueThenAbsentIsTrue", {{.log_values = true}, {}}, {.log_values = true}},
      {"AbsentThenTrueIsTrue", {{}, {.log_values = true}}, {.log_values = true}},
      {"NeitherSpeaks", {{}, {}}, {}},
      {"ExtraIsNotMerged", {{.extra = {{"k", "v"}}}}, {}},
  };
  for (const Case& c : cases) {
    Obligations merged;
    for (const Obligations& step : c.steps) merged.merge(step);
    EXPECT_EQ(merged, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace halvern
