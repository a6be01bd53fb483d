/*
 * Forwards policy calls to one record map and reports a replacement that finds no stored policy as
 * PolicyNotFound.
 */
#include "storage/memory_policy_store.h"

#include <utility>

#include "storage/internal/keyed_writes.h"

namespace halvern {

AuthzResult<std::optional<Policy>> MemoryPolicyStore::get(std::string_view id) const {
  return policies_.get(id);
}

AuthzResult<std::vector<Policy>> MemoryPolicyStore::list() const { return policies_.copy_all(); }

AuthzResult<std::vector<Policy>> MemoryPolicyStore::list_all() const { return list(); }

AuthzResult<Policy> MemoryPolicyStore::create(Policy policy) {
  return storage::internal::create_record(policies_, std::move(policy), "Policy");
}

AuthzResult<Policy> MemoryPolicyStore::update(Policy policy) {
  // False means that no policy has this id. The policy is passed without a move because both the
  // error and the successful return still need it.
  if (!policies_.replace_existing(policy)) {
    return std::unexpected(AuthzError(AuthzErrorKind::PolicyNotFound, policy.id));
  }
  return policy;
}

AuthzResult<bool> MemoryPolicyStore::remove(std::string_view id) { return policies_.erase(id); }

}  // namespace halvern
