#include "cedar/internal/like_pattern.h"

#include "cedar/value.h"

namespace halvern::cedar::internal {

LikePattern::LikePattern(const std::vector<Element>& elements) {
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
}

bool LikePattern::matches(std::string_view text) const {
  if (segments_.size() == 1) return text == segments_.front();
  const std::string& first = segments_.front();
  const std::string& last = segments_.back();
  if (text.size() < first.size() + last.size()) return false;
  if (!text.starts_with(first) || !text.ends_with(last)) return false;
  std::string_view middle = text.substr(first.size(), text.size() - first.size() - last.size());
  for (std::size_t i = 1; i + 1 < segments_.size(); ++i) {
    std::size_t found = middle.find(segments_[i]);
    if (found == std::string_view::npos) return false;
    middle.remove_prefix(found + segments_[i].size());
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
