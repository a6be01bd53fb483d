#include "cedar/internal/reachability.h"

#include <algorithm>
#include <limits>

namespace halvern::cedar::internal {

namespace {

constexpr std::uint32_t kUnset = std::numeric_limits<std::uint32_t>::max();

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
  number_nodes();
}

std::span<const std::uint32_t> Reachability::parents(std::uint32_t node) const {
  if (node >= store_size_) return {};  // a parent outside the store lists none
  return std::span(parent_nodes_).subspan(parent_begin_[node], parent_begin_[node + 1] - parent_begin_[node]);
}

// The walk goes from each top node (one without parents) down to its
// members, with an explicit stack: a chain may be as deep as the store is
// large.
void Reachability::number_nodes() {
  const auto node_count = static_cast<std::uint32_t>(store_size_ + outside_nodes_.size());
  // The members of each node, as the links reversed.
  std::vector<std::uint32_t> member_begin(node_count + 1, 0);
  for (const std::uint32_t parent : parent_nodes_) ++member_begin[parent + 1];
  for (std::uint32_t node = 0; node < node_count; ++node) member_begin[node + 1] += member_begin[node];
  std::vector<std::uint32_t> members(parent_nodes_.size());
  std::vector<std::uint32_t> filled(member_begin.begin(), member_begin.end() - 1);
  for (std::uint32_t node = 0; node < store_size_; ++node) {
    for (const std::uint32_t parent : parents(node)) members[filled[parent]++] = node;
  }

  numbers_.assign(node_count, Numbers{kUnset, kUnset, kUnset});
  struct Frame {
    std::uint32_t node;
    std::uint32_t next_member;  // an index into members
  };
  std::vector<Frame> frames;
  std::uint32_t next_post = 0;
  const auto discover = [&](std::uint32_t node) {
    numbers_[node].walk_first = next_post;
    frames.push_back(Frame{node, member_begin[node]});
  };
  const auto walk_from = [&](std::uint32_t top) {
    discover(top);
    while (!frames.empty()) {
      Frame& frame = frames.back();
      Numbers& current = numbers_[frame.node];
      if (frame.next_member < member_begin[frame.node + 1]) {
        const std::uint32_t member = members[frame.next_member++];
        if (numbers_[member].walk_first == kUnset) {
          discover(member);
        } else if (numbers_[member].post != kUnset) {
          current.lowest = std::min(current.lowest, numbers_[member].lowest);  // reached by another path
        }
        continue;
      }
      current.post = next_post++;
      current.lowest = std::min(current.lowest, current.post);
      const std::uint32_t lowest = current.lowest;
      frames.pop_back();
      if (!frames.empty()) {
        Numbers& above = numbers_[frames.back().node];
        above.lowest = std::min(above.lowest, lowest);
      }
    }
  };
  for (std::uint32_t node = 0; node < node_count; ++node) {
    if (parents(node).empty()) walk_from(node);
  }
  // Only a cycle leaves nodes unreached from the top ones; number them
  // anyway, so that no question reads an unset number.
  for (std::uint32_t node = 0; node < node_count; ++node) {
    if (numbers_[node].walk_first == kUnset) walk_from(node);
  }
}

bool Reachability::reaches(std::uint32_t position, std::uint32_t ancestor_position, const EntityUid& ancestor) const {
  std::uint32_t target = ancestor_position;
  if (target == kNotInStore) {
    const auto outside = outside_nodes_.find(ancestor);
    if (outside == outside_nodes_.end()) return false;  // nobody's parent
    target = outside->second;
  }
  if (ruled_out(position, target)) return false;
  if (below_in_walk(position, target)) return true;
  // Upward from the member, through the ancestors the numbers allow.
  std::vector<std::uint64_t> visited((numbers_.size() + 63) / 64, 0);
  std::vector<std::uint32_t> pending{position};
  while (!pending.empty()) {
    const std::uint32_t node = pending.back();
    pending.pop_back();
    for (const std::uint32_t parent : parents(node)) {
      if (parent == target) return true;
      std::uint64_t& word = visited[parent / 64];
      const std::uint64_t bit = std::uint64_t{1} << (parent % 64);
      if ((word & bit) != 0) continue;
      word |= bit;
      if (ruled_out(parent, target)) continue;
      if (below_in_walk(parent, target)) return true;
      pending.push_back(parent);
    }
  }
  return false;
}

}  // namespace halvern::cedar::internal
