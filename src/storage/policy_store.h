// PolicyStore: the service's record of which policies were loaded, one Policy
// per id. The service is written against this interface; MemoryPolicyStore
// is the in-memory implementation.
//
// Contract for every implementation:
// - Records cross by value: reads return copies, writes keep a copy and hand
//   the given record back. A lookup that finds nothing is nullopt / an empty
//   list / false, never an error.
// - Refusals: create of a stored id -> EntityAlreadyExists "Policy '{id}'
//   already exists"; update of an absent id -> PolicyNotFound carrying the
//   bare id ("Policy not found: {id}"). A refusal changes nothing.
// - Ids and names are compared byte for byte.
// - Thread-safe: any operation may be called from any thread.
// - The default operations (list_by_name, exists, count) are written once
//   here in terms of list_all, get and list; they are not atomic with them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "models/authz_error.h"
#include "models/policy.h"

namespace halvern {

class PolicyStore {
 public:
  virtual ~PolicyStore() = default;

  [[nodiscard]] virtual AuthzResult<std::optional<Policy>> get(std::string_view id) const = 0;
  // Every policy, active or not; order unspecified.
  [[nodiscard]] virtual AuthzResult<std::vector<Policy>> list() const = 0;
  // The in-memory store answers as list(); other stores may differ.
  [[nodiscard]] virtual AuthzResult<std::vector<Policy>> list_all() const = 0;
  // Default: the policies of list_all() whose name equals `name`, in its order.
  [[nodiscard]] virtual AuthzResult<std::vector<Policy>> list_by_name(std::string_view name) const;
  [[nodiscard]] virtual AuthzResult<Policy> create(Policy policy) = 0;
  // Replaces every field, created_at included; nothing is merged or stamped.
  [[nodiscard]] virtual AuthzResult<Policy> update(Policy policy) = 0;
  // Whether a policy was removed.
  [[nodiscard]] virtual AuthzResult<bool> remove(std::string_view id) = 0;
  // Default: whether get() finds the id.
  [[nodiscard]] virtual AuthzResult<bool> exists(std::string_view id) const;
  // Default: the number of policies list() returns.
  [[nodiscard]] virtual AuthzResult<std::uint64_t> count() const;
};

}  // namespace halvern
