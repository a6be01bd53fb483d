// The context attributes that some loaded policy can read
// (cedar/context_reads.h), kept in step as policies are added and removed,
// so that a request builds only those attributes of its Cedar context.
//
// Not thread-safe: the evaluator guards it with its `policy_set` lock.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>

#include "cedar/context_reads.h"

namespace halvern::policy_internal {

class ContextReadUnion {
 public:
  void add(const cedar::ContextReads& reads);
  // Takes back what add() counted for the same reads.
  void remove(const cedar::ContextReads& reads);
  // What the policies added and not removed read, together.
  [[nodiscard]] const cedar::ContextReadTable& reads() const { return union_; }

 private:
  void rebuild();

  std::size_t whole_record_readers_ = 0;
  std::map<std::string, std::size_t, std::less<>> readers_;  // attribute -> policies reading it by name
  cedar::ContextReadTable union_;
};

}  // namespace halvern::policy_internal
