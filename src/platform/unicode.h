// Unicode text services over UTF-8 (Unicode 14.0 character data, from
// tools/unicode/generate_tables.py). Every function is pure and thread-safe,
// accepts any bytes (invalid UTF-8 included) and runs in linear time.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace halvern::unicode {

// Whether the code point has the White_Space property.
[[nodiscard]] bool is_white_space(char32_t code_point);

// The same for a code point below 0x80 (tab to carriage return, and space),
// inline: for scanners that read ASCII without decoding it.
[[nodiscard]] constexpr bool is_ascii_white_space(char32_t code_point) {
  return code_point == 0x20 || (code_point >= 0x09 && code_point <= 0x0D);
}

// Removes characters with the White_Space property from both ends. A byte
// that is not part of a well-formed character is not white space, so it
// stops the trimming. The result views the input.
[[nodiscard]] std::string_view trim(std::string_view text);

// Full Unicode lower-case mapping: multi-character mappings (U+0130 becomes
// "i" U+0307) and the final-sigma rule (capital sigma becomes final sigma
// when, skipping case-ignorable characters, a cased letter precedes it and
// none follows it; small sigma otherwise). Invalid UTF-8 bytes are kept as
// they are.
[[nodiscard]] std::string to_lower(std::string_view text);

// ASCII-only lower-casing; every other byte is kept.
[[nodiscard]] std::string ascii_lower(std::string_view text);

// Whether the text is well-formed UTF-8 (no overlong forms, surrogates or
// values past U+10FFFF).
[[nodiscard]] bool is_valid_utf8(std::string_view text);
// The offset of the first byte that does not begin a well-formed character,
// or nullopt when the whole text is well-formed.
[[nodiscard]] std::optional<std::size_t> first_invalid_utf8(std::string_view text);

// Whether a code point is printable as it is inside a quoted message text:
// not in the general categories Cc, Cf, Cs, Co, Cn, Zl, Zp, Zs (the ASCII
// space excepted). Unicode 14.0.
[[nodiscard]] bool is_printable(char32_t code_point);

// Whether a code point is a control character (general category Cc:
// U+0000..U+001F and U+007F..U+009F).
[[nodiscard]] constexpr bool is_control(char32_t code_point) {
  return code_point <= 0x1F || (code_point >= 0x7F && code_point <= 0x9F);
}

// Largest prefix of at most max_bytes that does not split a well-formed
// character. A stray continuation byte counts as a character of its own.
[[nodiscard]] std::string_view truncate_to_char_boundary(std::string_view text, std::size_t max_bytes);

}  // namespace halvern::unicode
