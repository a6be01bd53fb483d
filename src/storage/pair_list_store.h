// PairListStore: one list of PairListEntry per ordered pair of 16-byte ids.
// The interface only reads; how lists come in is up to the implementation.
// (a, b) and (b, a) are different pairs. A pair without a list answers an
// empty list, never an error. Thread-safe.
#pragma once

#include <vector>

#include "models/authz_error.h"
#include "models/pair_list_entry.h"
#include "platform/uuid.h"

namespace halvern {

class PairListStore {
 public:
  virtual ~PairListStore() = default;

  // A copy of the list held under (first_id, second_id), in stored order.
  [[nodiscard]] virtual AuthzResult<std::vector<PairListEntry>> list_for_pair(const Uuid& first_id,
                                                                              const Uuid& second_id) const = 0;
};

}  // namespace halvern
