// Internal to the JSON reader and writer: finding the next byte of a string
// that needs attention, or a given run of bytes, sixteen bytes at a time
// (simd.h). Never reads outside the text.
//
// Tests: tests/platform/json_writer_test.cc (escaping at every offset of
// texts around sixteen bytes long), tests/platform/json_reader_test.cc.
#pragma once

#include <bit>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "platform/internal/simd.h"

namespace halvern::json::internal {

// Which bytes stop the scan besides '"', '\\' and control characters (< 0x20).
enum class StopAt : bool { Escapes, EscapesAndNonAscii };

// Bit k is set when byte k of `chunk` stops the scan.
template <StopAt stop>
inline unsigned special_bytes(simd::Block chunk) {
  // Signed "< 0x20" also catches bytes >= 0x80; unsigned "<= 0x1F" does not.
  const simd::Block control = stop == StopAt::EscapesAndNonAscii
                                  ? simd::less_signed(chunk, simd::splat(0x20))
                                  : simd::at_most_unsigned(chunk, simd::splat(0x1F));
  const simd::Block quote_or_backslash =
      simd::either(simd::equal(chunk, simd::splat('"')), simd::equal(chunk, simd::splat('\\')));
  return simd::mask(simd::either(quote_or_backslash, control));
}

// Bit k is set when byte k of the sixteen at `bytes` stops the scan.
template <StopAt stop>
inline unsigned special_bytes(const char* bytes) {
  return special_bytes<stop>(simd::load(bytes));
}

// The offset of the first byte at or after `i` that is a quote, a backslash,
// a control character or (when asked) a non-ASCII byte; `size` if none.
//
// The last partial block is not scanned byte by byte: in a text of sixteen
// bytes or more it is the final sixteen bytes, with the bits of the bytes
// already scanned shifted out; in a shorter one it is a copy padded with
// spaces (which never stop the scan).
template <StopAt stop>
inline std::size_t find_special(const char* data, std::size_t i, std::size_t size) {
  for (; i + 16 <= size; i += 16) {
    if (const unsigned mask = special_bytes<stop>(data + i)) return i + static_cast<std::size_t>(std::countr_zero(mask));
  }
  if (i >= size) return size;
  unsigned mask = 0;
  if (size >= 16) {
    const std::size_t last_block = size - 16;
    mask = special_bytes<stop>(data + last_block) >> (i - last_block);
  } else {
    char padded[16];
    std::memset(padded, ' ', sizeof padded);
    std::memcpy(padded, data + i, size - i);
    mask = special_bytes<stop>(padded);
  }
  return mask == 0 ? size : i + static_cast<std::size_t>(std::countr_zero(mask));
}

// Whether `text` holds `needle` anywhere. The places where the needle's
// first two bytes stand are found sixteen at a time (from two loads one
// byte apart); only those are compared whole.
inline bool holds(std::string_view text, std::string_view needle) {
  if (needle.size() < 2 || needle.size() > text.size()) return text.find(needle) != std::string_view::npos;
  const char* data = text.data();
  const std::size_t last_start = text.size() - needle.size();
  const auto matches_at = [&](std::size_t at) {
    return std::memcmp(data + at, needle.data(), needle.size()) == 0;
  };
  const simd::Block first = simd::splat(needle[0]);
  const simd::Block second = simd::splat(needle[1]);
  std::size_t i = 0;
  // The second load reads byte i + 16, which must lie inside the text.
  for (; i + 17 <= text.size() && i <= last_start; i += 16) {
    const simd::Block at = simd::load(data + i);
    const simd::Block next = simd::load(data + i + 1);
    for (unsigned mask = simd::mask(simd::both(simd::equal(at, first), simd::equal(next, second))); mask != 0;
         mask &= mask - 1) {
      const std::size_t start = i + static_cast<std::size_t>(std::countr_zero(mask));
      if (start <= last_start && matches_at(start)) return true;
    }
  }
  for (; i <= last_start; ++i) {
    if (data[i] == needle[0] && matches_at(i)) return true;
  }
  return false;
}

}  // namespace halvern::json::internal
