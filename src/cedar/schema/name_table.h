// NameTable: short names (entity types, enum ids, attribute names) by
// position, found through an open-addressing hash table (platform's
// TextIndex) that hashes a name with a few word loads (short_text_hash):
// the per-request checks against a schema look names up here.
//
// Thread-safety: built whole, or grown with add() and remove(), then
// read-only; the const members may run concurrently. A NameTable owns
// copies of its names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/short_text.h"
#include "platform/text_index.h"

namespace halvern::cedar::internal {

// Hashes a name that a schema or a policy set declares (short_text.h).
struct ShortTextHasher {
  std::uint64_t operator()(std::string_view name) const { return short_text_hash(name); }
};

class NameTable {
 public:
  static constexpr std::size_t kAbsent = TextIndex<ShortTextHasher>::kAbsent;

  NameTable() = default;
  // names must be distinct; each is found at its position.
  explicit NameTable(std::vector<std::string> names);

  // Adds a name that is not in the table at the next position, and gives
  // it. Amortised constant time.
  std::size_t add(std::string name);
  // Takes the name out, in constant expected time; its position is not
  // given again. A name not in the table is ignored.
  void remove(std::string_view name);
  // The names in the table.
  [[nodiscard]] std::size_t size() const { return index_.size(); }
  // One past the largest position given so far.
  [[nodiscard]] std::size_t end_position() const { return names_.size(); }

  // The name's position, or kAbsent.
  [[nodiscard]] std::size_t find(std::string_view name) const { return index_.find(name, NameAt{names_}); }

 private:
  struct NameAt {
    const std::vector<std::string>& names;
    std::string_view operator()(std::size_t position) const { return names[position]; }
  };

  std::vector<std::string> names_;  // by position; a removed name's entry is left empty
  TextIndex<ShortTextHasher> index_;
};

}  // namespace halvern::cedar::internal
