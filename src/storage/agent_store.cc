/*
 * Builds the default lookups from the virtual get() and list() alone; both answer by value, so
 * each default works on its own copies and holds no reference into the store.
 */
#include "storage/agent_store.h"

#include <utility>

#include "platform/result_macros.h"
#include "storage/internal/result_map.h"
#include "storage/record_tenant.h"

namespace halvern {

using storage::internal::map_result;

AuthzResult<bool> AgentStore::exists(std::string_view id) const {
  return map_result(get(id), [](const std::optional<Agent>& found) { return found.has_value(); });
}

AuthzResult<std::shared_ptr<const Agent>> AgentStore::get_shared(std::string_view id) const {
  return share_agent(get(id));
}

bool named_in_tenant(const Agent& agent, std::string_view lookup_name, const std::optional<Uuid>& tenant) {
  // The name is compared first, so the tenant text of other agents is never parsed.
  return agent.lookup_name == lookup_name && (!tenant || resolve_record_tenant(agent.tenant_id) == *tenant);
}

AuthzResult<std::vector<std::shared_ptr<const Agent>>> AgentStore::find_by_lookup_name(
    std::string_view lookup_name, const std::optional<Uuid>& tenant, std::size_t limit) const {
  HALVERN_ASSIGN_OR_RETURN(auto agents, list());
  std::vector<std::shared_ptr<const Agent>> named;
  for (Agent& agent : agents) {
    // Tested before the match, so a limit of 0 yields an empty list; with a limit of 2, the scan
    // ends at the agent after the second match.
    if (named.size() == limit) break;
    // The move empties only this call's copy from list(), and only after the match has read it.
    if (named_in_tenant(agent, lookup_name, tenant)) named.push_back(std::make_shared<const Agent>(std::move(agent)));
  }
  return named;
}

AuthzResult<std::shared_ptr<const Agent>> share_agent(AuthzResult<std::optional<Agent>> found) {
  if (!found) return std::unexpected(std::move(found.error()));
  // Finding nothing is a success holding a null pointer, so callers must test the result and then
  // the pointer.
  if (!*found) return nullptr;
  return std::make_shared<const Agent>(std::move(**found));
}

}  // namespace halvern
