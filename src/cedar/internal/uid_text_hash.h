// Hashes of an entity uid for tables of positions (platform/text_index.h).
// UidTextHash hashes its text (type and id) under a key of its own, drawn
// when it is default-constructed: for tables keyed by uids that policy
// authors or callers choose, which must not rely on an unkeyed hash.
// MadeUidHash reuses the hash the uid was made with, keyed under the
// process's key: as safe for such a table, and no text is hashed again.
#pragma once

#include <cstdint>
#include <string_view>

#include "cedar/value.h"
#include "platform/keyed_hash.h"

namespace halvern::cedar::internal {

class UidTextHash {
 public:
  using keyed_hash_tag = void;
  UidTextHash() noexcept : key_(HashKey::fresh()) {}
  // Under a key the caller knows: only for tests that craft colliding uids.
  explicit UidTextHash(const HashKey& key) noexcept : key_(key) {}

  [[nodiscard]] std::uint64_t operator()(const EntityUid& uid) const noexcept { return (*this)(uid.type(), uid.id()); }
  // The hash of the uid Type::"id".
  [[nodiscard]] std::uint64_t operator()(std::string_view type, std::string_view id) const noexcept {
    return combine_hashes(keyed_hash(key_, type), keyed_hash(key_, id));
  }

 private:
  HashKey key_;
};

// The hash a uid was given when made (EntityUid::hash, keyed under the
// process's key): a table keyed by uids need not hash their text again.
struct MadeUidHash {
  std::uint64_t operator()(const EntityUid& uid) const { return uid.hash(); }
};

}  // namespace halvern::cedar::internal
