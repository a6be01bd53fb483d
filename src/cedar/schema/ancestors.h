// The transitive ancestors of an entity: its parents, their parents, and so
// on, walked with an explicit stack so that deep or cyclic hierarchies are
// safe. parents_of(uid) returns the parents of uid as a span, empty when uid
// has none to follow.
#pragma once

#include <algorithm>
#include <span>
#include <unordered_set>
#include <vector>

#include "cedar/value.h"

namespace halvern::cedar::internal {

// Sorted, without duplicates.
template <typename ParentsOf>
[[nodiscard]] std::vector<EntityUid> transitive_ancestors(std::span<const EntityUid> parents, ParentsOf parents_of) {
  std::unordered_set<EntityUid, EntityUidHash> seen;
  std::vector<EntityUid> found;
  std::vector<const EntityUid*> pending;
  for (const EntityUid& parent : parents) pending.push_back(&parent);
  while (!pending.empty()) {
    const EntityUid& next = *pending.back();
    pending.pop_back();
    if (!seen.insert(next).second) continue;
    found.push_back(next);
    for (const EntityUid& parent : parents_of(next)) pending.push_back(&parent);
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace halvern::cedar::internal
