// Unicode text services over UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace halvern::unicode {

// Removes characters with the White_Space property from both ends.
[[nodiscard]] std::string_view trim(std::string_view text);

// Full Unicode lower-case mapping: multi-character mappings and the
// final-sigma rule included. Invalid UTF-8 bytes are kept as they are.
[[nodiscard]] std::string to_lower(std::string_view text);

// ASCII-only lower-casing.
[[nodiscard]] std::string ascii_lower(std::string_view text);

// Whether the text is valid UTF-8.
[[nodiscard]] bool is_valid_utf8(std::string_view text);

// Largest prefix of at most max_bytes that ends on a character boundary.
[[nodiscard]] std::string_view truncate_to_char_boundary(std::string_view text, std::size_t max_bytes);

}  // namespace halvern::unicode
