// User: one user of the system, kept by the user store; ScopedUser: a user
// returned by a tenant-scoped lookup. Plain value types with deep copies.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/json_value.h"
#include "platform/time.h"

namespace halvern {

struct User {
  std::string id{};                        // store key, compared byte for byte
  std::string name{};                      // sort key of the paged tenant listing
  std::optional<std::string> email{};
  std::optional<std::string> department{};
  std::vector<std::string> roles{};
  std::optional<std::string> tenant_id{};  // compared as text or resolved to a tenant UUID
  json::Value metadata{};
  std::uint64_t opaque_value = 0;          // carried bit for bit
  UtcTime created_at{};
  UtcTime updated_at{};
  bool active = true;

  friend bool operator==(const User&, const User&) = default;
};

// The result of the tenant-UUID lookups. `companion` is reserved for other
// implementations; the in-memory store always leaves it absent.
struct ScopedUser {
  User user{};
  std::optional<json::Value> companion{};

  friend bool operator==(const ScopedUser&, const ScopedUser&) = default;
};

}  // namespace halvern
