/*
 * Adds members and, once a table exists, finds them by linear probing. The pointers stay in
 * members_ and slots_ only indexes them, so a rebuild re-enters them all from there. Nothing is
 * ever removed, so an empty slot ends a search.
 */
#include "cedar/internal/ancestor_set.h"

#include <algorithm>
#include <bit>

namespace halvern::cedar::internal {

constinit const AncestorSet AncestorSet::kNone;

bool AncestorSet::insert(const EntityUid* uid) {
  if (slots_.empty()) {
    if (contains(*uid)) return false;
    members_.push_back(uid);
    if (members_.size() > kScanLimit) rebuild_table();
    return true;
  }
  std::size_t slot = slot_of(*uid);
  if (slots_[slot] != 0) return false;
  members_.push_back(uid);
  // The size after the push is the new member's index plus one.
  slots_[slot] = static_cast<std::uint32_t>(members_.size());
  // At most half full, so that probe sequences stay short.
  if (members_.size() * 2 > slots_.size()) rebuild_table();
  return true;
}

bool AncestorSet::table_contains_hash(std::size_t hash) const {
  for (std::size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
    std::uint32_t entry = slots_[slot];
    if (entry == 0) return false;
    if (members_[entry - 1]->hash() == hash) return true;
  }
}

std::size_t AncestorSet::slot_of(const EntityUid& uid) const {
  for (std::size_t slot = uid.hash() & mask_;; slot = (slot + 1) & mask_) {
    std::uint32_t entry = slots_[slot];
    if (entry == 0 || *members_[entry - 1] == uid) return slot;
  }
}

void AncestorSet::rebuild_table() {
  // A power of two, so that mask_ can wrap a probe: 9 members get 64 slots, and the 33rd brings
  // 256. Empty slots always remain, which ends every probe loop.
  slots_.assign(std::bit_ceil(members_.size() * 4), 0);
  mask_ = slots_.size() - 1;
  for (std::size_t i = 0; i < members_.size(); ++i) {
    std::size_t slot = members_[i]->hash() & mask_;
    while (slots_[slot] != 0) slot = (slot + 1) & mask_;
    slots_[slot] = static_cast<std::uint32_t>(i + 1);
  }
}

}  // namespace halvern::cedar::internal
