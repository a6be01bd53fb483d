#include "storage/memory_agent_store.h"

#include <utility>

#include "storage/internal/keyed_writes.h"
#include "storage/record_tenant.h"

namespace halvern {

AuthzResult<std::optional<Agent>> MemoryAgentStore::get(std::string_view id) const {
  return agents_.get(id);
}

AuthzResult<std::shared_ptr<const Agent>> MemoryAgentStore::get_shared(std::string_view id) const {
  return agents_.get_shared(id);
}

AuthzResult<std::optional<Agent>> MemoryAgentStore::find_in_tenant(std::string_view lookup_name,
                                                                   const Uuid& tenant) const {
  // The name is compared first, so the tenant text of other agents is never parsed.
  return agents_.find_first([&](const Agent& agent) {
    return agent.lookup_name == lookup_name && resolve_record_tenant(agent.tenant_id) == tenant;
  });
}

AuthzResult<std::vector<Agent>> MemoryAgentStore::list() const { return agents_.copy_all(); }

AuthzResult<Agent> MemoryAgentStore::create(Agent agent) {
  return storage_internal::create_record(agents_, std::move(agent), "Agent");
}

AuthzResult<Agent> MemoryAgentStore::update(Agent agent) {
  return storage_internal::update_record(agents_, std::move(agent), "Agent");
}

AuthzResult<bool> MemoryAgentStore::remove(std::string_view id) { return agents_.erase(id); }

AuthzResult<std::vector<Agent>> MemoryAgentStore::list_by_owner(std::string_view owner) const {
  return agents_.copy_if([owner](const Agent& agent) { return agent.owner == owner; });
}

AuthzResult<std::vector<Agent>> MemoryAgentStore::list_by_tenant(std::string_view tenant) const {
  return agents_.copy_if([tenant](const Agent& agent) { return agent.tenant_id == tenant; });
}

}  // namespace halvern
