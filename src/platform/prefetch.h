// Prefetching: a walk over items that lie apart on the heap starts loading
// what it will read a few items on, so that reading it then does not wait
// for memory. The one place that names the processor's prefetch.
#pragma once

#include <cstddef>
#include <span>

namespace halvern {

inline constexpr std::size_t kCacheLineBytes = 64;

// Starts loading `lines` cache lines from `address` on. A hint: it never
// faults (a null address is fine) and changes nothing. Thread-safe.
inline void prefetch(const void* address, int lines = 1) {
  const char* start = static_cast<const char*>(address);
  for (int line = 0; line < lines; ++line) __builtin_prefetch(start + kCacheLineBytes * line);
}

// In a walk over `items` at `position`, the item `distance` on, whose
// memory the walk fetches now; null when there is none.
template <typename Item, std::size_t Extent>
inline Item* item_ahead(std::span<Item, Extent> items, std::size_t position, std::size_t distance) {
  return position + distance < items.size() ? &items[position + distance] : nullptr;
}

}  // namespace halvern
