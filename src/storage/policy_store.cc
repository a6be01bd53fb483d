/*
 * Builds the default operations by running one virtual read and mapping its successful result, so
 * an override of list_all, get or list changes these answers too. list_by_name filters list_all,
 * whereas count measures list, and the two may differ in some stores.
 */
#include "storage/policy_store.h"

#include <vector>

#include "storage/internal/result_map.h"

namespace halvern {

using storage::internal::map_result;

AuthzResult<std::vector<Policy>> PolicyStore::list_by_name(std::string_view name) const {
  return map_result(list_all(), [name](std::vector<Policy> policies) {
    std::erase_if(policies, [name](const Policy& policy) { return policy.name != name; });
    return policies;
  });
}

AuthzResult<bool> PolicyStore::exists(std::string_view id) const {
  return map_result(get(id), [](const std::optional<Policy>& found) { return found.has_value(); });
}

AuthzResult<std::uint64_t> PolicyStore::count() const {
  return map_result(list(), [](const std::vector<Policy>& policies) { return std::uint64_t{policies.size()}; });
}

}  // namespace halvern
