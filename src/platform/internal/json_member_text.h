// Internal to the JSON writer (json_writer.h, json_writer.cc): the usual
// member or element appended in straight-line code, inlined where the
// object's layout is written, so that a member's fixed head (`,"name":`,
// its size known when compiling) is a few moves and the member costs one
// check for room. Every writer reserves ahead, so the room is there; when
// it is not, or a text is long or needs an escape, the general way in
// json_writer.cc writes it.
//
// Tests: tests/platform/json_writer_test.cc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/internal/copy_bytes.h"
#include "platform/internal/json_scan.h"
#include "platform/internal/simd.h"

namespace halvern::json::internal {

// Copies `size` (< 16) bytes from `from` to `to` and returns a block that
// holds those bytes and no others (some of them twice), for one scan. The
// copies are two overlapping loads and stores of eight, four or one byte,
// so no byte outside the text is read and none outside `to` is written.
// Inlined: every short string goes through it.
[[gnu::always_inline]] inline simd::Block copy_short(const char* from, std::size_t size, char* to) {
  if (size >= 8) {
    const auto [head, tail] = copy_ends<std::uint64_t>(from, size, to);
    return simd::from_words(head, tail);
  }
  if (size >= 4) {
    const auto [head, tail] = copy_ends<std::uint32_t>(from, size, to);
    return simd::from_words_twice(head, tail);
  }
  if (size == 0) return simd::splat(' ');  // a byte that needs no escape
  // One to three bytes: the first, the middle and the last are all of them.
  const auto first = static_cast<unsigned char>(from[0]);
  const auto middle = static_cast<unsigned char>(from[size / 2]);
  const auto last = static_cast<unsigned char>(from[size - 1]);
  to[0] = from[0];
  to[size / 2] = from[size / 2];
  to[size - 1] = from[size - 1];
  const std::uint32_t ends = first | middle << 8 | last << 16 | std::uint32_t{last} << 24;
  return simd::from_words_twice(ends, ends);
}

// Texts of up to this many bytes, most of those in a document (names, ids,
// decisions, times), are copied and scanned in straight-line code: one
// short copy, or two overlapping blocks of sixteen.
constexpr std::size_t kShortText = 32;

// Copies `size` (at most kShortText) bytes from `from` to `to`, touching no
// byte outside either range, and tells whether none of them needs an escape.
[[gnu::always_inline]] inline bool copy_short_clean(const char* from, std::size_t size, char* to) {
  constexpr auto kEscapes = StopAt::Escapes;
  if (size < 16) return special_bytes<kEscapes>(copy_short(from, size, to)) == 0;
  const simd::Block head = simd::load(from);
  const simd::Block tail = simd::load(from + size - 16);
  simd::store(to, head);
  simd::store(to + size - 16, tail);
  return (special_bytes<kEscapes>(head) | special_bytes<kEscapes>(tail)) == 0;
}

// Appends `head`, then a value of at most `room` bytes that write(to)
// writes and whose end it returns, in one resize, when the buffer has room
// for both; returns false, having written nothing, when it has not. Inlined
// into every writer of a member or element: with the writers reserving
// ahead, it is the usual way, and a value costs one compare for room and
// the copies.
template <typename Write>
[[gnu::always_inline]] inline bool append_in_room(std::string& out, std::string_view head, std::size_t room,
                                                  Write&& write) {
  const std::size_t start = out.size();
  const std::size_t end = start + head.size() + room;
  // Spelled as resize_and_overwrite's own test for growth, which the
  // compiler then drops there; the size handed to the callback (which may
  // be the grown capacity) is not used.
  if (end > out.capacity()) [[unlikely]] return false;
  out.resize_and_overwrite(end, [&](char* buffer, std::size_t) __attribute__((always_inline)) {
    char* to = buffer + start;
    copy_bytes(to, head.data(), head.size());
    return static_cast<std::size_t>(write(to + head.size()) - buffer);
  });
  return true;
}

// Appends `head` and the text quoted when the text is short, needs no
// escape and fits the buffer's room; false, with nothing written,
// otherwise.
[[gnu::always_inline]] inline bool append_short_clean(std::string& out, std::string_view head, std::string_view text) {
  const std::size_t size = text.size();
  if (size > kShortText) return false;
  bool clean = false;
  const bool fits = append_in_room(out, head, size + 2, [&](char* to) {
    clean = copy_short_clean(text.data(), size, to + 1);
    to[0] = '"';
    to[size + 1] = '"';
    // Nothing of an unclean text is kept: its head neither.
    return clean ? to + size + 2 : to - head.size();
  });
  return fits && clean;
}

// A member's head alone, its value to follow; out of line. The writer
// passes its buffer, not itself: a writer whose address no call takes is
// held in registers, its first-member flag followed when compiling.
void append_head(std::string& out, std::string_view head);
// `head` and a text that append_short_clean does not take; out of line.
void append_unusual_member(std::string& out, std::string_view head, std::string_view text);
// `head` and an integer of any size; out of line.
void append_integer_member(std::string& out, std::string_view head, std::int64_t value);
void append_integer_member(std::string& out, std::string_view head, std::uint64_t value);

// `head`, then the text quoted and escaped.
[[gnu::always_inline]] inline void append_text_member(std::string& out, std::string_view head, std::string_view text) {
  if (!append_short_clean(out, head, text)) [[unlikely]] append_unusual_member(out, head, text);
}

// `head`, then a literal of a few bytes (null, true, false).
[[gnu::always_inline]] inline void append_literal_member(std::string& out, std::string_view head,
                                                         std::string_view literal) {
  const bool fits = append_in_room(out, head, literal.size(), [&](char* to) {
    copy_short_bytes(to, literal.data(), literal.size());
    return to + literal.size();
  });
  if (!fits) [[unlikely]] out.append(head).append(literal);
}

// `head`, then an integer: one digit in place (the usual counts and times),
// any other out of line.
template <typename Integer>
[[gnu::always_inline]] inline void append_small_integer_member(std::string& out, std::string_view head,
                                                               Integer value) {
  bool one_digit = value < 10;
  if constexpr (std::is_signed_v<Integer>) one_digit = one_digit && value >= 0;
  const bool written = one_digit && append_in_room(out, head, 1, [&](char* to) {
    *to = static_cast<char>('0' + value);
    return to + 1;
  });
  if (!written) [[unlikely]] append_integer_member(out, head, value);
}

}  // namespace halvern::json::internal
