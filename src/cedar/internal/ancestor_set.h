// The transitive ancestors of one entity, as a set that answers membership in
// constant time: what `in` and the scope index ask of the request's
// entities.
//
// Members are pointers to uids held elsewhere (in an entity store), which
// must outlive the set. Small sets, the usual ones, are scanned; larger ones
// get an open-addressing table by the uids' hashes, which are keyed per
// process (value.h), so chosen ids cannot crowd one run of slots.
//
// Thread-safety: const members may run concurrently; insert needs exclusive
// access.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "cedar/value.h"

namespace halvern::cedar::internal {

class AncestorSet {
 public:
  // Adds the uid unless an equal one is a member; says whether it was added.
  bool insert(const EntityUid* uid);

  // Inline for the small sets that the scope checks of every policy ask.
  [[nodiscard]] bool contains(const EntityUid& uid) const {
    if (!slots_.empty()) return slots_[slot_of(uid)] != 0;
    for (const EntityUid* member : members_) {
      if (*member == uid) return true;
    }
    return false;
  }
  // Whether some member's hash is this one (a collision may answer true).
  [[nodiscard]] bool contains_hash(std::size_t hash) const {
    if (!slots_.empty()) return table_contains_hash(hash);
    for (const EntityUid* member : members_) {
      if (member->hash() == hash) return true;
    }
    return false;
  }
  // In insertion order.
  [[nodiscard]] std::span<const EntityUid* const> members() const { return members_; }
  [[nodiscard]] std::size_t size() const { return members_.size(); }
  [[nodiscard]] bool empty() const { return members_.empty(); }

  // The empty set, shared.
  [[nodiscard]] static const AncestorSet& none() { return kNone; }

 private:
  static constexpr std::size_t kScanLimit = 8;

  // The slot of the member equal to uid, or of the empty slot where it goes.
  [[nodiscard]] std::size_t slot_of(const EntityUid& uid) const;
  [[nodiscard]] bool table_contains_hash(std::size_t hash) const;
  void rebuild_table();

  static const AncestorSet kNone;

  std::vector<const EntityUid*> members_;
  std::vector<std::uint32_t> slots_;  // member index + 1; 0 is empty; used past kScanLimit members
  std::size_t mask_ = 0;
};

}  // namespace halvern::cedar::internal
