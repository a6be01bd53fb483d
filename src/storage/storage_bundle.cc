/*
 * Builds the in-memory set of stores behind their interfaces. Five of them read time, and all five
 * share the one clock passed in, so moving a manual clock moves them together. The other five take
 * no clock.
 */
#include "storage/storage_bundle.h"

#include "storage/memory_agent_store.h"
#include "storage/memory_expiring_record_store.h"
#include "storage/memory_goal_store.h"
#include "storage/memory_json_value_store.h"
#include "storage/memory_markable_record_store.h"
#include "storage/memory_pair_list_store.h"
#include "storage/memory_policy_store.h"
#include "storage/memory_session_store.h"
#include "storage/memory_stamped_record_store.h"
#include "storage/memory_user_store.h"

namespace halvern {

StorageBundle make_in_memory_storage_bundle(std::shared_ptr<const Clock> clock) {
  // The further_store handle starts null and is not assigned below, so callers must expect null
  // there.
  StorageBundle bundle;
  bundle.policy_store = std::make_shared<MemoryPolicyStore>();
  bundle.user_store = std::make_shared<MemoryUserStore>();
  bundle.agent_store = std::make_shared<MemoryAgentStore>();
  bundle.goal_store = std::make_shared<MemoryGoalStore>(clock);
  bundle.pair_lists = std::make_shared<MemoryPairListStore>();
  bundle.markable_records = std::make_shared<MemoryMarkableRecordStore>(clock);
  bundle.stamped_records = std::make_shared<MemoryStampedRecordStore>(clock);
  bundle.expiring_records = std::make_shared<MemoryExpiringRecordStore>(clock);
  bundle.json_values = std::make_shared<MemoryJsonValueStore>();
  // The clock is moved only here, at its last use; moving it earlier would hand later stores a
  // null pointer.
  bundle.session_store = std::make_shared<MemorySessionStore>(std::move(clock));
  return bundle;
}

}  // namespace halvern
