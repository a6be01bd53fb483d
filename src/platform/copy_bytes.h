// copy_bytes and same_bytes: copy and compare short runs of bytes without a
// library call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace halvern {

// Copies `length` (at least sizeof(Word)) bytes as two overlapping words,
// the first and the last, and returns them (for a caller that scans them).
template <typename Word>
std::pair<Word, Word> copy_ends(const char* from, std::size_t length, char* to) {
  Word head;
  Word tail;
  std::memcpy(&head, from, sizeof head);
  std::memcpy(&tail, from + length - sizeof tail, sizeof tail);
  std::memcpy(to, &head, sizeof head);
  std::memcpy(to + length - sizeof tail, &tail, sizeof tail);
  return {head, tail};
}

// Copies `length` bytes, touching no byte outside either range. A run of up
// to 32 bytes is copied as two overlapping fixed-size copies of its ends,
// which compile to a few moves; only a longer one calls memcpy. Meant for
// the short texts of JSON documents (keys, names, ids).
inline void copy_bytes(char* to, const char* from, std::size_t length) {
  struct Bytes16 {
    char bytes[16];
  };
  if (length > 32) {
    std::memcpy(to, from, length);
  } else if (length >= 16) {
    copy_ends<Bytes16>(from, length, to);
  } else if (length >= 8) {
    copy_ends<std::uint64_t>(from, length, to);
  } else if (length >= 4) {
    copy_ends<std::uint32_t>(from, length, to);
  } else if (length > 0) {
    to[0] = from[0];
    to[length / 2] = from[length / 2];
    to[length - 1] = from[length - 1];
  }
}

// Whether the `length` bytes at `a` and at `b` are the same, reading no
// byte outside either range: a run of up to 24 bytes is compared as at most
// three fixed-size words, overlapping; only a longer one calls memcmp.
inline bool same_bytes(const char* a, const char* b, std::size_t length) {
  const auto same_word = [&]<typename Word>(Word, std::size_t at) {
    Word x;
    Word y;
    std::memcpy(&x, a + at, sizeof x);
    std::memcpy(&y, b + at, sizeof y);
    return x == y;
  };
  if (length > 24) return std::memcmp(a, b, length) == 0;
  if (length >= 16) {
    return same_word(std::uint64_t{}, 0) && same_word(std::uint64_t{}, 8) && same_word(std::uint64_t{}, length - 8);
  }
  if (length >= 8) return same_word(std::uint64_t{}, 0) && same_word(std::uint64_t{}, length - 8);
  if (length >= 4) return same_word(std::uint32_t{}, 0) && same_word(std::uint32_t{}, length - 4);
  return length == 0 || (a[0] == b[0] && a[length / 2] == b[length / 2] && a[length - 1] == b[length - 1]);
}

}  // namespace halvern
