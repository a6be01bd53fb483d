#include "models/obligations.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/json_writer.h"

namespace halvern {
namespace {

TEST(Obligations, WritesOnlyWhatCarriesSomething) {
  struct Case {
    const char* name;
    Obligations obligations;
    std::string expected;
  };
  const Case cases[] = {
      {"Empty", {}, "{}"},
      {"RedactAndFalseLogValues", {{"ssn"}, std::nullopt, false, {}}, R"({"redact":["ssn"],"log_values":false})"},
      {"ZeroMaxItems", {{}, 0U, std::nullopt, {}}, R"({"max_items":0})"},
      {"LargestMaxItems", {{}, std::numeric_limits<std::uint32_t>::max(), std::nullopt, {}},
       R"({"max_items":4294967295})"},
      {"ExtraInKeyOrder", {{}, std::nullopt, std::nullopt, {{"b", "2"}, {"a", "1"}, {"B", "3"}}},
       R"({"extra":{"B":"3","a":"1","b":"2"}})"},
      {"Everything", {{"ssn", "dob"}, 10U, true, {{"notify", "owner"}}},
       R"({"redact":["ssn","dob"],"max_items":10,"log_values":true,"extra":{"notify":"owner"}})"},
  };
  for (const Case& c : cases) EXPECT_EQ(json::to_string(obligations_to_value(c.obligations)), c.expected) << c.name;
}

TEST(Obligations, ExtraKeysSortByteWise) {
  Obligations obligations;
  obligations.extra = {{"\xC3\xA9", "e-acute"}, {"z", "zed"}};  // UTF-8 bytes sort after ASCII
  EXPECT_EQ(json::to_string(obligations_to_value(obligations)), "{\"extra\":{\"z\":\"zed\",\"\xC3\xA9\":\"e-acute\"}}");
  EXPECT_FALSE(obligations.empty());
  EXPECT_TRUE(Obligations{}.empty());
}

}  // namespace
}  // namespace halvern
