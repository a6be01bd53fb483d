// Internal to the JSON reader and writer: finding the next byte of a string
// that needs attention, sixteen bytes at a time (SSE2 is part of every
// x86-64 processor).
#pragma once

#include <emmintrin.h>

#include <cstddef>

namespace halvern::json::detail {

// Which bytes stop the scan besides '"', '\\' and control characters (< 0x20).
enum class StopAt : bool { Escapes, EscapesAndNonAscii };

// The offset of the first byte at or after `i` that is a quote, a backslash,
// a control character or (when asked) a non-ASCII byte; `size` if none.
template <StopAt stop>
inline std::size_t find_special(const char* data, std::size_t i, std::size_t size) {
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i below_space = _mm_set1_epi8(0x1F);
  while (i + 16 <= size) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    // Signed "< 0x20" also catches bytes >= 0x80; unsigned "<= 0x1F" does not.
    const __m128i control = stop == StopAt::EscapesAndNonAscii
                                ? _mm_cmplt_epi8(chunk, _mm_set1_epi8(0x20))
                                : _mm_cmpeq_epi8(_mm_min_epu8(chunk, below_space), chunk);
    const __m128i special =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash)), control);
    const int mask = _mm_movemask_epi8(special);
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    i += 16;
  }
  for (; i < size; ++i) {
    const auto c = static_cast<unsigned char>(data[i]);
    if (c == '"' || c == '\\' || c < 0x20 || (stop == StopAt::EscapesAndNonAscii && c >= 0x80)) return i;
  }
  return size;
}

}  // namespace halvern::json::detail
