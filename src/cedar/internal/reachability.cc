#include "cedar/internal/reachability.h"

#include <algorithm>
#include <limits>

namespace halvern::cedar::internal {

namespace {

constexpr std::uint32_t kUnset = std::numeric_limits<std::uint32_t>::max();

// Gathering landing nodes may look at this many times more than it keeps.
constexpr std::size_t kGatheredPerKept = 4;

}  // namespace

Reachability::Reachability(std::span<const Entity> entities, std::span<const std::uint32_t> parent_positions)
    : store_size_(static_cast<std::uint32_t>(entities.size())) {
  parent_begin_.reserve(entities.size() + 1);
  for (const Entity& entity : entities) {
    parent_begin_.push_back(static_cast<std::uint32_t>(parent_nodes_.size()));
    for (const EntityUid& parent : entity.parents()) {
      const std::uint32_t position = parent_positions.empty() ? kNotInStore : parent_positions[parent_nodes_.size()];
      if (position != kNotInStore) {
        parent_nodes_.push_back(position);
        continue;
      }
      const auto next = static_cast<std::uint32_t>(store_size_ + outside_nodes_.size());
      parent_nodes_.push_back(outside_nodes_.try_emplace(parent, next).first->second);
    }
  }
  parent_begin_.push_back(static_cast<std::uint32_t>(parent_nodes_.size()));
  const std::vector<std::uint32_t> order = parents_first();
  number_forest(order);
  keep_landings(order, kJumpsPerLink * (number_.size() + parent_nodes_.size()) + kJumpsFloor);
}

std::span<const std::uint32_t> Reachability::parents(std::uint32_t node) const {
  if (node >= store_size_) return {};  // a parent outside the store lists none
  return std::span(parent_nodes_).subspan(parent_begin_[node], parent_begin_[node + 1] - parent_begin_[node]);
}

// Kahn's algorithm over the links reversed: a node comes once all its
// parents have.
std::vector<std::uint32_t> Reachability::parents_first() const {
  const auto node_count = static_cast<std::uint32_t>(store_size_ + outside_nodes_.size());
  std::vector<std::uint32_t> member_begin(node_count + 1, 0);
  for (const std::uint32_t parent : parent_nodes_) ++member_begin[parent + 1];
  for (std::uint32_t node = 0; node < node_count; ++node) member_begin[node + 1] += member_begin[node];
  std::vector<std::uint32_t> members(parent_nodes_.size());
  std::vector<std::uint32_t> filled(member_begin.begin(), member_begin.end() - 1);
  std::vector<std::uint32_t> waiting(node_count, 0);  // parents not yet placed
  std::vector<std::uint32_t> order;
  order.reserve(node_count);
  for (std::uint32_t node = 0; node < node_count; ++node) {
    for (const std::uint32_t parent : parents(node)) members[filled[parent]++] = node;
    waiting[node] = static_cast<std::uint32_t>(parents(node).size());
    if (waiting[node] == 0) order.push_back(node);
  }
  for (std::size_t next = 0; next < order.size(); ++next) {
    const std::uint32_t node = order[next];
    for (std::uint32_t at = member_begin[node]; at < member_begin[node + 1]; ++at) {
      if (--waiting[members[at]] == 0) order.push_back(members[at]);
    }
  }
  return order;
}

// Each node goes under its deepest parent, so that a chain stays one path of
// the forest whatever other groups its members sit in; then the forest is
// numbered in pre-order with an explicit stack (a chain may be as deep as
// the store is large). Nodes left out of the order (on a cycle) are roots.
void Reachability::number_forest(std::span<const std::uint32_t> order) {
  const auto node_count = static_cast<std::uint32_t>(store_size_ + outside_nodes_.size());
  std::vector<std::uint32_t> depth(node_count, 0);
  std::vector<std::uint32_t> forest_parent(node_count, kUnset);
  for (const std::uint32_t node : order) {
    for (const std::uint32_t parent : parents(node)) {
      if (forest_parent[node] == kUnset || depth[parent] + 1 > depth[node]) {
        forest_parent[node] = parent;
        depth[node] = depth[parent] + 1;
      }
    }
  }
  std::vector<std::uint32_t> child_begin(node_count + 1, 0);
  for (const std::uint32_t parent : forest_parent) {
    if (parent != kUnset) ++child_begin[parent + 1];
  }
  for (std::uint32_t node = 0; node < node_count; ++node) child_begin[node + 1] += child_begin[node];
  std::vector<std::uint32_t> children(child_begin.back());
  std::vector<std::uint32_t> filled(child_begin.begin(), child_begin.end() - 1);
  for (std::uint32_t node = 0; node < node_count; ++node) {
    if (forest_parent[node] != kUnset) children[filled[forest_parent[node]]++] = node;
  }

  number_.assign(node_count, kUnset);
  last_below_.assign(node_count, kUnset);
  struct Frame {
    std::uint32_t node;
    std::uint32_t next_child;  // an index into children
  };
  std::vector<Frame> frames;
  std::uint32_t next_number = 0;
  for (std::uint32_t root = 0; root < node_count; ++root) {
    if (forest_parent[root] != kUnset) continue;
    number_[root] = next_number++;
    frames.push_back(Frame{root, child_begin[root]});
    while (!frames.empty()) {
      Frame& frame = frames.back();
      if (frame.next_child < child_begin[frame.node + 1]) {
        const std::uint32_t child = children[frame.next_child++];
        number_[child] = next_number++;
        frames.push_back(Frame{child, child_begin[child]});
        continue;
      }
      last_below_[number_[frame.node]] = next_number - 1;
      frames.pop_back();
    }
  }
}

void Reachability::keep_landings(std::span<const std::uint32_t> order, std::size_t budget) {
  landing_.assign(number_.size(), kNotKept);
  std::vector<std::uint32_t> scratch;
  std::size_t gathered = 0;
  for (const std::uint32_t node : order) {
    const std::span<const std::uint32_t> node_parents = parents(node);
    if (node_parents.empty()) {
      landing_[node] = Landing{0, 0};
    } else if (node_parents.size() == 1) {
      landing_[node] = landing_[node_parents.front()];  // shared: nothing new lands
    } else if (gathered <= kGatheredPerKept * budget) {
      landing_[node] = landing_of_many(node, scratch, budget);
      gathered += scratch.size();
    }
  }
}

// The deepest of the parents and their landing nodes, leaving out those the
// forest already places above the node; kNotKept when a parent keeps none
// or the kept ones would pass the budget.
Reachability::Landing Reachability::landing_of_many(std::uint32_t node, std::vector<std::uint32_t>& scratch,
                                                    std::size_t budget) {
  scratch.clear();
  for (const std::uint32_t parent : parents(node)) {
    const Landing landing = landing_[parent];
    if (!kept(landing)) return kNotKept;
    scratch.push_back(number_[parent]);
    scratch.insert(scratch.end(), jumps_.begin() + landing.begin, jumps_.begin() + landing.begin + landing.size);
  }
  std::ranges::sort(scratch);
  const auto begin = static_cast<std::uint32_t>(jumps_.size());
  for (const std::uint32_t number : scratch) {
    if (number <= number_[node] && number_[node] <= last_below_[number]) continue;  // above the node in the forest
    // Sorted by number, a node's forest descendants come right after it: keep the deepest.
    while (jumps_.size() > begin && jumps_.back() <= number && number <= last_below_[jumps_.back()]) {
      jumps_.pop_back();
    }
    if (jumps_.size() == begin || jumps_.back() != number) jumps_.push_back(number);
  }
  if (jumps_.size() > budget) {
    jumps_.resize(begin);
    return kNotKept;
  }
  return Landing{begin, static_cast<std::uint32_t>(jumps_.size() - begin)};
}

bool Reachability::kept_reaches(std::uint32_t node, std::uint32_t ancestor) const {
  if (above_in_forest(ancestor, node)) return true;
  const Landing landing = landing_[node];
  const auto jumps = std::span(jumps_).subspan(landing.begin, landing.size);
  // The first landing node numbered from the ancestor on lies below it if any does.
  const auto first = std::ranges::lower_bound(jumps, number_[ancestor]);
  return first != jumps.end() && *first <= last_below_[number_[ancestor]];
}

bool Reachability::search_reaches(std::uint32_t node, std::uint32_t ancestor) const {
  if (kept(landing_[node])) return kept_reaches(node, ancestor);
  std::vector<std::uint64_t> visited((number_.size() + 63) / 64, 0);
  std::vector<std::uint32_t> pending{node};
  while (!pending.empty()) {
    const std::uint32_t current = pending.back();
    pending.pop_back();
    for (const std::uint32_t parent : parents(current)) {
      if (parent == ancestor) return true;
      std::uint64_t& word = visited[parent / 64];
      const std::uint64_t bit = std::uint64_t{1} << (parent % 64);
      if ((word & bit) != 0) continue;
      word |= bit;
      if (!kept(landing_[parent])) {
        pending.push_back(parent);
      } else if (kept_reaches(parent, ancestor)) {
        return true;
      }
    }
  }
  return false;
}

bool Reachability::reaches(std::uint32_t position, std::uint32_t ancestor_position, const EntityUid& ancestor) const {
  std::uint32_t target = ancestor_position;
  if (target == kNotInStore) {
    const auto outside = outside_nodes_.find(ancestor);
    if (outside == outside_nodes_.end()) return false;  // nobody's parent
    target = outside->second;
  }
  return search_reaches(position, target);
}

}  // namespace halvern::cedar::internal
