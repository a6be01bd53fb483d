// UserStore: the users of the system, one User per id, with tenant-scoped
// lookups and a sorted, paged tenant listing. MemoryUserStore is the
// in-memory implementation.
//
// Contract for every implementation:
// - Records cross by value; a lookup that finds nothing is nullopt / empty.
// - Refusals: create of a stored id -> EntityAlreadyExists "User '{id}'
//   already exists"; update of an absent id -> EntityNotFound "User '{id}'
//   not found". A refusal changes nothing.
// - Tenant by text (list_in_tenant, get_in_tenant): the user's tenant_id must
//   be present and byte-equal to the given text; no trimming, no "default".
// - Tenant by UUID (get_in_tenant_uuid, page_in_tenant_uuid): the user's
//   tenant text is resolved by resolve_record_tenant (storage/record_tenant.h);
//   an unreadable text matches no tenant.
// - Thread-safe. Default operations (get_in_tenant, exists) are written once
//   here in terms of get.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "models/authz_error.h"
#include "models/user.h"
#include "platform/uuid.h"

namespace halvern {

// One page of a tenant's users and the number of users the tenant has.
struct UserPage {
  std::vector<ScopedUser> users{};
  std::uint64_t total = 0;

  friend bool operator==(const UserPage&, const UserPage&) = default;
};

// The most users one page holds, whatever limit is asked for.
inline constexpr std::uint32_t kMaxUserPageSize = 200;

class UserStore {
 public:
  virtual ~UserStore() = default;

  [[nodiscard]] virtual AuthzResult<std::optional<User>> get(std::string_view id) const = 0;
  [[nodiscard]] virtual AuthzResult<std::vector<User>> list() const = 0;
  [[nodiscard]] virtual AuthzResult<User> create(User user) = 0;
  [[nodiscard]] virtual AuthzResult<User> update(User user) = 0;
  [[nodiscard]] virtual AuthzResult<bool> remove(std::string_view id) = 0;
  // Users whose tenant_id text equals `tenant`; users without one never match.
  [[nodiscard]] virtual AuthzResult<std::vector<User>> list_in_tenant(std::string_view tenant) const = 0;
  // Default: get(id), kept only when its tenant_id text equals `tenant`.
  [[nodiscard]] virtual AuthzResult<std::optional<User>> get_in_tenant(std::string_view id,
                                                                       std::string_view tenant) const;
  // The tenant's users sorted by (Unicode lower-cased name, id) as byte
  // strings, from `offset`, at most min(limit, kMaxUserPageSize) of them;
  // `total` counts all of the tenant's users. limit 0 gives an empty page.
  [[nodiscard]] virtual AuthzResult<UserPage> page_in_tenant_uuid(const Uuid& tenant, std::uint32_t limit,
                                                                  std::uint32_t offset) const = 0;
  // The user with that id when it belongs to `tenant`.
  [[nodiscard]] virtual AuthzResult<std::optional<ScopedUser>> get_in_tenant_uuid(std::string_view id,
                                                                                  const Uuid& tenant) const = 0;
  // Default: whether get() finds the id.
  [[nodiscard]] virtual AuthzResult<bool> exists(std::string_view id) const;
};

}  // namespace halvern
