// A compiled `like` pattern: literal segments separated by `*` wildcards.
//
// Matching runs in time linear in the text and the pattern, for any pattern:
// the first segment must be a prefix, the last a suffix, and each middle
// segment is placed at its leftmost occurrence after the previous one
// (leftmost placement is always safe for wildcard-only patterns). A short
// segment is found by the library's search, whose cost is at most the
// segment's length per byte of text, hence bounded; a longer one by
// Knuth-Morris-Pratt over its failure table, built once with the pattern, which
// reads each byte of text a bounded number of times whatever the segment.
// Matching is byte-wise, which equals matching by characters on UTF-8 text.
// Covered by tests/cedar/like_pattern_test.cc.
#pragma once

#include <cstddef>
#include <cstdint>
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
  // Segments up to this long are searched by the library (its worst case is
  // this many comparisons per byte of text); longer ones by their table.
  static constexpr std::size_t kLibrarySearchBytes = 16;

  // The end of the leftmost occurrence of segment i in text, or npos.
  [[nodiscard]] std::size_t find_end(std::size_t i, std::string_view text) const;

  // segments_.size() == number of wildcards + 1.
  std::vector<std::string> segments_;
  // Per segment longer than kLibrarySearchBytes (empty for the others): for
  // each prefix length k > 0, the length of its longest proper border (a
  // prefix that is also a suffix) at failures_[i][k - 1].
  std::vector<std::vector<std::uint32_t>> failures_;
};

}  // namespace halvern::cedar::internal
