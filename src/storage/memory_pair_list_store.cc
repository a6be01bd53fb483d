/*
 * Looks up entry lists by an ordered pair of ids: (a, b) and (b, a) are different keys, and an
 * unknown pair gives an empty list, not an error.
 */
#include "storage/memory_pair_list_store.h"

#include <mutex>

namespace halvern {

MemoryPairListStore::MemoryPairListStore(PairLists lists) : lists_(std::move(lists)) {}

AuthzResult<std::vector<PairListEntry>> MemoryPairListStore::list_for_pair(const Uuid& first_id,
                                                                           const Uuid& second_id) const {
  std::shared_lock lock(mutex_);
  auto found = lists_.find({first_id, second_id});
  if (found == lists_.end()) return std::vector<PairListEntry>{};
  return found->second;
}

}  // namespace halvern
