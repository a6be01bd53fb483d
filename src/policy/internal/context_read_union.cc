/*
 * Counts readers per attribute name, so that a name joins by_name_ with its first reader and
 * leaves with its last; readers of the whole record are counted apart and touch no name.
 */
#include "policy/internal/context_read_union.h"

namespace halvern::policy::internal {

void ContextReadUnion::add(const cedar::ContextReads& reads) {
  if (reads.whole_record) {
    ++whole_record_readers_;
    return;
  }
  for (const std::string& attribute : reads.attributes) {
    if (++readers_[attribute] == 1) (void)by_name_.add_reusing(attribute);
  }
}

void ContextReadUnion::remove(const cedar::ContextReads& reads) {
  if (reads.whole_record) {
    if (whole_record_readers_ > 0) --whole_record_readers_;
    return;
  }
  for (const std::string& attribute : reads.attributes) {
    const auto it = readers_.find(attribute);
    // A name without a count is passed over.
    if (it == readers_.end() || --it->second > 0) continue;
    readers_.erase(it);
    by_name_.remove(attribute);
  }
}

}  // namespace halvern::policy::internal
