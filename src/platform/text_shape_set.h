// A set of text shapes (a text's length and last byte) in four words, for
// turning texts away before any hashing: a lookup table of names can first
// ask whether some name has the shape of the text it is given. Shapes share
// members, so the set may answer "perhaps" for a text never added, never
// "no" for one that was.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace halvern {

class TextShapeSet {
 public:
  void add(std::string_view text) {
    const std::size_t at = member(text);
    words_[at / 64] |= std::uint64_t{1} << (at % 64);
  }
  // False only when no text of this shape was added.
  [[nodiscard]] bool may_hold(std::string_view text) const {
    const std::size_t at = member(text);
    return (words_[at / 64] >> (at % 64) & 1) != 0;
  }

 private:
  static constexpr std::size_t kMembers = 256;

  [[nodiscard]] static std::size_t member(std::string_view text) {
    const std::size_t last = text.empty() ? 0 : static_cast<unsigned char>(text.back());
    return (text.size() * 8 + last) % kMembers;
  }

  std::array<std::uint64_t, kMembers / 64> words_{};
};

}  // namespace halvern
