// The number an attribute access carries for the per-request memo of
// attribute paths (attribute_paths.h).
#pragma once

#include <atomic>
#include <cstdint>

namespace halvern::cedar::internal {

// Numbers are given from 1 up to kMaxPathNumber; two values above mark a
// node not numbered yet and one that never will be.
inline constexpr std::uint16_t kMaxPathNumber = 0xfffd;
inline constexpr std::uint16_t kPathNotNumbered = 0xfffe;
inline constexpr std::uint16_t kNoPath = 0xffff;

[[nodiscard]] constexpr bool is_path_number(std::uint16_t number) { return number >= 1 && number <= kMaxPathNumber; }

// Each node holding a number counts as one user of it (attribute_paths.cc):
// when the last user goes, the path and its number are forgotten, and the
// number is given to the next new path.
void hold_path_number(std::uint16_t number) noexcept;
void release_path_number(std::uint16_t number) noexcept;

// A node's path number: kNoPath for a node that reads no path,
// kPathNotNumbered for an attribute access until its first evaluation
// numbers it. Parsing numbers nothing, so that a policy no request reads
// costs nothing; the first evaluation stores the number in the shared
// tree, where any thread evaluating it may do the same at once: the first
// store wins and the others give their hold back (relaxed atomics, no
// other data hangs on them). A node holds its number (as a user of it)
// until it goes, and a copy holds it too.
class PathNumber {
 public:
  constexpr PathNumber() = default;
  // Only the markers kNoPath and kPathNotNumbered, never a number.
  explicit constexpr PathNumber(std::uint16_t marker) : number_(marker) {}
  // noexcept, so that a vector of nodes moves them when it grows, rather
  // than copying each subtree.
  PathNumber(const PathNumber& other) noexcept : number_(held(other.get())) {}
  PathNumber& operator=(const PathNumber& other) noexcept {
    const std::uint16_t previous = number_.exchange(held(other.get()), std::memory_order_relaxed);
    if (is_path_number(previous)) release_path_number(previous);
    return *this;
  }
  ~PathNumber() {
    if (const std::uint16_t number = get(); is_path_number(number)) release_path_number(number);
  }

  [[nodiscard]] std::uint16_t get() const { return number_.load(std::memory_order_relaxed); }
  // Stores a number held for this node, when it has none yet; false (the
  // caller gives its hold back) when another thread numbered it first.
  bool claim(std::uint16_t number) const {
    std::uint16_t expected = kPathNotNumbered;
    return number_.compare_exchange_strong(expected, number, std::memory_order_relaxed);
  }

 private:
  static std::uint16_t held(std::uint16_t number) noexcept {
    if (is_path_number(number)) hold_path_number(number);
    return number;
  }

  mutable std::atomic<std::uint16_t> number_{kNoPath};
};

}  // namespace halvern::cedar::internal
