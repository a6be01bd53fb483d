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

// A node's path number: kNoPath for a node that reads no path,
// kPathNotNumbered for an attribute access until its first evaluation
// numbers it. Parsing numbers nothing, so that a policy no request reads
// costs nothing; the first evaluation stores the number in the shared
// tree, where any thread evaluating it may do the same at once: each finds
// the same number, so the stores agree (relaxed atomics, no other data
// hangs on them).
class PathNumber {
 public:
  constexpr PathNumber() = default;
  explicit constexpr PathNumber(std::uint16_t number) : number_(number) {}
  // noexcept, so that a vector of nodes moves them when it grows, rather
  // than copying each subtree.
  PathNumber(const PathNumber& other) noexcept : number_(other.get()) {}
  PathNumber& operator=(const PathNumber& other) noexcept {
    set(other.get());
    return *this;
  }

  [[nodiscard]] std::uint16_t get() const { return number_.load(std::memory_order_relaxed); }
  void set(std::uint16_t number) const { number_.store(number, std::memory_order_relaxed); }

 private:
  mutable std::atomic<std::uint16_t> number_{kNoPath};
};

}  // namespace halvern::cedar::internal
