// MemoryUserStore: UserStore over one hash map under one fair read-write lock.
// Its operations never fail (allocation failure raises std::bad_alloc and
// changes nothing). Thread-safe; share it through a
// std::shared_ptr<UserStore>.
#pragma once

#include "storage/internal/record_map.h"
#include "storage/user_store.h"

namespace halvern {

class MemoryUserStore final : public UserStore {
 public:
  MemoryUserStore() = default;
  MemoryUserStore(const MemoryUserStore&) = delete;
  MemoryUserStore& operator=(const MemoryUserStore&) = delete;

  [[nodiscard]] AuthzResult<std::optional<User>> get(std::string_view id) const override;
  [[nodiscard]] AuthzResult<std::vector<User>> list() const override;
  [[nodiscard]] AuthzResult<User> create(User user) override;
  [[nodiscard]] AuthzResult<User> update(User user) override;
  [[nodiscard]] AuthzResult<bool> remove(std::string_view id) override;
  [[nodiscard]] AuthzResult<std::vector<User>> list_in_tenant(std::string_view tenant) const override;
  [[nodiscard]] AuthzResult<UserPage> page_in_tenant_uuid(const Uuid& tenant, std::uint32_t limit,
                                                          std::uint32_t offset) const override;
  [[nodiscard]] AuthzResult<std::optional<ScopedUser>> get_in_tenant_uuid(std::string_view id,
                                                                          const Uuid& tenant) const override;

 private:
  storage::internal::RecordMap<User> users_;
};

}  // namespace halvern
