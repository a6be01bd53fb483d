#include "authz/agent_resolution.h"

#include <string>

namespace halvern {

namespace {

// Every path returns the one local, so the record the store gave is handed
// to the caller in place rather than moved (an Agent is a large record).
AuthzResult<std::optional<Agent>> find_agent(const AgentStore& store, const AgentCache& cache,
                                             std::string_view agent_id, const std::optional<Uuid>& tenant) {
  auto found = store.get(agent_id);
  if (!found || *found) return found;
  if (tenant) {
    found = store.find_in_tenant(agent_id, *tenant);
  } else if (const std::optional<std::string> cached_id = cache.id_for_lookup_name(agent_id)) {
    found = store.get(*cached_id);
  }
  return found;
}

}  // namespace

AuthzResult<std::optional<Agent>> load_agent_record(const AgentStore& store, AgentCache& cache,
                                                    std::string_view agent_id, std::optional<Uuid> tenant) {
  auto found = find_agent(store, cache, agent_id, tenant);
  if (found && *found) cache.remember(**found);
  return found;
}

}  // namespace halvern
