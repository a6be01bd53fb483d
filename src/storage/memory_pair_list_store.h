// MemoryPairListStore: PairListStore over a map filled once, at construction
// (the service creates it empty). Read-only afterwards, so lookups take only
// the shared side of its lock. Never fails. Thread-safe.
#pragma once

#include <map>
#include <shared_mutex>
#include <utility>
#include <vector>

#include "platform/fair_shared_mutex.h"
#include "storage/pair_list_store.h"

namespace halvern {

using PairLists = std::map<std::pair<Uuid, Uuid>, std::vector<PairListEntry>>;

class MemoryPairListStore final : public PairListStore {
 public:
  explicit MemoryPairListStore(PairLists lists = {});
  MemoryPairListStore(const MemoryPairListStore&) = delete;
  MemoryPairListStore& operator=(const MemoryPairListStore&) = delete;

  [[nodiscard]] AuthzResult<std::vector<PairListEntry>> list_for_pair(const Uuid& first_id,
                                                                      const Uuid& second_id) const override;

 private:
  mutable FairSharedMutex mutex_;
  PairLists lists_;
};

}  // namespace halvern
