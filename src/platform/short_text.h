// Short texts (keys, names, ids): compared, hashed and ordered with a few
// machine-word loads instead of calls into the C library. The usual text is
// a JSON key, an entity type or an attribute name of a dozen bytes; longer
// ones still work, through the library.
//
// Thread-safety: pure functions.
//
// Tests: tests/platform/short_text_test.cc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/internal/simd.h"

namespace halvern {

// Whether the `length` bytes at `a` and at `b` are the same, reading no
// byte outside either range: a run of up to 24 bytes is compared as at most
// three fixed-size words, overlapping; only a longer one calls memcmp.
[[nodiscard]] inline bool same_bytes(const char* a, const char* b, std::size_t length) {
  const auto same_word = [&]<typename Word>(Word, std::size_t at) {
    return simd::load_word<Word>(a + at) == simd::load_word<Word>(b + at);
  };
  if (length > 24) return std::memcmp(a, b, length) == 0;
  if (length >= 16) {
    return same_word(std::uint64_t{}, 0) && same_word(std::uint64_t{}, 8) && same_word(std::uint64_t{}, length - 8);
  }
  if (length >= 8) return same_word(std::uint64_t{}, 0) && same_word(std::uint64_t{}, length - 8);
  if (length >= 4) return same_word(std::uint32_t{}, 0) && same_word(std::uint32_t{}, length - 4);
  return length == 0 || (a[0] == b[0] && a[length / 2] == b[length / 2] && a[length - 1] == b[length - 1]);
}

// Whether two texts are the same.
[[nodiscard]] inline bool same_text(std::string_view a, std::string_view b) {
  return a.size() == b.size() && same_bytes(a.data(), b.data(), a.size());
}

namespace platform::internal {

// The text's first bytes (all of them up to 8; with tail(), all up to 16),
// read with loads that may overlap but never leave the text.
[[nodiscard]] inline std::uint64_t head(std::string_view text) {
  const char* bytes = text.data();
  const std::size_t size = text.size();
  if (size >= 8) return simd::load_word<std::uint64_t>(bytes);
  if (size >= 4) {
    return simd::load_word<std::uint32_t>(bytes) |
           (std::uint64_t{simd::load_word<std::uint32_t>(bytes + size - 4)} << 32);
  }
  if (size == 0) return 0;
  return static_cast<unsigned char>(bytes[0]) | (static_cast<unsigned char>(bytes[size / 2]) << 8) |
         (static_cast<unsigned char>(bytes[size - 1]) << 16);
}

[[nodiscard]] inline std::uint64_t tail(std::string_view text) {
  return text.size() > 8 ? simd::load_word<std::uint64_t>(text.data() + text.size() - 8) : 0;
}

// The 128-bit product of a and b folded to 64 bits (its halves xor-ed): each
// input's bits spread over the whole result, high ones as much as low ones.
[[nodiscard]] inline std::uint64_t folded_product(std::uint64_t a, std::uint64_t b) {
  const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
  return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

}  // namespace platform::internal

// A fast hash that is not keyed: for tables whose texts come from the
// program or a trusted document (a schema's names, a policy set's attribute
// names), never for texts a caller chooses freely (use keyed_hash.h there).
// Mixes the length with the first and last bytes, and for texts longer than
// 16 bytes every eight bytes between them, so that texts differing only in
// their middle do not collide. Short texts cost two loads.
[[nodiscard]] inline std::uint64_t short_text_hash(std::string_view text) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
  std::uint64_t hash = (platform::internal::head(text) ^ (text.size() * kMultiplier)) * kMultiplier;
  for (std::size_t at = 8; at + 8 < text.size(); at += 8) {
    hash = (hash ^ (hash >> 29) ^ simd::load_word<std::uint64_t>(text.data() + at)) * kMultiplier;
  }
  hash = (hash ^ (hash >> 29) ^ platform::internal::tail(text)) * kMultiplier;
  return hash ^ (hash >> 32);
}

// A fast hash that is not keyed and that spreads every byte of the text
// over the whole result, unlike short_text_hash, under which numbered names
// (attr_1, attr_2, ...) share a table's low bits and crowd one run of slots:
// for tables that bound their probe runs (text_index.h, ProbeBoundedTextHash)
// and must not reach the bound on plain names. Folds the first and last
// eight bytes with the length, and for texts longer than 16 bytes every
// eight bytes between them, through 128-bit products: short texts cost two
// loads and two multiplications.
[[nodiscard]] inline std::uint64_t spread_text_hash(std::string_view text) {
  using platform::internal::folded_product;
  constexpr std::uint64_t kFirst = 0xA0761D6478BD642FULL;
  constexpr std::uint64_t kSecond = 0xE7037ED1A0B428DBULL;
  constexpr std::uint64_t kThird = 0x8EBC6AF09C88C6E3ULL;
  std::uint64_t seed = kFirst ^ text.size();
  for (std::size_t at = 8; at + 8 < text.size(); at += 8) {
    seed = folded_product(simd::load_word<std::uint64_t>(text.data() + at) ^ kSecond, seed ^ kThird);
  }
  const std::uint64_t ends =
      folded_product(platform::internal::head(text) ^ kSecond, platform::internal::tail(text) ^ seed);
  return folded_product(ends ^ kThird, seed ^ kSecond);
}

// The text's first eight bytes as a big-endian number, zero-padded. Keys
// order as the texts' byte order does wherever they differ; equal keys
// leave the order to the bytes after the eighth (or to trailing zero bytes).
// For a caller that orders many texts: each key is computed once.
[[nodiscard]] inline std::uint64_t text_order_key(std::string_view text) {
  const char* bytes = text.data();
  const std::size_t size = text.size();
  if (size >= 8) return simd::load_big_endian<std::uint64_t>(bytes);
  if (size >= 4) {
    // Two overlapping loads; the bytes they share land on the same positions.
    const std::uint64_t first = simd::load_big_endian<std::uint32_t>(bytes);
    const std::uint64_t last = simd::load_big_endian<std::uint32_t>(bytes + size - 4);
    return (first << 32) | (last << (64 - 8 * size));
  }
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < size; ++i) key |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (56 - 8 * i);
  return key;
}

// The byte order of two texts (<0, 0, >0), given their text_order_keys.
// Texts of up to 16 bytes are ordered without a library call.
[[nodiscard]] inline int compare_texts(std::uint64_t a_key, std::string_view a, std::uint64_t b_key,
                                       std::string_view b) {
  if (a_key != b_key) return a_key < b_key ? -1 : 1;
  // The first eight bytes agree (or a shorter text continues with zero bytes).
  if (a.size() != b.size() || a.size() > 16) return a.compare(b);
  if (a.size() <= 8) return 0;
  // The last eight bytes overlap the first ones, which agree.
  const auto a_tail = simd::load_big_endian<std::uint64_t>(a.data() + a.size() - 8);
  const auto b_tail = simd::load_big_endian<std::uint64_t>(b.data() + b.size() - 8);
  return a_tail == b_tail ? 0 : a_tail < b_tail ? -1 : 1;
}

}  // namespace halvern
