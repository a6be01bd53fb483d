// The transitive ancestors of a request's principal, action and resource,
// looked up once per authorization and shared by the scope index and the
// evaluator.
#pragma once

#include "cedar/internal/ancestor_set.h"

namespace halvern::cedar::internal {

struct RequestAncestors {
  const AncestorSet* principal = &AncestorSet::none();
  const AncestorSet* action = &AncestorSet::none();
  const AncestorSet* resource = &AncestorSet::none();
};

}  // namespace halvern::cedar::internal
