#include "cedar/schema/name_table.h"

#include <bit>
#include <cassert>
#include <utility>

namespace halvern::cedar::internal {

NameTable::NameTable(std::vector<std::string> names) : names_(std::move(names)), size_(names_.size()) {
  if (names_.empty()) return;
  resize_slots(names_.size());
  for (std::size_t i = 0; i < names_.size(); ++i) {
    assert(find(names_[i]) == kAbsent && "the names are distinct");
    place(static_cast<std::uint32_t>(i + 1));
  }
}

void NameTable::place(std::uint32_t entry) {
  std::size_t slot = home_slot(names_[entry - 1]);
  while (slots_[slot] != 0) slot = (slot + 1) & mask_;
  slots_[slot] = entry;
}

void NameTable::resize_slots(std::size_t names) {
  const std::vector<std::uint32_t> placed = std::move(slots_);
  // At most half full, so that probe sequences stay short.
  slots_.assign(std::bit_ceil(2 * names), 0);
  mask_ = slots_.size() - 1;
  for (const std::uint32_t entry : placed) {
    if (entry != 0) place(entry);
  }
}

std::size_t NameTable::add(std::string name) {
  assert(find(name) == kAbsent && "add takes a name not in the table");
  names_.push_back(std::move(name));
  ++size_;
  if (2 * size_ > slots_.size()) resize_slots(size_);
  place(static_cast<std::uint32_t>(names_.size()));
  return names_.size() - 1;
}

void NameTable::remove(std::string_view name) {
  const std::size_t position = find(name);
  if (position == kAbsent) return;
  std::size_t hole = home_slot(name);
  while (slots_[hole] != position + 1) hole = (hole + 1) & mask_;
  // Linear probing without tombstones: each later name of the probe run
  // that may not sit past the hole (its home lies cyclically in (hole, at])
  // moves into it, leaving a new hole.
  for (std::size_t at = (hole + 1) & mask_; slots_[at] != 0; at = (at + 1) & mask_) {
    const std::size_t home = home_slot(names_[slots_[at] - 1]);
    const bool stays = hole <= at ? (hole < home && home <= at) : (hole < home || home <= at);
    if (stays) continue;
    slots_[hole] = slots_[at];
    hole = at;
  }
  slots_[hole] = 0;
  names_[position] = std::string();
  --size_;
}

}  // namespace halvern::cedar::internal
