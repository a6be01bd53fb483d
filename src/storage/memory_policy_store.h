// MemoryPolicyStore: PolicyStore over one hash map under one fair read-write
// lock. Its own operations never fail (allocation failure raises
// std::bad_alloc and changes nothing). Thread-safe. Not copyable: share it
// through a std::shared_ptr<PolicyStore>.
#pragma once

#include "storage/internal/record_map.h"
#include "storage/policy_store.h"

namespace halvern {

class MemoryPolicyStore final : public PolicyStore {
 public:
  MemoryPolicyStore() = default;
  MemoryPolicyStore(const MemoryPolicyStore&) = delete;
  MemoryPolicyStore& operator=(const MemoryPolicyStore&) = delete;

  [[nodiscard]] AuthzResult<std::optional<Policy>> get(std::string_view id) const override;
  [[nodiscard]] AuthzResult<std::vector<Policy>> list() const override;
  [[nodiscard]] AuthzResult<std::vector<Policy>> list_all() const override;
  [[nodiscard]] AuthzResult<Policy> create(Policy policy) override;
  [[nodiscard]] AuthzResult<Policy> update(Policy policy) override;
  [[nodiscard]] AuthzResult<bool> remove(std::string_view id) override;

 private:
  storage::internal::RecordMap<Policy> policies_;
};

}  // namespace halvern
