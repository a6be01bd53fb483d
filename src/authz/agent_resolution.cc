#include "authz/agent_resolution.h"

#include <string>

namespace halvern {

namespace {

AuthzResult<std::optional<Agent>> find_agent(const AgentStore& store, const AgentCache& cache,
                                             std::string_view agent_id, const std::optional<Uuid>& tenant) {
  auto by_id = store.get(agent_id);
  if (!by_id || *by_id) return by_id;
  if (tenant) return store.find_in_tenant(agent_id, *tenant);
  const std::optional<std::string> cached_id = cache.id_for_lookup_name(agent_id);
  if (!cached_id) return std::optional<Agent>{};
  return store.get(*cached_id);
}

}  // namespace

AuthzResult<std::optional<Agent>> load_agent_record(const AgentStore& store, AgentCache& cache,
                                                    std::string_view agent_id, std::optional<Uuid> tenant) {
  auto found = find_agent(store, cache, agent_id, tenant);
  if (found && *found) cache.remember(**found);
  return found;
}

}  // namespace halvern
