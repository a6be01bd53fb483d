// A set of text lengths in one word, for turning texts away before any
// hashing: a lookup table of names can first ask whether some name has the
// length of the text it is given. Lengths from 63 on share one member, so
// the set may answer "perhaps" for a length never added, never "no" for
// one that was.
#pragma once

#include <cstddef>
#include <cstdint>

namespace halvern {

class LengthSet {
 public:
  void add(std::size_t length) { bits_ |= bit(length); }
  // False only when no text of this length was added.
  [[nodiscard]] bool may_hold(std::size_t length) const { return (bits_ & bit(length)) != 0; }

 private:
  [[nodiscard]] static std::uint64_t bit(std::size_t length) { return std::uint64_t{1} << (length < 63 ? length : 63); }

  std::uint64_t bits_ = 0;
};

}  // namespace halvern
