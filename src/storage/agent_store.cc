#include "storage/agent_store.h"

#include "storage/internal/result_map.h"

namespace halvern {

using storage_internal::map_result;

AuthzResult<bool> AgentStore::exists(std::string_view id) const {
  return map_result(get(id), [](const std::optional<Agent>& found) { return found.has_value(); });
}

}  // namespace halvern
