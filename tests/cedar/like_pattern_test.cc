/*
 * Tests a compiled LikePattern in two ways: against a table of patterns and texts with known
 * answers, and against a slow recursive matcher on random input. The table's patterns are written
 * as text and turned into elements first, while the random test builds its elements directly and
 * hands the same ones to both matchers. The fixed seed makes a disagreement come back on the next
 * run.
 */
#include "cedar/internal/like_pattern.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace halvern::cedar::internal {
namespace {

using Elements = std::vector<LikePattern::Element>;

// `*` is a wildcard, `\*` a literal star; every other byte is itself.
Elements elements_of(std::string_view pattern) {
  Elements out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // A backslash makes the next byte a literal, and `++i` steps over that byte so that it is not
    // read again: `a\**` gives `a`, a literal star, then a wildcard. A backslash at the very end
    // stands for itself.
    if (pattern[i] == '\\' && i + 1 < pattern.size()) {
      out.push_back({false, pattern[++i]});
    } else {
      out.push_back({pattern[i] == '*', pattern[i]});
    }
  }
  return out;
}

// The definition, by exhaustive search: what the compiled pattern must equal.
bool reference_match(const Elements& pattern, std::size_t p, std::string_view text, std::size_t t) {
  if (p == pattern.size()) return t == text.size();
  if (pattern[p].wildcard) {
    // The bound is inclusive so that a wildcard can take the whole rest of the text, or nothing at
    // its end, as `*` on "" needs.
    for (std::size_t rest = t; rest <= text.size(); ++rest) {
      if (reference_match(pattern, p + 1, text, rest)) return true;
    }
    return false;
  }
  return t < text.size() && text[t] == pattern[p].byte && reference_match(pattern, p + 1, text, t + 1);
}

TEST(LikePatternTest, MatchesAsCedarDefinesIt) {
  struct Case {
    std::string_view pattern;
    std::string_view text;
    bool matches;
  };
  // `a*a` refuses `a` because the first and last segments may not share one byte.
  const Case cases[] = {
      {"", "", true},
      {"", "a", false},
      {"*", "", true},
      {"**", "anything", true},
      {"ab", "ab", true},
      {"ab", "abc", false},
      {"a*", "abc", true},
      {"*c", "abc", true},
      {"*b*", "abc", true},
      {"a*a", "a", false},
      {"a*a", "aa", true},
      {"\\*", "*", true},
      {"\\*", "a", false},
      {"a\\**", "a*bc", true},
      {"a\\**", "abc", false},
      // A long middle segment, searched by its table, with a near miss first.
      {"*aaaaaaaaaaaaaaaaaaaab*", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", true},
      {"*aaaaaaaaaaaaaaaaaaaab*", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
      {"x*abababababababababac*y", "xababababababababababacy", true},
      {"x*abababababababababac*y", "xabababababababababababy", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LikePattern(elements_of(c.pattern)).matches(c.text), c.matches) << c.pattern << " on " << c.text;
  }
}

// Random patterns over a two-letter alphabet (so that segments overlap
// themselves and the text often), with segments short and long.
TEST(LikePatternTest, AgreesWithTheDefinitionOnRandomPatterns) {
  std::mt19937 random(7);
  const auto letters = [&](std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += "ab"[random() % 2];
    return out;
  };
  for (int round = 0; round < 4000; ++round) {
    Elements pattern;
    const std::size_t parts = random() % 4;
    for (std::size_t part = 0; part <= parts; ++part) {
      // Every part after the first starts with a wildcard, so there are at most four segments, of
      // 17 to 22 letters or 0 to 3. An empty segment puts two wildcards side by side.
      if (part > 0 || random() % 2 == 0) pattern.push_back({true, '*'});
      const std::size_t length = random() % 3 == 0 ? 17 + random() % 6 : random() % 4;
      for (char c : letters(length)) pattern.push_back({false, c});
    }
    if (random() % 2 == 0) pattern.push_back({true, '*'});
    const std::string text = letters(random() % 60);
    EXPECT_EQ(LikePattern(pattern).matches(text), reference_match(pattern, 0, text, 0))
        << LikePattern(pattern).to_string() << " on " << text;
  }
}

}  // namespace
}  // namespace halvern::cedar::internal
