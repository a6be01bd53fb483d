// The entities of a store and their hierarchy, in memory linear in the
// input: an open-addressing index by uid, each entity's parents as positions,
// and a cycle check (Tarjan's strongly connected components, iterative).
//
// The index by uid probes from the uid's hash, which is keyed per process
// (value.h): chosen ids cannot crowd one run of slots.
//
// Transitive ancestors are not stored per entity (a chain of n entities
// would need n^2/2 of them). A whole ancestor set (what the scope index
// reads of the request's entities) is walked from the parents when first
// asked for and kept, within a bound of kKeptAncestorsPerLink times the
// store's entities and parent links (plus a floor); past it, such a set is
// walked again each time. Whether one entity is in another is answered from
// a kept set when there is one, otherwise by an index of the hierarchy
// built once (reachability.h), in memory near-linear in the store, in
// near-constant time whatever the hierarchy's shape.
//
// Thread-safety: built once, then read concurrently; kept ancestor sets are
// published atomically and the index is built under std::call_once, so
// concurrent first questions are safe.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

#include "cedar/entities.h"
#include "cedar/internal/ancestor_set.h"
#include "cedar/internal/reachability.h"

namespace halvern::cedar::internal {

class Hierarchy {
 public:
  static constexpr std::uint32_t kAbsent = std::numeric_limits<std::uint32_t>::max();
  static constexpr std::size_t kKeptAncestorsPerLink = 4;
  static constexpr std::size_t kKeptAncestorsFloor = 4096;

  Hierarchy() = default;
  Hierarchy(const Hierarchy&) = delete;
  Hierarchy& operator=(const Hierarchy&) = delete;
  ~Hierarchy();

  // Takes the entities, dropping a repeat that is identical to the first
  // entry of its uid. A repeat that differs stops the taking: it is returned
  // (null otherwise), and the hierarchy must not be used but to read it.
  [[nodiscard]] const Entity* take(std::vector<Entity> entities);
  // The position of the first entity that lies on a cycle of parents (an
  // entity that is its own ancestor), or kAbsent.
  [[nodiscard]] std::uint32_t first_on_cycle() const;

  [[nodiscard]] std::uint32_t find(const EntityUid& uid) const {
    if (slots_ == nullptr) return kAbsent;
    const std::uint64_t hash = uid.hash();
    for (std::size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
      const std::uint64_t entry = slots_[slot];
      if (entry == 0) return kAbsent;
      const auto position = static_cast<std::uint32_t>(entry) - 1;
      if ((entry >> 32) == (hash >> 32) && entities_[position].uid() == uid) return position;
    }
  }
  [[nodiscard]] const Entity& entity(std::uint32_t position) const { return entities_[position]; }
  [[nodiscard]] std::size_t size() const { return entities_.size(); }

  // The transitive ancestors of the entity at position: the kept set, or,
  // once the bound on kept sets is reached, a set left in scratch.
  [[nodiscard]] const AncestorSet& ancestors(std::uint32_t position, std::unique_ptr<AncestorSet>& scratch) const {
    if (!kept_) return AncestorSet::none();  // no entity lists a parent
    if (const AncestorSet* kept = kept_[position].load(std::memory_order_acquire)) return *kept;
    return first_ancestors(position, scratch);
  }
  // Whether `ancestor` is a transitive ancestor of the entity at position:
  // from its kept set, or else from the index, without building a set.
  [[nodiscard]] bool has_ancestor(std::uint32_t position, const EntityUid& ancestor) const;

 private:
  // Parents of the entity at position, as positions (kAbsent for a parent
  // that is not in the store), parallel to entity(position).parents().
  [[nodiscard]] const std::uint32_t* parent_positions(std::uint32_t position) const {
    return parent_positions_.data() + parent_begin_[position];
  }
  void collect_ancestors(std::uint32_t position, AncestorSet& out) const;
  // ancestors() when none are kept for position yet.
  [[nodiscard]] const AncestorSet& first_ancestors(std::uint32_t position,
                                                   std::unique_ptr<AncestorSet>& scratch) const;
  // Built on first use.
  [[nodiscard]] const Reachability& reachability() const;

  std::vector<Entity> entities_;
  // The index by uid: per slot, the high half of the uid's hash above
  // position + 1 (so that a probe past another uid reads no entity), 0 for
  // an empty one; null for
  // an empty store. A store of up to kInlineSlots / 2 entities (a request's
  // own) keeps it in inline_slots_, without an allocation; larger ones in
  // heap_slots_. The hierarchy is never moved, so the pointer stays valid.
  static constexpr std::size_t kInlineSlots = 8;
  std::uint64_t* slots_ = nullptr;
  std::size_t mask_ = 0;
  std::array<std::uint64_t, kInlineSlots> inline_slots_{};
  std::vector<std::uint64_t> heap_slots_;
  std::vector<std::uint32_t> parent_begin_;      // per entity, into parent_positions_; one past the end last
  std::vector<std::uint32_t> parent_positions_;  // empty when no parent is in the store
  mutable std::unique_ptr<std::atomic<const AncestorSet*>[]> kept_;
  mutable std::atomic<std::int64_t> keep_budget_{0};
  mutable std::once_flag reachability_built_;
  mutable std::unique_ptr<const Reachability> reachability_;
};

}  // namespace halvern::cedar::internal
