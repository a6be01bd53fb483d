/*
 * Compiles a `like` pattern into the literal segments between its wildcards and matches text
 * against them without backtracking. The constructor fills the segments and, under the same
 * indexes, the failure tables of long middle ones. matches() pins the first and last segments to
 * the ends of the text, then has find_end() place the others from left to right in what remains.
 */
#include "cedar/internal/like_pattern.h"

#include "cedar/value.h"

namespace halvern::cedar::internal {

namespace {

// The Knuth-Morris-Pratt failure table of segment (see like_pattern.h).
std::vector<std::uint32_t> failure_table(std::string_view segment) {
  std::vector<std::uint32_t> failure(segment.size(), 0);
  // The length of the longest border of the prefix read so far; a mismatch falls back to the next
  // shorter one. For `aabaa` the table is 0, 1, 0, 1, 2.
  std::uint32_t border = 0;
  for (std::size_t k = 1; k < segment.size(); ++k) {
    while (border > 0 && segment[k] != segment[border]) border = failure[border - 1];
    if (segment[k] == segment[border]) ++border;
    failure[k] = border;
  }
  return failure;
}

}  // namespace

LikePattern::LikePattern(const std::vector<Element>& elements) {
  // There is at least one segment, even for an empty pattern. A wildcard at either end leaves an
  // empty segment there, which fits any text: `*ab*` becomes "", "ab", "".
  segments_.emplace_back();
  bool previous_was_wildcard = false;
  for (const Element& element : elements) {
    if (element.wildcard) {
      // Consecutive wildcards match what one does.
      if (!previous_was_wildcard) segments_.emplace_back();
      previous_was_wildcard = true;
    } else {
      segments_.back() += element.byte;
      previous_was_wildcard = false;
    }
  }
  failures_.resize(segments_.size());
  // Only middle segments are searched for; the first and last are compared in place.
  for (std::size_t i = 1; i + 1 < segments_.size(); ++i) {
    if (segments_[i].size() > kLibrarySearchBytes) failures_[i] = failure_table(segments_[i]);
  }
}

std::size_t LikePattern::find_end(std::size_t i, std::string_view text) const {
  const std::string& segment = segments_[i];
  if (failures_[i].empty()) {
    const std::size_t found = text.find(segment);
    return found == std::string_view::npos ? found : found + segment.size();
  }
  if (segment.size() > text.size()) return std::string_view::npos;
  const std::vector<std::uint32_t>& failure = failures_[i];
  std::size_t matched = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    while (matched > 0 && text[at] != segment[matched]) matched = failure[matched - 1];
    if (text[at] == segment[matched] && ++matched == segment.size()) return at + 1;
  }
  return std::string_view::npos;
}

bool LikePattern::matches(std::string_view text) const {
  if (segments_.size() == 1) return text == segments_.front();
  const std::string& first = segments_.front();
  const std::string& last = segments_.back();
  // Keeps prefix and suffix from sharing bytes: without it `ab*ba` would accept `aba`. It also
  // keeps the subtraction below from wrapping around.
  if (text.size() < first.size() + last.size()) return false;
  if (!text.starts_with(first) || !text.ends_with(last)) return false;
  std::string_view middle = text.substr(first.size(), text.size() - first.size() - last.size());
  for (std::size_t i = 1; i + 1 < segments_.size(); ++i) {
    const std::size_t end = find_end(i, middle);
    if (end == std::string_view::npos) return false;
    // The next segment may only start after this one's end.
    middle.remove_prefix(end);
  }
  return true;
}

std::string LikePattern::to_string() const {
  // Wildcards sit between segments; a star inside a segment is a literal one.
  std::string out = "\"";
  for (std::size_t i = 0; i < segments_.size(); ++i) {
    if (i > 0) out += '*';
    std::string quoted = quote_string(segments_[i]);
    for (char c : std::string_view(quoted).substr(1, quoted.size() - 2)) {
      if (c == '*') out += '\\';
      out += c;
    }
  }
  out += '"';
  return out;
}

}  // namespace halvern::cedar::internal
