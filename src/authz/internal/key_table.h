// KeyTable: a fixed list of object keys written in code, and the lookup of a
// caller's key in it (the context keys only the server sets, the context
// members the request checks read).
//
// A caller's object has many keys and few of them are listed. The list is
// grouped by length at compile time, so a key is compared only with the
// listed keys of its own length, and with each of those only when their first
// bytes agree: a typical caller key is ruled out without a string comparison.
// Each group also keeps the set of its first bytes, so that a key whose first
// byte starts none of its length's keys, the usual caller key, is ruled out
// by one bit test instead of a look at each of them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace halvern::authz::internal {

template <std::size_t N>
class KeyTable {
 public:
  // The longest key a table may list.
  static constexpr std::size_t kMaxKeySize = 32;
  static constexpr std::size_t kNotListed = N;

  // Keys of 1 to kMaxKeySize bytes, distinct; anything else does not compile.
  consteval explicit KeyTable(const std::array<std::string_view, N>& keys) : keys_(keys) {
    for (std::size_t i = 0; i < N; ++i) {
      if (keys[i].empty() || keys[i].size() > kMaxKeySize || find(keys[i]) != kNotListed) {
        throw "a listed key is empty, too long or repeated";
      }
      Group& group = groups_[keys[i].size()];
      const auto first = static_cast<unsigned char>(keys[i].front());
      group.first_byte_set[first / 64] |= std::uint64_t{1} << (first % 64);
      group.first_bytes[group.count] = keys[i].front();
      group.places[group.count++] = static_cast<std::uint8_t>(i);
    }
  }

  // The key's place in the list, or kNotListed. Inlined into the loops over
  // an object's keys that call it, where the table lookups fold.
  [[nodiscard, gnu::always_inline]] constexpr std::size_t find(std::string_view key) const {
    if (key.size() > kMaxKeySize) return kNotListed;
    const Group& group = groups_[key.size()];
    if (group.count == 0) return kNotListed;  // an empty key among them
    const auto first = static_cast<unsigned char>(key.front());
    if ((group.first_byte_set[first / 64] >> (first % 64) & 1) == 0) return kNotListed;
    for (std::size_t i = 0; i < group.count; ++i) {
      if (group.first_bytes[i] == key.front() && keys_[group.places[i]] == key) return group.places[i];
    }
    return kNotListed;
  }

  [[nodiscard, gnu::always_inline]] constexpr bool contains(std::string_view key) const {
    return find(key) != kNotListed;
  }

  [[nodiscard]] constexpr const std::array<std::string_view, N>& keys() const { return keys_; }

 private:
  static_assert(N < 256, "places are held in one byte");

  // The listed keys of one length: the set of their first bytes (a bit
  // per byte value), their first bytes, and their places.
  struct Group {
    std::array<std::uint64_t, 4> first_byte_set{};
    std::array<char, N> first_bytes{};
    std::array<std::uint8_t, N> places{};
    std::size_t count = 0;
  };

  std::array<std::string_view, N> keys_;
  std::array<Group, kMaxKeySize + 1> groups_{};
};

}  // namespace halvern::authz::internal
