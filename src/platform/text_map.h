// TextMap: a hash map keyed by std::string that can be searched with a
// std::string_view, without building a string for the lookup. Each map
// hashes with its own secret key (platform/keyed_hash.h), so its iteration
// order is unspecified and differs between maps and runs: sort where an
// order matters.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/keyed_hash.h"

namespace halvern {

// Hashes std::string and std::string_view alike, under a key of its own
// drawn when it is default-constructed (a copy keeps the key).
class TextHash {
 public:
  using is_transparent = void;
  using keyed_hash_tag = void;
  TextHash() noexcept : key_(HashKey::fresh()) {}
  std::size_t operator()(std::string_view text) const noexcept {
    return static_cast<std::size_t>(keyed_hash(key_, text));
  }

 private:
  HashKey key_;
};

template <typename Value>
using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

// Looks `text` up in `map` without building a std::string. A map of a few
// texts is scanned rather than hashed, as the map's own find does when given
// a std::string (its lookup by a view always hashes): under the keyed hash,
// comparing a handful of texts costs less than hashing one.
template <typename Value>
typename TextMap<Value>::const_iterator find_text(const TextMap<Value>& map, std::string_view text) {
  constexpr std::size_t kScanSize = 20;  // where the standard library's own find stops scanning
  if (map.size() > kScanSize) return map.find(text);
  auto it = map.begin();
  while (it != map.end() && it->first != text) ++it;
  return it;
}

// A set of texts; with std::string_view elements the texts must outlive it.
template <typename Text = std::string>
using TextSet = std::unordered_set<Text, TextHash, std::equal_to<>>;

}  // namespace halvern
