// Short names (entity type and attribute names) for the per-request checks
// against a schema, handled with a few machine-word loads instead of calls
// into the C library:
// - NameTable finds a name's position through an open-addressing hash table;
// - order_key() and compare_names() order names, for merging sorted lists.
//
// Thread-safety: built whole, or grown with add() and remove(), then
// read-only; the const members may run concurrently. A NameTable owns
// copies of its names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace halvern::cedar::internal {

namespace name_bytes {

inline std::uint64_t load8(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, 8);
  return word;
}

inline std::uint32_t load4(const char* bytes) {
  std::uint32_t word;
  std::memcpy(&word, bytes, 4);
  return word;
}

// The name's first bytes (all of them up to 8, with tail() up to 16), read
// with loads that may overlap but never leave the name.
inline std::uint64_t head(std::string_view name) {
  if (name.size() >= 8) return load8(name.data());
  if (name.size() >= 4) return load4(name.data()) | (std::uint64_t{load4(name.data() + name.size() - 4)} << 32);
  if (name.empty()) return 0;
  return static_cast<unsigned char>(name[0]) | (static_cast<unsigned char>(name[name.size() / 2]) << 8) |
         (static_cast<unsigned char>(name.back()) << 16);
}

inline std::uint64_t tail(std::string_view name) { return name.size() > 8 ? load8(name.data() + name.size() - 8) : 0; }

}  // namespace name_bytes

// Mixes the length with the first and last bytes, and for names longer than
// 16 bytes every eight bytes between them, so that names differing only in
// their middle do not collide. Short names, the usual ones, cost two loads.
[[nodiscard]] inline std::uint64_t name_hash(std::string_view name) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
  std::uint64_t hash = (name_bytes::head(name) ^ (name.size() * kMultiplier)) * kMultiplier;
  for (std::size_t at = 8; at + 8 < name.size(); at += 8) {
    hash = (hash ^ (hash >> 29) ^ name_bytes::load8(name.data() + at)) * kMultiplier;
  }
  hash = (hash ^ (hash >> 29) ^ name_bytes::tail(name)) * kMultiplier;
  return hash ^ (hash >> 32);
}

[[nodiscard]] inline bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a.size() > 16) return std::memcmp(a.data(), b.data(), a.size()) == 0;
  return name_bytes::head(a) == name_bytes::head(b) && name_bytes::tail(a) == name_bytes::tail(b);
}

// The name's first eight bytes as a big-endian number, zero-padded. Keys order
// as the names' byte order does wherever they differ; equal keys leave the
// order to the bytes after the eighth (or to trailing zero bytes).
[[nodiscard]] inline std::uint64_t order_key(std::string_view name) {
  const char* bytes = name.data();
  const std::size_t size = name.size();
  if (size >= 8) return __builtin_bswap64(name_bytes::load8(bytes));
  if (size >= 4) {
    // Two overlapping loads; the bytes they share land on the same positions.
    std::uint64_t first = __builtin_bswap32(name_bytes::load4(bytes));
    std::uint64_t last = __builtin_bswap32(name_bytes::load4(bytes + size - 4));
    return (first << 32) | (last << (64 - 8 * size));
  }
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < size; ++i) key |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (56 - 8 * i);
  return key;
}

// The byte order of two names (<0, 0, >0), given their order keys. Names of
// up to 16 bytes are ordered without a library call.
[[nodiscard]] inline int compare_names(std::uint64_t a_key, std::string_view a, std::uint64_t b_key,
                                       std::string_view b) {
  if (a_key != b_key) return a_key < b_key ? -1 : 1;
  // The first eight bytes agree (or a shorter name continues with zero bytes).
  if (a.size() != b.size() || a.size() > 16) return a.compare(b);
  if (a.size() <= 8) return 0;
  // The last eight bytes overlap the first ones, which agree.
  std::uint64_t a_tail = __builtin_bswap64(name_bytes::load8(a.data() + a.size() - 8));
  std::uint64_t b_tail = __builtin_bswap64(name_bytes::load8(b.data() + b.size() - 8));
  return a_tail == b_tail ? 0 : a_tail < b_tail ? -1 : 1;
}

class NameTable {
 public:
  static constexpr std::size_t kAbsent = std::numeric_limits<std::size_t>::max();

  NameTable() = default;
  // names must be distinct; each is found at its position.
  explicit NameTable(std::vector<std::string> names);

  // Adds a name that is not in the table at the next position, and gives
  // it. Amortised constant time: the slots double when half full.
  std::size_t add(std::string name);
  // Takes the name out, in constant expected time; its position is not
  // given again. A name not in the table is ignored.
  void remove(std::string_view name);
  // The names in the table.
  [[nodiscard]] std::size_t size() const { return size_; }
  // One past the largest position given so far.
  [[nodiscard]] std::size_t end_position() const { return names_.size(); }

  // The name's position, or kAbsent.
  [[nodiscard]] std::size_t find(std::string_view name) const {
    if (slots_.empty()) return kAbsent;
    for (std::size_t slot = name_hash(name) & mask_;; slot = (slot + 1) & mask_) {
      std::uint32_t entry = slots_[slot];
      if (entry == 0) return kAbsent;
      if (same_name(names_[entry - 1], name)) return entry - 1;
    }
  }

 private:
  [[nodiscard]] std::size_t home_slot(std::string_view name) const { return name_hash(name) & mask_; }
  // Puts the entry (position + 1) into the first free slot of its probe run.
  void place(std::uint32_t entry);
  // Enough slots for `names` names, holding the names placed so far.
  void resize_slots(std::size_t names);

  std::vector<std::string> names_;    // by position; a removed name's entry is left empty
  std::vector<std::uint32_t> slots_;  // position + 1; 0 is empty
  std::size_t mask_ = 0;
  std::size_t size_ = 0;
};

}  // namespace halvern::cedar::internal
