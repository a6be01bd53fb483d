/*
 * Answers exists through get, reducing the looked-up goal to a bool while errors pass through
 * unchanged.
 */
#include "storage/goal_store.h"

#include "storage/internal/result_map.h"

namespace halvern {

using storage::internal::map_result;

AuthzResult<bool> GoalStore::exists(std::string_view id) const {
  return map_result(get(id), [](const std::optional<Goal>& found) { return found.has_value(); });
}

}  // namespace halvern
