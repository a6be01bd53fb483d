// UserCache: recent answers of the user store for (tenant text, user id),
// so a burst of requests by one user principal does not query the store
// each time. It keeps a found user for 30 seconds and the store's "no such
// user" for 5 seconds, on the monotonic clock. Failed lookups are not kept.
//
// Bounded: at most 4,096 keys. A new key beyond that evicts the key that was
// first inserted longest ago; neither a lookup nor a refresh moves a key
// forward, and expired entries count until they are evicted or refreshed.
//
// Thread-safety: one mutex, held only for the in-memory work of one call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "authz/internal/bounded_fifo_map.h"
#include "models/user.h"
#include "platform/clock.h"
#include "platform/text_map.h"

namespace halvern {

// A cached answer: the user, or none when the store knew no such user.
struct CachedUser {
  std::optional<User> user;

  friend bool operator==(const CachedUser&, const CachedUser&) = default;
};

class UserCache {
 public:
  static constexpr std::int64_t kFoundLifetimeSeconds = 30;
  static constexpr std::int64_t kNotFoundLifetimeSeconds = 5;
  static constexpr std::size_t kCapacity = 4'096;

  // `clock` (non-null) gives the monotonic instants.
  explicit UserCache(std::shared_ptr<const Clock> clock);
  UserCache(const UserCache&) = delete;
  UserCache& operator=(const UserCache&) = delete;

  // The cached answer while it is fresh (now earlier than its expiry);
  // none (a miss) otherwise. Keys match when both texts are byte-equal.
  [[nodiscard]] std::optional<CachedUser> get(std::string_view tenant, std::string_view user_id) const;

  // Keeps the store's answer: `user`, or none for "not found".
  void insert(std::string tenant, std::string user_id, std::optional<User> user);

  [[nodiscard]] std::size_t size() const;

 private:
  struct Key {
    std::string tenant;
    std::string user_id;
  };
  // A lookup searches with views of its two texts, so it builds no key.
  struct KeyView {
    std::string_view tenant;
    std::string_view user_id;
  };
  // Keyed per cache (platform/text_map.h): tenants and user ids come from callers.
  struct KeyHash {
    using keyed_hash_tag = void;
    using is_transparent = void;
    std::size_t operator()(const Key& key) const noexcept { return (*this)(KeyView{key.tenant, key.user_id}); }
    std::size_t operator()(const KeyView& key) const noexcept;
    TextHash text_hash;
  };
  struct KeyEqual {
    using is_transparent = void;
    bool operator()(const auto& a, const auto& b) const noexcept {
      return a.tenant == b.tenant && a.user_id == b.user_id;
    }
  };
  struct Entry {
    std::int64_t expires_at_nanos;  // monotonic
    std::optional<User> user;
  };

  const std::shared_ptr<const Clock> clock_;
  mutable std::mutex mutex_;
  authz::internal::BoundedFifoMap<Key, Entry, KeyHash, KeyEqual> entries_{kCapacity};
};

}  // namespace halvern
