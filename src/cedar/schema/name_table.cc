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

void NameTable::remove(std::string_view name) {
  const std::size_t position = find(name);
  if (position == kAbsent) return;
  index_.remove(position, NameAt{names_});
  names_[position] = std::string();
}

}  // namespace halvern::cedar::internal
