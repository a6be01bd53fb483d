// The transitive ancestors of an entity in a hierarchy given as a function:
// parents_of(uid) returns the parents of uid as a span, empty when it has
// none to follow. Walked with an explicit stack, so that deep or cyclic
// hierarchies are safe, and with a budget, so that a caller can bound the
// work of many walks.
#pragma once

#include <cstddef>
#include <limits>
#include <span>
#include <vector>

#include "cedar/internal/ancestor_set.h"
#include "cedar/schema.h"
#include "cedar/value.h"

namespace halvern::cedar::internal {

inline constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();

// Adds the ancestors reached from parents to out. budget counts down the
// parent links followed; false when it ran out before the walk ended.
template <typename ParentsOf>
[[nodiscard]] bool collect_ancestors(std::span<const EntityUid> parents, ParentsOf parents_of, AncestorSet& out,
                                     std::size_t& budget) {
  std::vector<const EntityUid*> pending;
  auto follow = [&](std::span<const EntityUid> links) {
    if (links.size() > budget) return false;
    budget -= links.size();
    for (const EntityUid& link : links) pending.push_back(&link);
    return true;
  };
  if (!follow(parents)) return false;
  while (!pending.empty()) {
    const EntityUid* next = pending.back();
    pending.pop_back();
    if (out.insert(next) && !follow(parents_of(*next))) return false;
  }
  return true;
}

// The parents_of of a schema's action hierarchy: a declared action's memberOf
// groups.
[[nodiscard]] inline auto action_groups_of(const Schema& schema) {
  return [&schema](const EntityUid& uid) {
    const ActionSchema* action = schema.action(uid);
    return action == nullptr ? std::span<const EntityUid>() : std::span<const EntityUid>(action->parents);
  };
}

}  // namespace halvern::cedar::internal
