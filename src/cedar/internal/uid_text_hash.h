// Hashes an entity uid by its text (type and id) under a key of its own,
// drawn when it is default-constructed: for tables keyed by uids that policy
// authors or callers choose (platform/text_index.h), which must not rely on
// an unkeyed hash.
#pragma once

#include <cstdint>

#include "cedar/value.h"
#include "platform/keyed_hash.h"

namespace halvern::cedar::internal {

class UidTextHash {
 public:
  using keyed_hash_tag = void;
  UidTextHash() noexcept : key_(HashKey::fresh()) {}

  [[nodiscard]] std::uint64_t operator()(const EntityUid& uid) const noexcept {
    return combine_hashes(keyed_hash(key_, uid.type()), keyed_hash(key_, uid.id()));
  }

 private:
  HashKey key_;
};

}  // namespace halvern::cedar::internal
