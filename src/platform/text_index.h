// TextIndex: finds a key's position in a list that its owner keeps (an
// object's entries, a table of names, a set's policies by id), through an
// open-addressing hash table of positions. The one table for keys made of
// text: a text, or a value made of texts such as an entity uid.
//
// Slots hold positions plus one (zero is empty), never pointers, so the
// index survives the moves and reallocations of the owner's list; keys are
// compared where the list holds them, through the owner's key_at(position),
// which returns a std::string_view or a value the Hash takes and == compares.
// Linear probing, the slots at most half full so that probe runs stay short;
// removing shifts the later members of a run back, so no slot is ever a
// tombstone. A find probes at most one slot more than the longest distance
// of a placed key from its home slot.
//
// Worst case: keyed by default, probe-bounded on request. The default Hash,
// TextHash (text_map.h), hashes under a secret key drawn for each index, so
// nobody can choose keys that share a probe run and every operation takes
// constant expected time whatever the keys. ProbeBoundedTextHash (below)
// hashes with a few word loads and no key while every placed key sits within
// its bound of its home slot; the index turns keyed for good the first time
// one would sit further. Any other Hash must be keyed (keyed_hash.h) wherever
// callers or policy authors choose the keys; an unkeyed one (short_text.h)
// only where the program or a trusted document does.
//
// Thread-safety: the const members may run concurrently; the others need the
// index to themselves.
//
// Tests: tests/platform/text_index_test.cc; its owners' tests
// (json_value_test.cc, cedar's policy set, scope index, schema and
// context-read tests).
#pragma once

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/short_text.h"
#include "platform/text_map.h"

namespace halvern {

// A Hash that starts unkeyed and that the index turns keyed (use_key) once a
// placed key would sit more than kProbeBound slots from its home.
template <typename Hash>
concept ProbeBoundedHash = requires(Hash hash, const Hash& held) {
  { Hash::kProbeBound } -> std::convertible_to<std::size_t>;
  { held.keyed() } -> std::same_as<bool>;
  hash.use_key();
};

// Hashes a text with spread_text_hash until its index turns it keyed, then
// under the process's key (ProcessTextHash). Until then every placed key
// sits within kProbeBound slots of its home, so any lookup probes at most
// kProbeBound + 1 slots, whatever text it asks for; keys chosen to share a
// probe run cost one rehash under the key, not a long run. For the tables
// that requests look up on every call, where keyed hashing would cost more
// than the whole lookup.
class ProbeBoundedTextHash {
 public:
  // Beyond the runs that ordinary keys make in a half-full table of
  // thousands; a table of a hundred thousand may reach it and turn keyed.
  static constexpr std::size_t kProbeBound = 32;

  [[nodiscard]] std::size_t operator()(std::string_view text) const noexcept {
    return keyed_ ? ProcessTextHash()(text) : static_cast<std::size_t>(spread_text_hash(text));
  }
  [[nodiscard]] bool keyed() const { return keyed_; }
  void use_key() { keyed_ = true; }

 private:
  bool keyed_ = false;
};

template <typename Hash = TextHash>
class TextIndex {
 public:
  static constexpr std::size_t kAbsent = std::numeric_limits<std::size_t>::max();

  TextIndex() = default;
  explicit TextIndex(Hash hash) : hash_(std::move(hash)) {}

  // Empties the index and makes room for `count` positions, so that adding
  // that many does not grow it.
  void reset(std::size_t count) {
    if constexpr (ProbeBoundedHash<Hash>) hash_ = Hash();
    slots_.assign(std::bit_ceil(2 * count), 0);
    mask_ = slots_.size() - 1;
    size_ = 0;
    longest_probe_ = 0;
  }

  // The positions placed.
  [[nodiscard]] std::size_t size() const { return size_; }
  // The index's hash, as it hashes now.
  [[nodiscard]] const Hash& hash() const { return hash_; }

  // The position whose key is `key`, or kAbsent. key_at(position) gives the
  // key at a placed position.
  template <typename Key, typename KeyAt>
  [[nodiscard]] std::size_t find(const Key& key, KeyAt key_at) const {
    return find_hashed(key, static_cast<std::size_t>(hash_(key)), key_at);
  }
  // As find, for a key whose hash under this index's Hash is known already.
  template <typename Key, typename KeyAt>
  [[nodiscard]] std::size_t find_hashed(const Key& key, std::size_t hash, KeyAt key_at) const {
    if (slots_.empty()) return kAbsent;
    std::size_t slot = hash & mask_;
    for (std::size_t probe = 0; probe <= longest_probe_; ++probe, slot = (slot + 1) & mask_) {
      const std::uint32_t held = slots_[slot];
      if (held == 0) return kAbsent;
      if (same_key(key_at(held - 1), key)) return held - 1;
    }
    return kAbsent;
  }

  // Places `position`, whose key is not placed yet. Amortised constant
  // time: the slots double when more than half full (and a probe-bounded
  // hash turns keyed at most once).
  template <typename KeyAt>
  void add(std::size_t position, KeyAt key_at) {
    if (2 * (size_ + 1) > slots_.size()) rebuild(std::bit_ceil(2 * (size_ + 1)), key_at);
    place(static_cast<std::uint32_t>(position + 1), key_at);
    ++size_;
    if constexpr (ProbeBoundedHash<Hash>) {
      if (longest_probe_ > Hash::kProbeBound && !hash_.keyed()) {
        hash_.use_key();
        rebuild(slots_.size(), key_at);
      }
    }
  }

  // Takes out `position`, which is placed, in constant expected time.
  template <typename KeyAt>
  void remove(std::size_t position, KeyAt key_at) {
    std::size_t hole = home_slot(key_at(position));
    while (slots_[hole] != position + 1) hole = (hole + 1) & mask_;
    // Each later member of the probe run that may not sit past the hole
    // (its home lies cyclically in (hole, at]) moves into it, leaving a new
    // hole.
    for (std::size_t at = (hole + 1) & mask_; slots_[at] != 0; at = (at + 1) & mask_) {
      const std::size_t home = home_slot(key_at(slots_[at] - 1));
      const bool stays = hole <= at ? (hole < home && home <= at) : (hole < home || home <= at);
      if (stays) continue;
      slots_[hole] = slots_[at];
      hole = at;
    }
    slots_[hole] = 0;
    --size_;
  }

 private:
  template <typename Held, typename Key>
  [[nodiscard]] static bool same_key(const Held& held, const Key& key) {
    if constexpr (std::convertible_to<const Held&, std::string_view> && std::convertible_to<const Key&, std::string_view>) {
      return same_text(held, key);
    } else {
      return held == key;
    }
  }

  template <typename Key>
  [[nodiscard]] std::size_t home_slot(const Key& key) const {
    return static_cast<std::size_t>(hash_(key)) & mask_;
  }

  // Puts the entry (position + 1) into the first free slot of its probe run.
  template <typename KeyAt>
  void place(std::uint32_t entry, KeyAt key_at) {
    const std::size_t home = home_slot(key_at(entry - 1));
    std::size_t slot = home;
    while (slots_[slot] != 0) slot = (slot + 1) & mask_;
    slots_[slot] = entry;
    longest_probe_ = std::max(longest_probe_, (slot - home) & mask_);
  }

  // Places those placed again in `slot_count` slots, under the hash as it
  // hashes now.
  template <typename KeyAt>
  void rebuild(std::size_t slot_count, KeyAt key_at) {
    const std::vector<std::uint32_t> placed = std::move(slots_);
    slots_.assign(slot_count, 0);
    mask_ = slots_.size() - 1;
    longest_probe_ = 0;
    for (const std::uint32_t entry : placed) {
      if (entry != 0) place(entry, key_at);
    }
  }

  Hash hash_;
  std::vector<std::uint32_t> slots_;  // position + 1; 0 is empty
  std::size_t mask_ = 0;
  std::size_t size_ = 0;
  // At least the distance of every placed key from its home slot (a removal
  // may leave it larger).
  std::size_t longest_probe_ = 0;
};

}  // namespace halvern
