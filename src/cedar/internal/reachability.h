// Whether one entity of a store is a transitive ancestor of another, asked
// without building either one's ancestor set: what `in` asks of the
// entities a store keeps no ancestor set for (hierarchy.h).
//
// How: the hierarchy (the store's entities, and as further nodes the
// parents they list that are not in the store) is numbered once by a
// depth-first walk from the top groups down to their members, in post-order.
// Each node gets its number, the smallest number among its descendants, and
// the first number given within its subtree of the walk. An ancestor always
// finishes after its members and spans all their numbers, so most "no"
// answers come from comparing numbers; a member in the ancestor's walk
// subtree is a "yes" at once. In a forest (one parent per entity, the usual
// group tree or chain) that settles every question; otherwise the rest is
// a search upward from the member that skips every node whose numbers show
// it cannot lie below the ancestor, visiting each node once.
//
// Cost: building is linear in the entities and parent links; a question is
// constant for a forest and at most linear in the ancestors of the member.
// Memory: a few words per node and per link.
//
// The hierarchy must be acyclic, as every built store is (Entities::make
// refuses a cycle).
//
// Thread-safety: immutable once built; questions may run concurrently.
// Covered by tests/cedar/reachability_test.cc (against the ancestor sets).
#pragma once

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "cedar/entities.h"

namespace halvern::cedar::internal {

class Reachability {
 public:
  static constexpr std::uint32_t kNotInStore = 0xFFFF'FFFF;

  // The store's entities and their parents' positions in the store
  // (kNotInStore for a parent that is not): the entities' parents() one
  // after the other, or empty when no parent is in the store.
  Reachability(std::span<const Entity> entities, std::span<const std::uint32_t> parent_positions);

  // Whether `ancestor` is a transitive ancestor of the entity at position;
  // ancestor_position is its position in the store, or kNotInStore.
  [[nodiscard]] bool reaches(std::uint32_t position, std::uint32_t ancestor_position, const EntityUid& ancestor) const;

 private:
  struct Numbers {
    std::uint32_t post;        // in post-order of the walk down
    std::uint32_t lowest;      // the smallest post among the node and its descendants
    std::uint32_t walk_first;  // the smallest post within the node's subtree of the walk
  };

  // Whether the numbers rule out that `member` lies below `ancestor`.
  [[nodiscard]] bool ruled_out(std::uint32_t member, std::uint32_t ancestor) const {
    return numbers_[member].post >= numbers_[ancestor].post || numbers_[member].lowest < numbers_[ancestor].lowest;
  }
  // Whether `member` lies in the walk subtree of `ancestor` (not ruled out).
  [[nodiscard]] bool below_in_walk(std::uint32_t member, std::uint32_t ancestor) const {
    return numbers_[ancestor].walk_first <= numbers_[member].post;
  }
  [[nodiscard]] std::span<const std::uint32_t> parents(std::uint32_t node) const;
  void number_nodes();

  std::uint32_t store_size_ = 0;
  // Parents that are not in the store, as nodes store_size_, store_size_ + 1, ...
  std::unordered_map<EntityUid, std::uint32_t, EntityUidHash> outside_nodes_;
  std::vector<std::uint32_t> parent_begin_;  // per store entity, into parent_nodes_; one past the end last
  std::vector<std::uint32_t> parent_nodes_;
  std::vector<Numbers> numbers_;  // per node
};

}  // namespace halvern::cedar::internal
