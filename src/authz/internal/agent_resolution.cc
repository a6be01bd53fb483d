#include "authz/internal/agent_resolution.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/result_macros.h"
#include "policy/entity_ref.h"
#include "platform/str_cat.h"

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

// The one agent of the tenant, or of any tenant without one, that has the
// lookup name; an error when two or more have it, since nothing tells which
// is meant.
AuthzResult<std::shared_ptr<const Agent>> only_agent_named(const AgentStore& store, std::string_view name,
                                                           const std::optional<Uuid>& tenant) {
  HALVERN_ASSIGN_OR_RETURN(auto named, store.find_by_lookup_name(name, tenant, 2));
  if (named.size() > 1) {
    return std::unexpected(
        AuthzError(AuthzErrorKind::Conflict, str_cat("Agent lookup name '", name, "' names more than one agent")));
  }
  return named.empty() ? std::shared_ptr<const Agent>() : std::move(named.front());
}

// The agent a lookup name names: the tenant's when one is given, never
// another tenant's; any tenant's without one. An empty text names no agent:
// it is the lookup name of every agent registered without one.
AuthzResult<std::shared_ptr<const Agent>> find_by_name(const AgentStore& store, std::string_view name,
                                                       const std::optional<Uuid>& tenant) {
  if (name.empty()) return std::shared_ptr<const Agent>();
  return only_agent_named(store, name, tenant);
}

}  // namespace

AuthzResult<std::shared_ptr<const Agent>> load_shared_agent_record(const AgentStore& store, std::string_view agent_id,
                                                                   std::optional<Uuid> tenant) {
  auto found = store.get_shared(agent_id);
  if (!found || *found) return found;
  found = get_by_canonical_uuid(store, agent_id);
  if (!found || *found) return found;
  return find_by_name(store, agent_id, tenant);
}

AuthzResult<std::optional<Agent>> load_agent_record(const AgentStore& store, std::string_view agent_id,
                                                    std::optional<Uuid> tenant) {
  HALVERN_ASSIGN_OR_RETURN(auto found, load_shared_agent_record(store, agent_id, tenant));
  if (!found) return std::optional<Agent>();
  return std::optional<Agent>(*found);
}

}  // namespace halvern
