/*
 * Reads lists of resource matchers from JSON text and compares what is written back, or the error
 * with its position. read_matchers() uses one Reader for the list and for the check that nothing
 * follows it, then writes the matchers in list order. The table covers both forms of an element,
 * skipped keys, escapes and refusals.
 */
#include "models/resource_matcher.h"

#include <gtest/gtest.h>

#include <string>

namespace halvern {
namespace {

// The matchers written back one after another, or the error.
std::string read_matchers(std::string_view text) {
  json::Reader reader(text);
  auto matchers = deserialize_resource_matchers(reader);
  if (!matchers) return matchers.error().to_string();
  // Has to follow the list on the same reader, which by then stands behind the closing bracket;
  // anything but white space left there is an error.
  if (auto end = reader.finish(); !end) return end.error().to_string();
  std::string out;
  // No separator goes between matchers, so two of them read as {...}{...} and an empty list gives
  // an empty string.
  for (const ResourceMatcher& m : *matchers) write_resource_matcher(out, m);
  return out;
}

struct Case {
  const char* name;
  std::string text;
  std::string expected;
};

class MatcherListTest : public testing::TestWithParam<Case> {};

TEST_P(MatcherListTest, ReadsOrRefuses) { EXPECT_EQ(read_matchers(GetParam().text), GetParam().expected); }

// Columns show how far the reader had come. A map in place of the list is refused at column 0,
// before anything is consumed, but null at column 4, after its four letters. A repeated key is
// refused at its closing quote, column 25, before its value is read. One bad element refuses the
// whole list, even after a good one.
INSTANTIATE_TEST_SUITE_P(
    Forms, MatcherListTest,
    testing::Values(
        Case{"Empty", "[]", ""},
        Case{"ObjectAndArrayForms", R"([{"matcher":"doc/*"},["doc/x"]])", R"({"matcher":"doc/*"}{"matcher":"doc/x"})"},
        Case{"OtherKeysSkipped", R"([{"matcher":"a","note":1}])", R"({"matcher":"a"})"},
        Case{"EscapesWrittenBack", R"([{"matcher":"a\"b\\c\u0001/é"}])", R"({"matcher":"a\"b\\c\u0001/é"})"},
        Case{"Null", "null", "invalid type: null, expected a sequence at line 1 column 4"},
        Case{"Object", R"({"matcher":"a"})", "invalid type: map, expected a sequence at line 1 column 0"},
        Case{"EmptyArrayElement", "[[]]", "invalid length 0, expected struct ResourceMatcher with 1 element at line 1 column 3"},
        Case{"TwoTexts", R"([["a","b"]])", "trailing characters at line 1 column 7"},
        Case{"EmptyObjectElement", "[{}]", "missing field `matcher` at line 1 column 3"},
        Case{"DuplicateMatcher", R"([{"matcher":"a","matcher":"b"}])", "duplicate field `matcher` at line 1 column 25"},
        Case{"NumberMatcher", R"([{"matcher":5}])", "invalid type: integer `5`, expected a string at line 1 column 13"},
        Case{"NumberInArrayForm", "[[5]]", "invalid type: integer `5`, expected a string at line 1 column 3"},
        Case{"BareString", R"(["a"])", R"(invalid type: string "a", expected struct ResourceMatcher at line 1 column 4)"},
        Case{"NullElement", "[null]", "invalid type: null, expected struct ResourceMatcher at line 1 column 5"},
        Case{"FailingSecondElement", R"([{"matcher":"a"},true])",
             "invalid type: boolean `true`, expected struct ResourceMatcher at line 1 column 21"},
        Case{"Unclosed", R"([{"matcher":"a"})", "EOF while parsing a list at line 1 column 16"},
        Case{"MissingComma", R"([{"matcher":"a"} {"matcher":"b"}])", "expected `,` or `]` at line 1 column 18"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace halvern
