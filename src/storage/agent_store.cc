#include "storage/agent_store.h"

#include <utility>

#include "storage/internal/result_map.h"

namespace halvern {

using storage_internal::map_result;

AuthzResult<bool> AgentStore::exists(std::string_view id) const {
  return map_result(get(id), [](const std::optional<Agent>& found) { return found.has_value(); });
}

AuthzResult<std::shared_ptr<const Agent>> AgentStore::get_shared(std::string_view id) const {
  return share_agent(get(id));
}

AuthzResult<std::shared_ptr<const Agent>> share_agent(AuthzResult<std::optional<Agent>> found) {
  if (!found) return std::unexpected(std::move(found.error()));
  if (!*found) return nullptr;
  return std::make_shared<const Agent>(std::move(**found));
}

}  // namespace halvern
