#include "cedar/internal/reachability.h"

#include <algorithm>
#include <limits>

namespace halvern::cedar::internal {

namespace {

constexpr std::uint32_t kUnset = std::numeric_limits<std::uint32_t>::max();

// Gathering landing nodes may read this many times more than it keeps: the
// members of a dense layer each read the landing nodes of many parents,
// which are mostly the same ones.
constexpr std::size_t kGatheredPerKept = 16;

// Links looked at to free a parent for a node (free_by_moving).
constexpr std::size_t kMovingLooks = 64;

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
  keep_landings(order, kJumpsPerNode * places_.size() + kJumpsPerLink * parent_nodes_.size() + kJumpsFloor);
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
// the forest whatever other groups its members sit in, and among parents as
// deep under the one with the fewest members so far, so that the members of
// a layer of groups continue the layer above's paths rather than crowd under
// a few (each path a node does not lie on costs it a landing node). Then the
// forest is numbered in pre-order with an explicit stack (a chain may be as
// deep as the store is large). Nodes left out of the order (on a cycle) are
// roots.
// When every deepest parent of node has a member under it already, one of
// them whose only member can move under another parent as deep that has
// none is freed for node: the two paths then both continue. Looks at a
// bounded number of links. Returns the parent to place node under.
std::uint32_t Reachability::free_by_moving(std::uint32_t node, std::uint32_t chosen,
                                           std::span<const std::uint32_t> depth,
                                           std::span<std::uint32_t> forest_parent,
                                           std::span<std::uint32_t> child_begin,
                                           std::span<std::uint32_t> last_member) const {
  std::size_t looked = 0;
  for (const std::uint32_t parent : parents(node)) {
    if (depth[parent] != depth[chosen] || child_begin[parent + 1] != 1) continue;
    const std::uint32_t member = last_member[parent];
    for (const std::uint32_t other : parents(member)) {
      if (++looked > kMovingLooks) return chosen;
      if (depth[other] != depth[parent] || child_begin[other + 1] != 0) continue;
      forest_parent[member] = other;
      ++child_begin[other + 1];
      last_member[other] = member;
      --child_begin[parent + 1];
      return parent;
    }
  }
  return chosen;
}

void Reachability::number_forest(std::span<const std::uint32_t> order) {
  const auto node_count = static_cast<std::uint32_t>(store_size_ + outside_nodes_.size());
  std::vector<std::uint32_t> depth(node_count, 0);
  std::vector<std::uint32_t> forest_parent(node_count, kUnset);
  std::vector<std::uint32_t> child_begin(node_count + 1, 0);  // counts members at [parent + 1] first
  std::vector<std::uint32_t> last_member(node_count, kUnset);  // the member placed last under each node
  for (const std::uint32_t node : order) {
    std::uint32_t& chosen = forest_parent[node];
    for (const std::uint32_t parent : parents(node)) {
      if (chosen == kUnset || depth[parent] > depth[chosen] ||
          (depth[parent] == depth[chosen] && child_begin[parent + 1] < child_begin[chosen + 1])) {
        chosen = parent;
      }
    }
    if (chosen == kUnset) continue;
    if (child_begin[chosen + 1] > 0) chosen = free_by_moving(node, chosen, depth, forest_parent, child_begin, last_member);
    depth[node] = depth[chosen] + 1;
    ++child_begin[chosen + 1];
    last_member[chosen] = node;
  }
  for (std::uint32_t node = 0; node < node_count; ++node) child_begin[node + 1] += child_begin[node];
  std::vector<std::uint32_t> children(child_begin.back());
  std::vector<std::uint32_t> filled(child_begin.begin(), child_begin.end() - 1);
  for (std::uint32_t node = 0; node < node_count; ++node) {
    if (forest_parent[node] != kUnset) children[filled[forest_parent[node]]++] = node;
  }

  places_.assign(node_count, Place{kUnset, kUnset, kNotKept});
  struct Frame {
    std::uint32_t node;
    std::uint32_t next_child;  // an index into children
  };
  std::vector<Frame> frames;
  std::uint32_t next_number = 0;
  for (std::uint32_t root = 0; root < node_count; ++root) {
    if (forest_parent[root] != kUnset) continue;
    places_[root].number = next_number++;
    frames.push_back(Frame{root, child_begin[root]});
    while (!frames.empty()) {
      Frame& frame = frames.back();
      if (frame.next_child < child_begin[frame.node + 1]) {
        const std::uint32_t child = children[frame.next_child++];
        places_[child].number = next_number++;
        frames.push_back(Frame{child, child_begin[child]});
        continue;
      }
      places_[frame.node].last_below = next_number - 1;
      frames.pop_back();
    }
  }
}

void Reachability::keep_landings(std::span<const std::uint32_t> order, std::size_t budget) {
  Gathering gathering{.last_below = std::vector<std::uint32_t>(places_.size()),
                      .seen_by = std::vector<std::uint32_t>(places_.size(), kUnset),
                      .numbers = {}};
  for (const Place& place : places_) gathering.last_below[place.number] = place.last_below;
  for (const std::uint32_t node : order) {
    const std::span<const std::uint32_t> node_parents = parents(node);
    if (node_parents.empty()) {
      places_[node].landing = Landing{0, 0};
    } else if (node_parents.size() == 1) {
      places_[node].landing = places_[node_parents.front()].landing;  // shared: nothing new lands
    } else if (gathering.read <= kGatheredPerKept * budget) {
      places_[node].landing = landing_of_many(node, gathering, budget);
    }
  }
}

// The deepest of the parents and their landing nodes, leaving out those the
// forest already places above the node; kNotKept when a parent keeps none
// or the kept ones would pass the budget.
Reachability::Landing Reachability::landing_of_many(std::uint32_t node, Gathering& gathering, std::size_t budget) {
  std::vector<std::uint32_t>& scratch = gathering.numbers;
  scratch.clear();
  const std::uint32_t own = places_[node].number;
  const auto gather = [&](std::uint32_t number) {
    if (gathering.seen_by[number] == node) return;  // parents share most of theirs
    gathering.seen_by[number] = node;
    if (number <= own && own <= gathering.last_below[number]) return;  // above the node in the forest
    scratch.push_back(number);
  };
  for (const std::uint32_t parent : parents(node)) {
    const Landing landing = places_[parent].landing;
    if (!kept(landing)) return kNotKept;
    gather(places_[parent].number);
    for (const std::uint32_t number : std::span(jumps_).subspan(landing.begin, landing.size)) gather(number);
    gathering.read += 1 + landing.size;
  }
  std::ranges::sort(scratch);
  const auto begin = static_cast<std::uint32_t>(jumps_.size());
  for (const std::uint32_t number : scratch) {
    // Sorted by number, a node's forest descendants come right after it: keep the deepest.
    while (jumps_.size() > begin && jumps_.back() <= number && number <= gathering.last_below[jumps_.back()]) {
      jumps_.pop_back();
    }
    jumps_.push_back(number);  // scratch holds each number once
  }
  if (jumps_.size() > budget) {
    jumps_.resize(begin);
    return kNotKept;
  }
  return Landing{begin, static_cast<std::uint32_t>(jumps_.size() - begin)};
}

bool Reachability::kept_reaches(std::uint32_t node, std::uint32_t ancestor) const {
  const Place& above = places_[ancestor];
  const Place& place = places_[node];
  if (above.number < place.number && place.number <= above.last_below) return true;  // above in the forest
  const auto jumps = std::span(jumps_).subspan(place.landing.begin, place.landing.size);
  // The first landing node numbered from the ancestor on lies below it if any does.
  const auto first = std::ranges::lower_bound(jumps, above.number);
  return first != jumps.end() && *first <= above.last_below;
}

bool Reachability::search_reaches(std::uint32_t node, std::uint32_t ancestor) const {
  if (kept(places_[node].landing)) return kept_reaches(node, ancestor);
  std::vector<std::uint64_t> visited((places_.size() + 63) / 64, 0);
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
      if (!kept(places_[parent].landing)) {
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
