// Internal to src/platform: the one place that names the processor's vector
// instructions or depends on its byte order. Everything else works through
// these functions.
//
// Blocks: sixteen bytes handled at once. On x86-64 (SSE2 is part of every
// such processor) a block is a vector register; elsewhere, or when
// HALVERN_PORTABLE_SIMD is defined, it is an array handled byte by byte,
// with the same results. Comparisons give a block with 0xFF where they hold
// and 0x00 where not; mask() gathers each byte's top bit (bit k for byte k).
//
// Words: unaligned loads of the bytes at an address as a 32- or 64-bit
// number, in the processor's order (for hashing and comparing) or as a
// little- or big-endian number (for a result that must not depend on the
// processor: a hash of bytes, an order of texts).
//
// Tests: tests/platform/simd_test.cc (both block forms agree on every
// operation).
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace halvern::simd {

// ---- words ----

// The bytes at `from` as a number in the processor's order.
template <typename Word>
[[nodiscard]] inline Word load_word(const void* from) {
  Word word;
  std::memcpy(&word, from, sizeof word);
  return word;
}

// The bytes at `from` as a little-endian number: the first byte is the lowest.
template <typename Word>
[[nodiscard]] inline Word load_little_endian(const void* from) {
  const Word word = load_word<Word>(from);
  if constexpr (std::endian::native == std::endian::big) return std::byteswap(word);
  return word;
}

// The bytes at `from` as a big-endian number: the first byte is the highest,
// so that numbers order as the bytes do.
template <typename Word>
[[nodiscard]] inline Word load_big_endian(const void* from) {
  const Word word = load_word<Word>(from);
  if constexpr (std::endian::native == std::endian::little) return std::byteswap(word);
  return word;
}

// ---- blocks, portable form ----

namespace portable {

struct Block {
  std::array<unsigned char, 16> bytes;
};

template <typename Op>
[[nodiscard]] inline Block each_byte(Block a, Block b, Op op) {
  Block out;
  for (std::size_t i = 0; i < 16; ++i) out.bytes[i] = static_cast<unsigned char>(op(a.bytes[i], b.bytes[i]));
  return out;
}

[[nodiscard]] inline unsigned char all_or_none(bool holds) { return holds ? 0xFF : 0x00; }

[[nodiscard]] inline Block load(const void* from) {
  Block block;
  std::memcpy(block.bytes.data(), from, 16);
  return block;
}
inline void store(void* to, Block block) { std::memcpy(to, block.bytes.data(), 16); }
[[nodiscard]] inline Block splat(char c) {
  Block block;
  block.bytes.fill(static_cast<unsigned char>(c));
  return block;
}
[[nodiscard]] inline Block from_words(std::uint64_t first, std::uint64_t second) {
  Block block;
  std::memcpy(block.bytes.data(), &first, 8);
  std::memcpy(block.bytes.data() + 8, &second, 8);
  return block;
}
// The four bytes of `first` (as they lie in memory), then those of
// `second`, twice over.
[[nodiscard]] inline Block from_words_twice(std::uint32_t first, std::uint32_t second) {
  const std::uint32_t words[] = {first, second, first, second};
  return load(words);
}
[[nodiscard]] inline Block equal(Block a, Block b) {
  return each_byte(a, b, [](unsigned char x, unsigned char y) { return all_or_none(x == y); });
}
[[nodiscard]] inline Block at_most_unsigned(Block a, Block b) {
  return each_byte(a, b, [](unsigned char x, unsigned char y) { return all_or_none(x <= y); });
}
[[nodiscard]] inline Block less_signed(Block a, Block b) {
  return each_byte(a, b, [](unsigned char x, unsigned char y) {
    return all_or_none(static_cast<signed char>(x) < static_cast<signed char>(y));
  });
}
[[nodiscard]] inline Block either(Block a, Block b) {
  return each_byte(a, b, [](unsigned char x, unsigned char y) { return x | y; });
}
[[nodiscard]] inline Block both(Block a, Block b) {
  return each_byte(a, b, [](unsigned char x, unsigned char y) { return x & y; });
}
[[nodiscard]] inline Block add(Block a, Block b) {
  return each_byte(a, b, [](unsigned char x, unsigned char y) { return x + y; });
}
[[nodiscard]] inline unsigned mask(Block block) {
  unsigned bits = 0;
  for (std::size_t i = 0; i < 16; ++i) bits |= static_cast<unsigned>(block.bytes[i] >> 7) << i;
  return bits;
}
// Each byte's high or low four bits, as a number 0..15.
[[nodiscard]] inline Block high_nibbles(Block block) {
  return each_byte(block, block, [](unsigned char x, unsigned char) { return x >> 4; });
}
[[nodiscard]] inline Block low_nibbles(Block block) {
  return each_byte(block, block, [](unsigned char x, unsigned char) { return x & 0x0F; });
}
// Bytes 0..7 (first_half) or 8..15 (second_half) of a and b, alternating:
// a's byte, then b's.
[[nodiscard]] inline Block interleave_first_half(Block a, Block b) {
  Block out;
  for (std::size_t i = 0; i < 8; ++i) {
    out.bytes[2 * i] = a.bytes[i];
    out.bytes[2 * i + 1] = b.bytes[i];
  }
  return out;
}
[[nodiscard]] inline Block interleave_second_half(Block a, Block b) {
  Block out;
  for (std::size_t i = 0; i < 8; ++i) {
    out.bytes[2 * i] = a.bytes[8 + i];
    out.bytes[2 * i + 1] = b.bytes[8 + i];
  }
  return out;
}

}  // namespace portable

// ---- blocks, SSE2 form ----

#if defined(__SSE2__)
namespace sse2 {

using Block = __m128i;

[[nodiscard]] inline Block load(const void* from) { return _mm_loadu_si128(static_cast<const __m128i*>(from)); }
inline void store(void* to, Block block) { _mm_storeu_si128(static_cast<__m128i*>(to), block); }
[[nodiscard]] inline Block splat(char c) { return _mm_set1_epi8(c); }
// The eight bytes of `first` (as they lie in memory), then those of `second`.
[[nodiscard]] inline Block from_words(std::uint64_t first, std::uint64_t second) {
  return _mm_set_epi64x(static_cast<long long>(second), static_cast<long long>(first));
}
// The four bytes of `first` (as they lie in memory), then those of
// `second`, twice over.
[[nodiscard]] inline Block from_words_twice(std::uint32_t first, std::uint32_t second) {
  return _mm_set_epi32(static_cast<int>(second), static_cast<int>(first), static_cast<int>(second),
                       static_cast<int>(first));
}
[[nodiscard]] inline Block equal(Block a, Block b) { return _mm_cmpeq_epi8(a, b); }
// a <= b as unsigned bytes: the smaller of the two is a.
[[nodiscard]] inline Block at_most_unsigned(Block a, Block b) { return _mm_cmpeq_epi8(_mm_min_epu8(a, b), a); }
[[nodiscard]] inline Block less_signed(Block a, Block b) { return _mm_cmplt_epi8(a, b); }
[[nodiscard]] inline Block either(Block a, Block b) { return _mm_or_si128(a, b); }
[[nodiscard]] inline Block both(Block a, Block b) { return _mm_and_si128(a, b); }
[[nodiscard]] inline Block add(Block a, Block b) { return _mm_add_epi8(a, b); }
[[nodiscard]] inline unsigned mask(Block block) { return static_cast<unsigned>(_mm_movemask_epi8(block)); }
[[nodiscard]] inline Block high_nibbles(Block block) {
  return _mm_and_si128(_mm_srli_epi16(block, 4), _mm_set1_epi8(0x0F));
}
[[nodiscard]] inline Block low_nibbles(Block block) { return _mm_and_si128(block, _mm_set1_epi8(0x0F)); }
[[nodiscard]] inline Block interleave_first_half(Block a, Block b) { return _mm_unpacklo_epi8(a, b); }
[[nodiscard]] inline Block interleave_second_half(Block a, Block b) { return _mm_unpackhi_epi8(a, b); }

}  // namespace sse2
#endif

// The form this build uses: simd::Block, simd::load, ...
#if defined(__SSE2__) && !defined(HALVERN_PORTABLE_SIMD)
using namespace sse2;
#else
using namespace portable;
#endif

}  // namespace halvern::simd
