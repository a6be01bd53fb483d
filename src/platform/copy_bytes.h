// copy_bytes: copies a short run of bytes without a library call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace halvern {

// Copies `length` bytes, touching no byte outside either range. A run of up
// to 32 bytes is copied as two overlapping fixed-size copies of its ends,
// which compile to a few moves; only a longer one calls memcpy. Meant for
// the short texts of JSON documents (keys, names, ids).
inline void copy_bytes(char* to, const char* from, std::size_t length) {
  const auto copy_ends = [&]<typename Word>(Word) {
    Word head;
    Word tail;
    std::memcpy(&head, from, sizeof head);
    std::memcpy(&tail, from + length - sizeof tail, sizeof tail);
    std::memcpy(to, &head, sizeof head);
    std::memcpy(to + length - sizeof tail, &tail, sizeof tail);
  };
  struct Bytes16 {
    char bytes[16];
  };
  if (length > 32) {
    std::memcpy(to, from, length);
  } else if (length >= 16) {
    copy_ends(Bytes16{});
  } else if (length >= 8) {
    copy_ends(std::uint64_t{});
  } else if (length >= 4) {
    copy_ends(std::uint32_t{});
  } else if (length > 0) {
    to[0] = from[0];
    to[length / 2] = from[length / 2];
    to[length - 1] = from[length - 1];
  }
}

}  // namespace halvern
