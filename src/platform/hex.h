// Hexadecimal digits: reading one, writing a byte as two lower-case digits.
// Shared by the JSON reader and writer, UUID texts and SHA-256 digests.
#pragma once

#include <string>

namespace halvern::hex {

inline constexpr char kLowerDigits[] = "0123456789abcdef";

// 0..15 for '0'-'9', 'a'-'f' and 'A'-'F'; -1 for any other character.
[[nodiscard]] constexpr int digit_value(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Appends the byte as two lower-case digits, high nibble first.
inline void append_byte(std::string& out, unsigned char byte) {
  const char digits[] = {kLowerDigits[byte >> 4], kLowerDigits[byte & 0x0F]};
  out.append(digits, 2);
}

}  // namespace halvern::hex
