// A compiled `like` pattern: literal segments separated by `*` wildcards.
//
// Matching runs in O(text * pattern) at worst and never backtracks
// exponentially: the first segment must be a prefix, the last a suffix, and
// each middle segment is placed at its leftmost occurrence after the previous
// one (leftmost placement is always safe for wildcard-only patterns).
// Matching is byte-wise, which equals matching by characters on UTF-8 text.
// Covered by tests/cedar/like_pattern_test.cc.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace halvern::cedar::internal {

class LikePattern {
 public:
  // One element of the pattern: a literal character (a byte of UTF-8) or a
  // wildcard.
  struct Element {
    bool wildcard = false;
    char byte = 0;
  };

  explicit LikePattern(const std::vector<Element>& elements);

  [[nodiscard]] bool matches(std::string_view text) const;
  // Cedar syntax of the pattern, with `*` for wildcards and `\*` for a literal star.
  [[nodiscard]] std::string to_string() const;

 private:
  // segments_.size() == number of wildcards + 1.
  std::vector<std::string> segments_;
};

}  // namespace halvern::cedar::internal
