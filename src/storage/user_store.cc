/*
 * Builds the default lookups on the virtual get, so an implementation supplies only that read.
 */
#include "storage/user_store.h"

#include "storage/internal/result_map.h"

namespace halvern {

using storage::internal::map_result;

AuthzResult<std::optional<User>> UserStore::get_in_tenant(std::string_view id,
                                                          std::string_view tenant) const {
  return map_result(get(id), [tenant](std::optional<User> found) -> std::optional<User> {
    // An absent tenant_id differs from every text, even an empty one, so a user without a tenant
    // is dropped exactly like a missing user.
    if (!found || found->tenant_id != tenant) return std::nullopt;
    return found;
  });
}

AuthzResult<bool> UserStore::exists(std::string_view id) const {
  return map_result(get(id), [](const std::optional<User>& found) { return found.has_value(); });
}

}  // namespace halvern
