// TextIndex: finds a text's position in a list of texts that its owner
// keeps (an object's entries, a table of names), through an open-addressing
// hash table of positions.
//
// Slots hold positions plus one (zero is empty), never pointers, so the
// index survives the moves and reallocations of the owner's list; texts are
// compared where the list holds them, through the owner's text_at(position).
// Linear probing, the slots at most half full so that probe runs stay short;
// removing shifts the later members of a run back, so no slot is ever a
// tombstone.
//
// Hash: a function object from std::string_view to an integer. Keyed
// (keyed_hash.h) where callers choose the texts, so that nobody can make
// them collide; short_text_hash where the texts come from the program or a
// trusted document.
//
// Thread-safety: the const members may run concurrently; the others need the
// index to themselves.
//
// Tests: tests/platform/text_index_test.cc; its owners' tests
// (json_value_test.cc, cedar's schema and context-read tests).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/short_text.h"

namespace halvern {

template <typename Hash>
class TextIndex {
 public:
  static constexpr std::size_t kAbsent = std::numeric_limits<std::size_t>::max();

  TextIndex() = default;
  explicit TextIndex(Hash hash) : hash_(std::move(hash)) {}

  // Empties the index and makes room for `count` positions, so that adding
  // that many does not grow it.
  void reset(std::size_t count) {
    slots_.assign(std::bit_ceil(2 * count), 0);
    mask_ = slots_.size() - 1;
    size_ = 0;
  }

  // The positions placed.
  [[nodiscard]] std::size_t size() const { return size_; }

  // The position whose text is `text`, or kAbsent. text_at(position) gives
  // the text at a placed position.
  template <typename TextAt>
  [[nodiscard]] std::size_t find(std::string_view text, TextAt text_at) const {
    return find_hashed(text, static_cast<std::size_t>(hash_(text)), text_at);
  }
  // As find, for a text whose hash under this index's Hash is known already.
  template <typename TextAt>
  [[nodiscard]] std::size_t find_hashed(std::string_view text, std::size_t hash, TextAt text_at) const {
    if (slots_.empty()) return kAbsent;
    for (std::size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
      const std::uint32_t held = slots_[slot];
      if (held == 0) return kAbsent;
      if (same_text(text_at(held - 1), text)) return held - 1;
    }
  }

  // Places `position`, whose text is not placed yet. Amortised constant
  // time: the slots double when more than half full.
  template <typename TextAt>
  void add(std::size_t position, TextAt text_at) {
    if (2 * (size_ + 1) > slots_.size()) grow(size_ + 1, text_at);
    place(static_cast<std::uint32_t>(position + 1), text_at);
    ++size_;
  }

  // Takes out `position`, which is placed, in constant expected time.
  template <typename TextAt>
  void remove(std::size_t position, TextAt text_at) {
    std::size_t hole = home_slot(text_at(position));
    while (slots_[hole] != position + 1) hole = (hole + 1) & mask_;
    // Each later member of the probe run that may not sit past the hole
    // (its home lies cyclically in (hole, at]) moves into it, leaving a new
    // hole.
    for (std::size_t at = (hole + 1) & mask_; slots_[at] != 0; at = (at + 1) & mask_) {
      const std::size_t home = home_slot(text_at(slots_[at] - 1));
      const bool stays = hole <= at ? (hole < home && home <= at) : (hole < home || home <= at);
      if (stays) continue;
      slots_[hole] = slots_[at];
      hole = at;
    }
    slots_[hole] = 0;
    --size_;
  }

 private:
  [[nodiscard]] std::size_t home_slot(std::string_view text) const {
    return static_cast<std::size_t>(hash_(text)) & mask_;
  }

  // Puts the entry (position + 1) into the first free slot of its probe run.
  template <typename TextAt>
  void place(std::uint32_t entry, TextAt text_at) {
    std::size_t slot = home_slot(text_at(entry - 1));
    while (slots_[slot] != 0) slot = (slot + 1) & mask_;
    slots_[slot] = entry;
  }

  // Room for `count` positions, keeping those placed.
  template <typename TextAt>
  void grow(std::size_t count, TextAt text_at) {
    const std::vector<std::uint32_t> placed = std::move(slots_);
    slots_.assign(std::bit_ceil(2 * count), 0);
    mask_ = slots_.size() - 1;
    for (const std::uint32_t entry : placed) {
      if (entry != 0) place(entry, text_at);
    }
  }

  Hash hash_;
  std::vector<std::uint32_t> slots_;  // position + 1; 0 is empty
  std::size_t mask_ = 0;
  std::size_t size_ = 0;
};

}  // namespace halvern
