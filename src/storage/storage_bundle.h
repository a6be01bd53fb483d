// StorageBundle: the service's stores, each a shared handle to its interface,
// in their fixed order, plus one optional further store a deployment may
// plug in (the in-memory engine leaves it absent).
#pragma once

#include <memory>

#include "platform/clock.h"
#include "storage/agent_store.h"
#include "storage/expiring_record_store.h"
#include "storage/goal_store.h"
#include "storage/internal/clock_source.h"
#include "storage/json_value_store.h"
#include "storage/markable_record_store.h"
#include "storage/pair_list_store.h"
#include "storage/policy_store.h"
#include "storage/session_store.h"
#include "storage/stamped_record_store.h"
#include "storage/user_store.h"

namespace halvern {

// The base of a further store; the service holds it without using it.
class FurtherStore {
 public:
  virtual ~FurtherStore() = default;
};

struct StorageBundle {
  std::shared_ptr<PolicyStore> policy_store;
  std::shared_ptr<UserStore> user_store;
  std::shared_ptr<AgentStore> agent_store;
  std::shared_ptr<GoalStore> goal_store;
  std::shared_ptr<PairListStore> pair_lists;
  std::shared_ptr<MarkableRecordStore> markable_records;
  std::shared_ptr<StampedRecordStore> stamped_records;
  std::shared_ptr<ExpiringRecordStore> expiring_records;
  std::shared_ptr<JsonValueStore> json_values;
  std::shared_ptr<SessionStore> session_store;
  std::shared_ptr<FurtherStore> further_store;  // absent (null) in the in-memory engine
};

// Ten empty in-memory stores, created in the bundle's order, reading time
// from `clock` (non-null); the further store is left absent. The expiring
// record store uses its default time to live (kDefaultRecordTtlSecs).
[[nodiscard]] StorageBundle make_in_memory_storage_bundle(
    std::shared_ptr<const Clock> clock = storage::internal::system_clock_source());

}  // namespace halvern
