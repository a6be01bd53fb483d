#include "cedar/schema/name_table.h"

#include <bit>

namespace halvern::cedar::internal {

NameTable::NameTable(std::vector<std::string> names) : names_(std::move(names)) {
  if (names_.empty()) return;
  // At most half full, so that probe sequences stay short.
  slots_.assign(std::bit_ceil(2 * names_.size()), 0);
  mask_ = slots_.size() - 1;
  for (std::size_t i = 0; i < names_.size(); ++i) {
    std::size_t slot = name_hash(names_[i]) & mask_;
    while (slots_[slot] != 0) slot = (slot + 1) & mask_;
    slots_[slot] = static_cast<std::uint32_t>(i + 1);
  }
}

}  // namespace halvern::cedar::internal
