/*
 * Remembers user-store answers, found or not, with an expiry fixed at insertion and compared with
 * the clock at each get. Both read the clock before taking the mutex, so the lock covers only the
 * map work.
 */
#include "authz/context/user_cache.h"

#include <utility>

namespace halvern {

namespace {

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

}  // namespace

std::size_t UserCache::KeyHash::operator()(const KeyView& key) const noexcept {
  return static_cast<std::size_t>(combine_hashes(text_hash(key.tenant), text_hash(key.user_id)));
}

UserCache::UserCache(std::shared_ptr<const Clock> clock) : clock_(std::move(clock)) {}

std::optional<CachedUser> UserCache::get(std::string_view tenant, std::string_view user_id) const {
  const std::int64_t now = clock_->monotonic_nanos();
  std::lock_guard lock(mutex_);
  const Entry* entry = entries_.find(KeyView{tenant, user_id});
  // Stale from the exact expiry on: a user inserted at 100 s is answered until just before 130 s.
  if (entry == nullptr || now >= entry->expires_at_nanos) return std::nullopt;
  // A hit may hold no user, which differs from the nullopt of a miss.
  return CachedUser{entry->user};
}

void UserCache::insert(std::string tenant, std::string user_id, std::optional<User> user) {
  const std::int64_t lifetime = user ? kFoundLifetimeSeconds : kNotFoundLifetimeSeconds;
  const std::int64_t expires_at = clock_->monotonic_nanos() + lifetime * kNanosPerSecond;
  std::lock_guard lock(mutex_);
  entries_.insert_or_assign(Key{std::move(tenant), std::move(user_id)}, Entry{expires_at, std::move(user)});
}

std::size_t UserCache::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace halvern
