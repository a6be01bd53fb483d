// One UTF-8 character at a time: decoding with full validation, encoding.
// Inline because the JSON reader decodes every non-ASCII character of its
// input with it. Pure and thread-safe.
//
// Tests: tests/platform/unicode_test.cc (Utf8 cases); every reader of UTF-8
// in the platform (unicode.cc, json_cursor.cc, debug_text.cc) goes through it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace halvern::unicode {

struct DecodedChar {
  char32_t code_point;
  std::size_t length;  // 1..4 bytes
};

// The well-formed character starting at text[pos] (pos < text.size()), or
// nullopt when the bytes there do not start one: a stray continuation byte,
// a lead byte that no character has (0x80..0xC1, 0xF5..0xFF), an overlong
// form, a surrogate, a value past U+10FFFF, or a sequence cut short.
[[nodiscard]] inline std::optional<DecodedChar> decode_utf8(std::string_view text, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return DecodedChar{lead, 1};
  // The range of the second byte shuts out overlong forms, surrogates and
  // values past U+10FFFF.
  std::size_t length = 0;
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;
  } else {
    return std::nullopt;
  }
  if (text.size() - pos < length || byte(1) < second_low || byte(1) > second_high) return std::nullopt;
  char32_t code_point = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
    code_point = (code_point << 6) | (byte(i) & 0x3F);
  }
  return DecodedChar{code_point, length};
}

// Appends the UTF-8 form of a Unicode scalar value (not a surrogate, at most
// U+10FFFF).
inline void append_utf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out.push_back(static_cast<char>(code_point));
    return;
  }
  char bytes[4];
  std::size_t length = 0;
  if (code_point < 0x800) {
    bytes[length++] = static_cast<char>(0xC0 | (code_point >> 6));
  } else if (code_point < 0x10000) {
    bytes[length++] = static_cast<char>(0xE0 | (code_point >> 12));
    bytes[length++] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
  } else {
    bytes[length++] = static_cast<char>(0xF0 | (code_point >> 18));
    bytes[length++] = static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    bytes[length++] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
  }
  bytes[length++] = static_cast<char>(0x80 | (code_point & 0x3F));
  out.append(bytes, length);
}

}  // namespace halvern::unicode
