// Lexical rules for identifiers and names shared by the policy parser and the
// JSON readers.
#pragma once

#include <string_view>

namespace halvern::cedar::internal {

// [_a-zA-Z][_a-zA-Z0-9]*
[[nodiscard]] bool is_any_identifier(std::string_view text);
// true, false, if, then, else, in, like, has, is, __cedar.
[[nodiscard]] bool is_reserved_word(std::string_view text);
// An identifier that is not a reserved word.
[[nodiscard]] inline bool is_identifier(std::string_view text) {
  return is_any_identifier(text) && !is_reserved_word(text);
}
// Identifiers joined by "::", with nothing else (the normalized form).
[[nodiscard]] bool is_normalized_name(std::string_view text);

}  // namespace halvern::cedar::internal
