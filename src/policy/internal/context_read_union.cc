#include "policy/internal/context_read_union.h"

namespace halvern::policy_internal {

void ContextReadUnion::add(const cedar::ContextReads& reads) {
  if (reads.whole_record) {
    ++whole_record_readers_;
  } else {
    for (const std::string& attribute : reads.attributes) ++readers_[attribute];
  }
  rebuild();
}

void ContextReadUnion::remove(const cedar::ContextReads& reads) {
  if (reads.whole_record) {
    if (whole_record_readers_ > 0) --whole_record_readers_;
  } else {
    for (const std::string& attribute : reads.attributes) {
      const auto it = readers_.find(attribute);
      if (it != readers_.end() && --it->second == 0) readers_.erase(it);
    }
  }
  rebuild();
}

void ContextReadUnion::rebuild() {
  if (whole_record_readers_ > 0) {
    union_ = cedar::ContextReads::everything();
    return;
  }
  cedar::ContextReads reads;
  reads.attributes.reserve(readers_.size());
  for (const auto& [attribute, count] : readers_) reads.attributes.push_back(attribute);  // already sorted
  union_ = cedar::ContextReadTable(reads);
}

}  // namespace halvern::policy_internal
