// Unescaping of Cedar string literals: \" \\ \' \n \r \t \0, \xHH (ASCII,
// up to 7f), \u{H..} (one to six hex digits, a Unicode scalar value), and a
// backslash before a line break, which skips the break and the white space
// after it. In `like` patterns `\*` is also accepted and stands for a literal
// star.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "cedar/internal/like_pattern.h"

namespace halvern::cedar::internal {

struct EscapeError {
  std::string message;
  std::size_t offset = 0;  // within the raw token text
};

// raw: the token text including its quotes.
[[nodiscard]] std::expected<std::string, EscapeError> unescape_string(std::string_view raw);
[[nodiscard]] std::expected<std::vector<LikePattern::Element>, EscapeError> unescape_pattern(
    std::string_view raw);

}  // namespace halvern::cedar::internal
