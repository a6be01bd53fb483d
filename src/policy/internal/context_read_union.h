// The context attributes that some loaded policy can read
// (cedar/context_reads.h), kept in step as policies are added and removed,
// so that a request builds only those attributes of its Cedar context.
// Adding or removing a policy costs what it reads, not what the others do,
// and a name no policy reads any more gives its position to the next new
// one. Worst case: the counts are keyed (a TextMap, a key of its own), the
// positions probe-bounded, keyed past the bound (cedar::ContextReadTable).
//
// Not thread-safe: the evaluator guards it with its state lock.
#pragma once

#include <cstddef>
#include <string>

#include "cedar/context_reads.h"
#include "platform/text_map.h"

namespace halvern::policy::internal {

class ContextReadUnion {
 public:
  void add(const cedar::ContextReads& reads);
  // Takes back what add() counted for the same reads.
  void remove(const cedar::ContextReads& reads);
  // What the policies added and not removed read, together.
  [[nodiscard]] const cedar::ContextReadTable& reads() const {
    return whole_record_readers_ > 0 ? whole_record_ : by_name_;
  }

 private:
  std::size_t whole_record_readers_ = 0;
  TextMap<std::size_t> readers_;  // attribute -> policies reading it by name
  cedar::ContextReadTable by_name_;  // the attributes of readers_
  cedar::ContextReadTable whole_record_{cedar::ContextReads::everything()};
};

}  // namespace halvern::policy::internal
