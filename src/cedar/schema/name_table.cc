/*
 * Keeps distinct names at fixed positions and finds a position by name. names_ holds the strings
 * and index_ the positions, working through NameAt{names_}, so a name is stored before its
 * position is indexed. remove_at empties a slot and notes it in freed_, which add_reusing draws on
 * and add ignores.
 */
#include "cedar/schema/name_table.h"

#include <cassert>
#include <utility>

namespace halvern::cedar::internal {

NameTable::NameTable(std::vector<std::string> names) : names_(std::move(names)) {
  if (names_.empty()) return;
  index_.reset(names_.size());
  for (std::size_t i = 0; i < names_.size(); ++i) {
    assert(find(names_[i]) == kAbsent && "the names are distinct");
    index_.add(i, NameAt{names_});
  }
}

std::size_t NameTable::add(std::string name) {
  assert(find(name) == kAbsent && "add takes a name not in the table");
  names_.push_back(std::move(name));
  index_.add(names_.size() - 1, NameAt{names_});
  return names_.size() - 1;
}

std::size_t NameTable::add_reusing(std::string name) {
  if (freed_.empty()) return add(std::move(name));
  assert(find(name) == kAbsent && "add_reusing takes a name not in the table");
  // Last freed, first reused: after removing positions 2 and then 5, the next name goes to 5.
  const std::size_t position = freed_.back();
  freed_.pop_back();
  names_[position] = std::move(name);
  index_.add(position, NameAt{names_});
  return position;
}

void NameTable::remove(std::string_view name) {
  if (const std::size_t position = find(name); position != kAbsent) remove_at(position);
}

void NameTable::remove_at(std::size_t position) {
  // Must come before the name is cleared, as the index works from the names.
  index_.remove(position, NameAt{names_});
  names_[position] = std::string();
  freed_.push_back(position);
}

}  // namespace halvern::cedar::internal
