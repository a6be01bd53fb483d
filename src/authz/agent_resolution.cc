#include "authz/agent_resolution.h"

#include <string>
#include <utility>

#include "authz/agent_identity.h"

namespace halvern {

namespace {

// After a miss by the id as written: the agent stored under the canonical
// text of the UUID the id holds. The store keys ids byte for byte, so
// without this look an agent written in upper case or braces would pass for
// an unregistered one. Null when the id holds no UUID in another spelling.
AuthzResult<std::shared_ptr<const Agent>> get_by_canonical_uuid(const AgentStore& store, std::string_view agent_id) {
  const std::optional<Uuid> uuid = agent_uuid(agent_id);
  if (!uuid) return std::shared_ptr<const Agent>();
  const std::string canonical = uuid->to_string();
  if (canonical == agent_id) return std::shared_ptr<const Agent>();
  return store.get_shared(canonical);
}

AuthzResult<std::shared_ptr<const Agent>> find_agent(const AgentStore& store, const AgentCache& cache,
                                                     std::string_view agent_id, const std::optional<Uuid>& tenant) {
  auto found = store.get_shared(agent_id);
  if (!found || *found) return found;
  found = get_by_canonical_uuid(store, agent_id);
  if (!found || *found) return found;
  if (tenant) {
    found = share_agent(store.find_in_tenant(agent_id, *tenant));
  } else if (const std::optional<std::string> cached_id = cache.id_for_lookup_name(agent_id)) {
    found = store.get_shared(*cached_id);
  }
  return found;
}

}  // namespace

AuthzResult<std::shared_ptr<const Agent>> load_shared_agent_record(const AgentStore& store, AgentCache& cache,
                                                                   std::string_view agent_id,
                                                                   std::optional<Uuid> tenant) {
  auto found = find_agent(store, cache, agent_id, tenant);
  if (found && *found) cache.remember(**found);
  return found;
}

AuthzResult<std::optional<Agent>> load_agent_record(const AgentStore& store, AgentCache& cache,
                                                    std::string_view agent_id, std::optional<Uuid> tenant) {
  auto found = load_shared_agent_record(store, cache, agent_id, tenant);
  if (!found) return std::unexpected(std::move(found.error()));
  if (!*found) return std::optional<Agent>();
  return std::optional<Agent>(**found);
}

}  // namespace halvern
