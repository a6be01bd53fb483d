// Whether one entity of a store is a transitive ancestor of another, asked
// without building either one's ancestor set: what `in` asks of the
// entities a store keeps no ancestor set for (hierarchy.h).
//
// How: the hierarchy (the store's entities, and as further nodes the
// parents they list that are not in the store) is split into a spanning
// forest, each node under its deepest parent, and the other links ("jumps").
// The forest is numbered once by a walk in pre-order, so that whether a node
// lies below another in the forest is two comparisons. Each node keeps the
// deepest of the nodes that a jump from it or from one of its ancestors
// lands on, sorted by number: its ancestors are exactly its forest
// ancestors and those landing nodes with their own forest ancestors, so a
// question is the forest test and one binary search. A node with one parent
// shares that parent's landing nodes, so a chain, a tree, or a chain whose
// members also sit in a few shared groups keep almost nothing.
//
// Cost: building is linear in the entities and parent links, plus the
// landing nodes kept: at most one per path of the forest that a node's
// ancestors meet (layers of 64 groups, each in K groups above, keep about
// 64 per group), and bounded by kJumpsPerNode per node and kJumpsPerLink
// per link (plus a floor), 4 bytes each. A node whose landing nodes would pass that bound keeps
// none (nor do the nodes below it that depend on them): a question about it
// searches upward until it meets nodes that keep theirs, visiting each node
// at most once. A question is otherwise logarithmic in the landing nodes.
//
// The hierarchy must be acyclic, as every built store is (Entities::make
// refuses a cycle); nodes on a cycle are answered by the search.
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
  static constexpr std::size_t kJumpsPerNode = 64;
  static constexpr std::size_t kJumpsPerLink = 16;
  static constexpr std::size_t kJumpsFloor = std::size_t{1} << 16;

  // The store's entities and their parents' positions in the store
  // (kNotInStore for a parent that is not): the entities' parents() one
  // after the other, or empty when no parent is in the store.
  Reachability(std::span<const Entity> entities, std::span<const std::uint32_t> parent_positions);

  // Whether `ancestor` is a transitive ancestor of the entity at position;
  // ancestor_position is its position in the store, or kNotInStore.
  [[nodiscard]] bool reaches(std::uint32_t position, std::uint32_t ancestor_position, const EntityUid& ancestor) const;

 private:
  // A node's landing nodes: a range of jumps_.
  struct Landing {
    std::uint32_t begin;
    std::uint32_t size;
  };
  static constexpr Landing kNotKept{0xFFFF'FFFF, 0};
  // What a question reads of a node, together.
  struct Place {
    std::uint32_t number;      // in the forest walk, pre-order
    std::uint32_t last_below;  // the largest number in its forest subtree
    Landing landing;
  };

  [[nodiscard]] std::span<const std::uint32_t> parents(std::uint32_t node) const;
  [[nodiscard]] static bool kept(Landing landing) { return landing.begin != kNotKept.begin; }
  // Whether `ancestor` is an ancestor of `node`, whose landing nodes are kept.
  [[nodiscard]] bool kept_reaches(std::uint32_t node, std::uint32_t ancestor) const;
  // The same for any node, by a search upward to nodes that keep theirs.
  [[nodiscard]] bool search_reaches(std::uint32_t node, std::uint32_t ancestor) const;

  // Parents before members; nodes on a cycle are left out.
  [[nodiscard]] std::vector<std::uint32_t> parents_first() const;
  void number_forest(std::span<const std::uint32_t> order);
  [[nodiscard]] std::uint32_t free_by_moving(std::uint32_t node, std::uint32_t chosen,
                                             std::span<const std::uint32_t> depth,
                                             std::span<std::uint32_t> forest_parent,
                                             std::span<std::uint32_t> child_begin,
                                             std::span<std::uint32_t> last_member) const;
  void keep_landings(std::span<const std::uint32_t> order, std::size_t budget);
  // What gathering a node's landing nodes reuses from node to node.
  struct Gathering {
    std::vector<std::uint32_t> last_below;  // per number
    std::vector<std::uint32_t> seen_by;     // per number: the node that gathered it last
    std::vector<std::uint32_t> numbers;
    std::size_t read = 0;  // landing nodes read, over all nodes
  };
  [[nodiscard]] Landing landing_of_many(std::uint32_t node, Gathering& gathering, std::size_t budget);

  std::uint32_t store_size_ = 0;
  // Parents that are not in the store, as nodes store_size_, store_size_ + 1, ...
  std::unordered_map<EntityUid, std::uint32_t, EntityUidHash> outside_nodes_;
  std::vector<std::uint32_t> parent_begin_;  // per store entity, into parent_nodes_; one past the end last
  std::vector<std::uint32_t> parent_nodes_;
  std::vector<Place> places_;         // per node
  std::vector<std::uint32_t> jumps_;  // landing nodes' numbers, ascending within each node's range
};

}  // namespace halvern::cedar::internal
