// Internal to src/platform/json_*: reading simdjson's tape, the one decoder
// behind both readers of a checked text (the value builder of the fast path,
// json_fast_read.cc, and the views, json_view.h).
//
// The tape is the DOM layout simdjson's documentation describes: one 64-bit
// word per value with the type in the top byte, in text order. A container
// opens with '[' or '{' (its child count in bits 32-55, saturating; the
// position one past its closing word in bits 0-31) and closes with ']' or
// '}'; an object's words alternate key and value; a string word holds the
// offset of [32-bit length][bytes] in the string buffer; a number ('l'
// signed, 'u' unsigned, 'd' double) keeps its value in the next word. Words
// 0 and last are the root. read_tape (json_fast_read.h) gives a text's tape.
//
// Tests: tests/platform/json_fast_read_test.cc (both readers agree with parse()).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/internal/simd.h"

namespace halvern::json::internal {

struct Tape {
  // A container's child count when the tape holds it; a larger count is
  // stored as this and must be counted.
  static constexpr std::size_t kSaturatedCount = 0xFFFFFF;

  const std::uint64_t* words;
  const std::uint8_t* strings;

  // The type of the value (or key) at word `at`: one of [ { ] } " l u d t f n.
  [[nodiscard]] char type(std::size_t at) const { return static_cast<char>(words[at] >> 56); }

  // Numbers, by type: the word after the type word.
  [[nodiscard]] std::int64_t signed_at(std::size_t at) const { return static_cast<std::int64_t>(words[at + 1]); }
  [[nodiscard]] std::uint64_t unsigned_at(std::size_t at) const { return words[at + 1]; }
  [[nodiscard]] double double_at(std::size_t at) const { return std::bit_cast<double>(words[at + 1]); }

  // The text of a string or key.
  [[nodiscard]] std::string_view string_at(std::size_t at) const {
    const std::uint8_t* text = strings + (words[at] & 0x00FFFFFFFFFFFFFF);
    const auto length = simd::load_word<std::uint32_t>(text);
    return {reinterpret_cast<const char*>(text + sizeof length), length};
  }

  // A container's closing word.
  [[nodiscard]] std::size_t end_of(std::size_t at) const { return static_cast<std::size_t>(words[at] & 0xFFFFFFFF) - 1; }

  // A container's child count as stored: kSaturatedCount or more is stored
  // as kSaturatedCount.
  [[nodiscard]] std::size_t stored_count(std::size_t at) const { return (words[at] >> 32) & kSaturatedCount; }

  // The word after the value at `at` (after a container's closing word).
  [[nodiscard]] std::size_t next(std::size_t at) const {
    switch (type(at)) {
      case '[':
      case '{': return end_of(at) + 1;
      case 'l':
      case 'u':
      case 'd': return at + 2;
      default: return at + 1;
    }
  }
};

}  // namespace halvern::json::internal
