// Internal to src/platform: copying short runs of bytes without a library
// call (compared by same_bytes, short_text.h).
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace halvern {

// Copies `length` (at least sizeof(Word)) bytes as two overlapping words,
// the first and the last, and returns them (for a caller that scans them).
// A shorter run has no last word: it would start before `from`. Every
// caller picks the word by the length it has just tested, so the check
// costs nothing where assertions are compiled out.
template <typename Word>
std::pair<Word, Word> copy_ends(const char* from, std::size_t length, char* to) {
  assert(length >= sizeof(Word) && "copy_ends copies at least one whole word");
  Word head;
  Word tail;
  std::memcpy(&head, from, sizeof head);
  std::memcpy(&tail, from + length - sizeof tail, sizeof tail);
  std::memcpy(to, &head, sizeof head);
  std::memcpy(to + length - sizeof tail, &tail, sizeof tail);
  return {head, tail};
}

// The longest run copy_short_bytes takes.
inline constexpr std::size_t kShortBytes = 32;

// Copies `length` (at most kShortBytes) bytes, touching no byte outside
// either range, as two overlapping fixed-size copies of its ends, which
// compile to a few moves. For a fixed-size buffer (the inline text of a
// JSON value or key), in place of copy_bytes: where g++ cannot prove the
// length short (sanitizer builds), copy_bytes' memcpy of a long run into
// such a buffer draws -Warray-bounds, though that branch is never taken.
inline void copy_short_bytes(char* to, const char* from, std::size_t length) {
  struct Bytes16 {
    char bytes[16];
  };
  assert(length <= kShortBytes && "copy_short_bytes copies a short run");
  if (length >= 16) {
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

// Copies `length` bytes, touching no byte outside either range. A short run
// is copied by copy_short_bytes; only a longer one calls memcpy. Meant for
// the short texts of JSON documents (keys, names, ids).
inline void copy_bytes(char* to, const char* from, std::size_t length) {
  if (length > kShortBytes) {
    std::memcpy(to, from, length);
  } else {
    copy_short_bytes(to, from, length);
  }
}

}  // namespace halvern
