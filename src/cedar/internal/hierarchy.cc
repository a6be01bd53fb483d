#include "cedar/internal/hierarchy.h"

#include <algorithm>
#include <bit>
#include <span>

namespace halvern::cedar::internal {

// The numbering takes the parents' positions as they are kept here.
static_assert(Reachability::kNotInStore == Hierarchy::kAbsent);

Hierarchy::~Hierarchy() {
  if (!kept_) return;
  for (std::size_t i = 0; i < entities_.size(); ++i) delete kept_[i].load(std::memory_order_relaxed);
}

const Entity* Hierarchy::take(std::vector<Entity> entities) {
  entities_ = std::move(entities);
  if (entities_.empty()) return nullptr;
  // At most half full, so that probe sequences stay short.
  const std::size_t slot_count = std::bit_ceil(entities_.size() * 2);
  if (slot_count <= kInlineSlots) {
    slots_ = inline_slots_.data();  // all zero: never filled before
  } else {
    heap_slots_.assign(slot_count, 0);
    slots_ = heap_slots_.data();
  }
  mask_ = slot_count - 1;
  std::size_t taken = 0;
  for (std::size_t i = 0; i < entities_.size(); ++i) {
    const EntityUid& uid = entities_[i].uid();
    const std::uint64_t hash = uid.hash();
    std::size_t slot = hash & mask_;
    const auto held = [&](std::uint64_t entry) -> const Entity& { return entities_[static_cast<std::uint32_t>(entry) - 1]; };
    while (slots_[slot] != 0 && !((slots_[slot] >> 32) == (hash >> 32) && held(slots_[slot]).uid() == uid)) {
      slot = (slot + 1) & mask_;
    }
    if (slots_[slot] != 0) {
      if (held(slots_[slot]) == entities_[i]) continue;  // an identical repeat
      return &entities_[i];
    }
    if (taken != i) entities_[taken] = std::move(entities_[i]);
    slots_[slot] = (hash >> 32 << 32) | ++taken;
  }
  entities_.erase(entities_.begin() + static_cast<std::ptrdiff_t>(taken), entities_.end());

  // Parents as positions, allocated only once some parent is in the store:
  // the usual request names a few entities whose groups it does not list.
  std::size_t links = 0;
  for (const Entity& entity : entities_) links += entity.parents().size();
  std::size_t begin = 0;
  for (std::uint32_t i = 0; i < entities_.size(); ++i) {
    std::span<const EntityUid> parents = entities_[i].parents();
    for (std::size_t j = 0; j < parents.size(); ++j) {
      std::uint32_t position = find(parents[j]);
      if (position == kAbsent) continue;
      if (parent_positions_.empty()) parent_positions_.assign(links, kAbsent);
      parent_positions_[begin + j] = position;
    }
    begin += parents.size();
  }
  if (!parent_positions_.empty()) {
    parent_begin_.resize(entities_.size() + 1);
    begin = 0;
    for (std::size_t i = 0; i < entities_.size(); ++i) {
      parent_begin_[i] = static_cast<std::uint32_t>(begin);
      begin += entities_[i].parents().size();
    }
    parent_begin_.back() = static_cast<std::uint32_t>(begin);
  }
  // Without a single parent link every entity's ancestors are the empty set
  // (ancestors() answers so at once): there is nothing to keep.
  if (links == 0) return nullptr;
  kept_ = std::make_unique<std::atomic<const AncestorSet*>[]>(entities_.size());
  keep_budget_.store(static_cast<std::int64_t>(kKeptAncestorsPerLink * (entities_.size() + links) +
                                               kKeptAncestorsFloor),
                     std::memory_order_relaxed);
  return nullptr;
}

// Tarjan's algorithm with an explicit stack of frames: a position lies on a
// cycle when its strongly connected component has more than one member, or
// when it is its own parent.
std::uint32_t Hierarchy::first_on_cycle() const {
  if (parent_positions_.empty()) return kAbsent;
  const auto count = static_cast<std::uint32_t>(entities_.size());
  std::vector<std::uint32_t> index(count, kAbsent);
  std::vector<std::uint32_t> low(count, 0);
  std::vector<bool> on_stack(count, false);
  std::vector<std::uint32_t> component_stack;
  struct Frame {
    std::uint32_t position;
    std::uint32_t next_parent;
  };
  std::vector<Frame> frames;
  std::uint32_t visited = 0;
  std::uint32_t first = kAbsent;
  auto visit = [&](std::uint32_t position) {
    index[position] = low[position] = visited++;
    component_stack.push_back(position);
    on_stack[position] = true;
    frames.push_back(Frame{position, 0});
  };
  for (std::uint32_t start = 0; start < count; ++start) {
    if (index[start] != kAbsent) continue;
    visit(start);
    while (!frames.empty()) {
      const std::uint32_t current = frames.back().position;
      if (frames.back().next_parent < entities_[current].parents().size()) {
        const std::uint32_t parent = parent_positions(current)[frames.back().next_parent++];
        if (parent == kAbsent) continue;
        if (parent == current) {
          first = std::min(first, current);
        } else if (index[parent] == kAbsent) {
          visit(parent);
        } else if (on_stack[parent]) {
          low[current] = std::min(low[current], index[parent]);
        }
        continue;
      }
      frames.pop_back();
      if (!frames.empty()) low[frames.back().position] = std::min(low[frames.back().position], low[current]);
      if (low[current] != index[current]) continue;
      // current is the root of a component: pop it.
      std::uint32_t smallest = current;
      std::size_t members = 0;
      std::uint32_t member = kAbsent;
      do {
        member = component_stack.back();
        component_stack.pop_back();
        on_stack[member] = false;
        smallest = std::min(smallest, member);
        ++members;
      } while (member != current);
      if (members > 1) first = std::min(first, smallest);
    }
  }
  return first;
}

void Hierarchy::collect_ancestors(std::uint32_t position, AncestorSet& out) const {
  std::vector<std::uint32_t> pending;
  while (true) {
    std::span<const EntityUid> parents = entities_[position].parents();
    const std::uint32_t* positions = parent_positions_.empty() ? nullptr : parent_positions(position);
    for (std::size_t j = 0; j < parents.size(); ++j) {
      // A parent met before has had its own parents queued already.
      if (out.insert(&parents[j]) && positions != nullptr && positions[j] != kAbsent) {
        pending.push_back(positions[j]);
      }
    }
    if (pending.empty()) return;
    position = pending.back();
    pending.pop_back();
  }
}

const AncestorSet& Hierarchy::first_ancestors(std::uint32_t position, std::unique_ptr<AncestorSet>& scratch) const {
  // No parents, no ancestors: the shared empty set, with nothing to build or
  // keep (the request's own entities seldom list parents).
  if (entities_[position].parents().empty()) return AncestorSet::none();
  auto computed = std::make_unique<AncestorSet>();
  collect_ancestors(position, *computed);
  const auto cost = static_cast<std::int64_t>(computed->size() + 1);
  if (keep_budget_.fetch_sub(cost, std::memory_order_relaxed) < cost) {
    // Past the bound: answer from scratch, keep nothing.
    keep_budget_.fetch_add(cost, std::memory_order_relaxed);
    scratch = std::move(computed);
    return *scratch;
  }
  const AncestorSet* published = nullptr;
  if (kept_[position].compare_exchange_strong(published, computed.get(), std::memory_order_acq_rel,
                                              std::memory_order_acquire)) {
    return *computed.release();
  }
  // Another thread kept its set first.
  keep_budget_.fetch_add(cost, std::memory_order_relaxed);
  return *published;
}

bool Hierarchy::has_ancestor(std::uint32_t position, const EntityUid& ancestor) const {
  if (!kept_) return false;  // no entity lists a parent
  if (const AncestorSet* kept = kept_[position].load(std::memory_order_acquire)) return kept->contains(ancestor);
  if (entities_[position].parents().empty()) return false;
  return reachability().reaches(position, find(ancestor), ancestor);
}

const Reachability& Hierarchy::reachability() const {
  std::call_once(reachability_built_,
                 [&] { reachability_ = std::make_unique<const Reachability>(entities_, parent_positions_); });
  return *reachability_;
}

}  // namespace halvern::cedar::internal
