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
  // Under a key the caller knows: only for tests that craft colliding texts.
  explicit TextHash(const HashKey& key) noexcept : key_(key) {}
  std::size_t operator()(std::string_view text) const noexcept {
    return static_cast<std::size_t>(keyed_hash(key_, text));
  }

 private:
  HashKey key_;
};

// Hashes texts under the process's key (HashKey::process), so that a hash
// object carries no key of its own: what a probe-bounded index turns to
// (text_index.h) once keys crowd its unkeyed hash.
struct ProcessTextHash {
  using keyed_hash_tag = void;
  std::size_t operator()(std::string_view text) const noexcept {
    return static_cast<std::size_t>(keyed_hash(HashKey::process(), text));
  }
};

template <typename Value>
using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

// A set of texts; with std::string_view elements the texts must outlive it.
template <typename Text = std::string>
using TextSet = std::unordered_set<Text, TextHash, std::equal_to<>>;

}  // namespace halvern
