/*
 * Keeps users in one map and answers each operation through it. Plain reads and writes pass
 * straight to the map or the shared keyed-write helpers, which get "User" for their error texts.
 * Tenant text is matched in two ways: list_in_tenant compares it raw, while the UUID operations
 * resolve it first through in_tenant. A user with no tenant text is therefore missed by the first
 * and found under the default tenant by the second.
 */
#include "storage/memory_user_store.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/unicode.h"
#include "storage/internal/keyed_writes.h"
#include "storage/record_tenant.h"

namespace halvern {

namespace {

// Text that resolves to no tenant gives nullopt, which equals no Uuid, so such a user is in no
// tenant.
bool in_tenant(const User& user, const Uuid& tenant) {
  return resolve_record_tenant(user.tenant_id) == tenant;
}

// A user waiting to be placed on a page: its sort key and where it lives.
struct PageCandidate {
  std::string lowered_name;
  // Points into the map, so it must not outlive the read callback that collected it.
  const User* user;
};

bool page_order(const PageCandidate& a, const PageCandidate& b) {
  if (a.lowered_name != b.lowered_name) return a.lowered_name < b.lowered_name;
  // Ids are unique, so this tie-break gives equal names a fixed order and pages do not overlap
  // while the users stay unchanged.
  return a.user->id < b.user->id;
}

}  // namespace

AuthzResult<std::optional<User>> MemoryUserStore::get(std::string_view id) const {
  return users_.get(id);
}

AuthzResult<std::vector<User>> MemoryUserStore::list() const { return users_.copy_all(); }

AuthzResult<User> MemoryUserStore::create(User user) {
  return storage::internal::create_record(users_, std::move(user), "User");
}

AuthzResult<User> MemoryUserStore::update(User user) {
  return storage::internal::update_record(users_, std::move(user), "User");
}

AuthzResult<bool> MemoryUserStore::remove(std::string_view id) { return users_.erase(id); }

AuthzResult<std::vector<User>> MemoryUserStore::list_in_tenant(std::string_view tenant) const {
  return users_.copy_if([tenant](const User& user) { return user.tenant_id == tenant; });
}

AuthzResult<UserPage> MemoryUserStore::page_in_tenant_uuid(const Uuid& tenant, std::uint32_t limit,
                                                           std::uint32_t offset) const {
  return users_.read([&](const auto& users) {
    std::vector<PageCandidate> candidates;
    for (const auto& [id, user] : users) {
      if (in_tenant(user, tenant)) candidates.push_back({unicode::to_lower(user.name), &user});
    }
    std::sort(candidates.begin(), candidates.end(), page_order);

    UserPage page;
    page.total = candidates.size();
    const std::size_t page_size = std::min(limit, kMaxUserPageSize);
    // With 400 users, limit 500 and offset 150, page_size is 200 and users 150 to 349 are copied.
    // An offset past the end leaves the page empty with total still 400.
    for (std::size_t i = offset; i < candidates.size() && page.users.size() < page_size; ++i) {
      page.users.push_back(ScopedUser{*candidates[i].user, std::nullopt});
    }
    return page;
  });
}

AuthzResult<std::optional<ScopedUser>> MemoryUserStore::get_in_tenant_uuid(std::string_view id,
                                                                           const Uuid& tenant) const {
  std::optional<User> found = users_.get(id);
  if (!found || !in_tenant(*found, tenant)) return std::nullopt;
  return ScopedUser{std::move(*found), std::nullopt};
}

}  // namespace halvern
