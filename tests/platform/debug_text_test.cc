// Quoting of untrusted texts in messages: escapes, unprintable characters by
// Unicode category, and bytes that are not UTF-8.
#include "platform/debug_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/unicode.h"

namespace halvern {
namespace {

// Covers both sides of the rule: what must be escaped and what must stay readable.
TEST(DebugQuoted, EscapesWhatWouldNotReadBack) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  // The named escapes pass a length of 4, since the string would otherwise end before its NUL. The
  // invalid byte's literal is split because "\xFFb" would be read as one hex escape. Each byte of
  // a broken sequence becomes its own U+FFFD, so the truncated two-byte text gives two.
  const std::vector<Case> cases = {
      {"plain", "search", R"("search")"},
      {"empty", "", R"("")"},
      {"quote and backslash", R"(a"b\c)", R"("a\"b\\c")"},
      {"named escapes", std::string("\t\n\r\0", 4), R"("\t\n\r\0")"},
      {"other C0 and DEL", "\x01\x1f\x7f", R"("\u{1}\u{1f}\u{7f}")"},
      {"C1 control", "\u0085", R"("\u{85}")"},
      {"space kept, other separators escaped", " \u00A0\u2028\u3000", R"(" \u{a0}\u{2028}\u{3000}")"},
      {"format characters", "\u200B\u202E\uFEFF", R"("\u{200b}\u{202e}\u{feff}")"},
      {"private use and unassigned", "\uE000\u0378\U0010FFFF", R"("\u{e000}\u{378}\u{10ffff}")"},
      {"letters, marks and symbols as they are", "\u00E9e\u0301\u20AC\U0001F600", "\"\u00E9e\u0301\u20AC\U0001F600\""},
      {"invalid byte", "a\xFF" "b", "\"a\uFFFDb\""},
      {"encoded surrogate, one replacement per byte", "\xED\xA0\x80", "\"\uFFFD\uFFFD\uFFFD\""},
      {"truncated at the end", "\xE2\x82", "\"\uFFFD\uFFFD\""},
  };
  for (const Case& c : cases) EXPECT_EQ(debug_quoted(c.text), c.expected) << c.name;
}

// The quoted text goes behind the existing content, which is neither cleared nor escaped.
TEST(DebugQuoted, AppendsToWhatIsThere) {
  std::string out = "found ";
  append_debug_quoted(out, "x\ny");
  EXPECT_EQ(out, R"(found "x\ny")");
}

TEST(Printable, FollowsTheCategoryTable) {
  struct Case {
    char32_t code_point;
    bool printable;
  };
  // Neighbours with different answers mark the borders: U+00A0 is a separator but U+00A1 a symbol,
  // and U+FFFD is assigned but U+FFFE is not. Combining marks such as U+0300 and U+E0100 count as
  // printable.
  const Case cases[] = {
      {U' ', true},       {U'~', true},        {0x7F, false},     {0x9F, false},    {0xA0, false},
      {0xA1, true},       {0xAD, false},       {0x300, true},     {0xD800, false},  {0xFFFD, true},
      {0xFFFE, false},    {0x1F600, true},     {0xE0001, false},  {0xE0100, true},  {0x10FFFF, false},
  };
  for (const Case& c : cases) {
    // The cast makes the message show the code point as a hex number.
    EXPECT_EQ(unicode::is_printable(c.code_point), c.printable) << std::hex << static_cast<unsigned>(c.code_point);
  }
}

}  // namespace
}  // namespace halvern
