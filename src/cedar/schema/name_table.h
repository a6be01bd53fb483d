// NameTable: short names (entity types, enum ids, attribute names) by
// position, found through an open-addressing hash table (platform's
// TextIndex): the per-request checks against a schema look names up here,
// and the context reads every key of a request's context.
//
// Worst case: probe-bounded, keyed past the bound (platform/text_index.h,
// ProbeBoundedTextHash). Policy authors and callers choose these names, so
// a table whose names would make a long probe run turns keyed; until then a
// lookup hashes with a few word loads and probes a bounded number of slots.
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

#include "platform/text_index.h"

namespace halvern::cedar::internal {

class NameTable {
 public:
  static constexpr std::size_t kAbsent = TextIndex<ProbeBoundedTextHash>::kAbsent;

  NameTable() = default;
  // names must be distinct; each is found at its position.
  explicit NameTable(std::vector<std::string> names);

  // Adds a name that is not in the table at the next position, and gives
  // it. Amortised constant time.
  std::size_t add(std::string name);
  // The same, at a position that remove() freed when there is one (the one
  // freed last): for a table whose names come and go, so that its
  // positions stay within the most names it held at once.
  std::size_t add_reusing(std::string name);
  // Takes the name out, in constant expected time; add() does not give its
  // position again, add_reusing() may. A name not in the table is ignored.
  void remove(std::string_view name);
  // The same for the name at a position that holds one.
  void remove_at(std::size_t position);
  // The names in the table.
  [[nodiscard]] std::size_t size() const { return index_.size(); }
  // One past the largest position given so far.
  [[nodiscard]] std::size_t end_position() const { return names_.size(); }

  // The name's position, or kAbsent.
  [[nodiscard]] std::size_t find(std::string_view name) const { return index_.find(name, NameAt{names_}); }
  // The name at a position find() or add() gave (empty once removed).
  [[nodiscard]] const std::string& name_at(std::size_t position) const { return names_[position]; }

 private:
  struct NameAt {
    const std::vector<std::string>& names;
    std::string_view operator()(std::size_t position) const { return names[position]; }
  };

  std::vector<std::string> names_;  // by position; a removed name's entry is left empty
  std::vector<std::size_t> freed_;  // positions removed and not yet reused
  TextIndex<ProbeBoundedTextHash> index_;
};

}  // namespace halvern::cedar::internal
