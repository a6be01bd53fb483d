// Internal to src/platform/json_*: whether an object repeats a key, the one
// check behind the value builders (an object built from parsed members folds
// its repeated keys, json_value.cc) and the views (which show only objects
// without any, json_view.cc).
//
// Each key gets a one-bit fingerprint of 64 from its length and end bytes:
// keys with different bits differ, so most objects are known free of repeats
// without comparing any two keys (readers that meet keys one at a time keep
// KeyFingerprints and check only the objects where two bits collide). Where bits collide, a key is compared only
// with the earlier keys of its bit, found through a chain per bit; so that
// no object costs more than a bounded number of compares per key, an object
// of more than kChainedKeys keys is checked by sorting views of its keys
// instead, O(n log n).
//
// Tests: tests/platform/json_keys_test.cc.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace halvern::json::internal {

// One bit of 64, from a key's length and end bytes: keys with different
// bits differ.
inline std::uint64_t key_fingerprint(std::string_view key) {
  const unsigned first = key.empty() ? 0 : static_cast<unsigned char>(key.front());
  const unsigned last = key.empty() ? 0 : static_cast<unsigned char>(key.back());
  return std::uint64_t{1} << ((key.size() + 7 * first + 13 * last) & 63);
}

// The fingerprints of an object's keys so far, for a reader that meets
// them one at a time: they tell whether two of the keys share one, so that
// only such objects need has_repeated_key.
class KeyFingerprints {
 public:
  void add(std::string_view key) {
    const std::uint64_t fingerprint = key_fingerprint(key);
    shared_ = shared_ || (bits_ & fingerprint) != 0;
    bits_ |= fingerprint;
  }
  // Whether two keys added share a fingerprint, and so may be the same.
  [[nodiscard]] bool shared() const { return shared_; }

 private:
  std::uint64_t bits_ = 0;
  bool shared_ = false;
};

// The most keys checked through fingerprint chains: positions are kept in
// bytes and the keys on a chain in a 32-bit mask.
inline constexpr std::size_t kChainedKeys = 32;

// Whether two of the `count` keys are the same; key_at(i) gives key i as
// something a std::string_view is made from. Keys are views: they must
// outlive the call.
template <typename KeyAt>
[[nodiscard]] bool has_repeated_key(std::size_t count, KeyAt key_at) {
  if (count > kChainedKeys) {
    std::vector<std::string_view> keys;
    keys.reserve(count);
    for (std::size_t i = 0; i < count; ++i) keys.emplace_back(key_at(i));
    std::sort(keys.begin(), keys.end());
    return std::adjacent_find(keys.begin(), keys.end()) != keys.end();
  }
  std::uint64_t fingerprints = 0;
  std::array<std::uint8_t, 64> latest;              // per bit in fingerprints: its last key
  std::array<std::uint8_t, kChainedKeys> earlier;  // per key in `chained`: the key before, same bit
  std::uint32_t chained = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view key(key_at(i));
    const std::uint64_t fingerprint = key_fingerprint(key);
    const auto bit = static_cast<unsigned>(std::countr_zero(fingerprint));
    if ((fingerprints & fingerprint) != 0) {
      for (std::size_t j = latest[bit];; j = earlier[j]) {
        if (std::string_view(key_at(j)) == key) return true;
        if ((chained >> j & 1) == 0) break;
      }
      earlier[i] = latest[bit];
      chained |= std::uint32_t{1} << i;
    }
    latest[bit] = static_cast<std::uint8_t>(i);
    fingerprints |= fingerprint;
  }
  return false;
}

}  // namespace halvern::json::internal
