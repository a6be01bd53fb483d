// Writes go through ShardedMap::edit, which hands the key's slot to a
// callback under the shard's write lock, creating an empty slot for a new
// key. Every entry is built before it is put in its slot (a shared_ptr
// assignment, which cannot throw), so a failed allocation leaves the slot as
// it was; an empty slot left for a new key that is refused is erased again.
// Counting keys with an atomic reservation keeps the total exact although
// shards fill independently.
//
// Eviction runs before the writer's shard lock is taken: the victim may sit
// in any shard, and a shard lock is not re-entrant. The eviction line has a
// lock of its own, never held together with a shard lock.
//
// Tests: tests/anomaly/anomaly_cache_test.cc.
#include "anomaly/anomaly_cache.h"

#include <exception>
#include <utility>

namespace halvern {

AnomalyCache::AnomalyCache(std::shared_ptr<const Clock> clock, std::size_t capacity)
    : clock_(std::move(clock)), capacity_(capacity) {}

std::shared_ptr<const AnomalyEntry> AnomalyCache::lookup(const AnomalyKey& key) const {
  Slot entry;
  entries_.read(key, [&](const Held& held) { entry = held.entry; });
  return entry;
}

bool AnomalyCache::reserve_key() {
  // Compare-and-swap, so the count never passes the capacity, not even for
  // a moment.
  std::size_t keys = keys_.load();
  do {
    if (keys >= capacity_) return false;
  } while (!keys_.compare_exchange_weak(keys, keys + 1));
  return true;
}

bool AnomalyCache::make_room() {
  while (!reserve_key()) {
    std::optional<std::pair<AnomalyKey, std::uint64_t>> oldest;
    {
      std::lock_guard lock(line_mutex_);
      oldest = line_.take_front();
    }
    if (!oldest) return false;
    // Evicted only when the entry is still the evictable one that entered
    // the line under this number (not since kept, or gone).
    bool evicted = false;
    entries_.edit(oldest->first, [&](Held& held) {
      if (!held.entry) return EntryFate::Erase;
      if (held.retention != Retention::Evictable || held.line_number != oldest->second) return EntryFate::Keep;
      evicted = true;
      return EntryFate::Erase;
    });
    if (evicted) keys_.fetch_sub(1);
  }
  return true;
}

template <typename Make>
bool AnomalyCache::write(const AnomalyKey& key, Retention retention, Make&& make) {
  bool reserved = false;
  if (!entries_.contains(key)) {
    if (!make_room()) return false;
    reserved = true;
  }
  bool written = false;
  std::optional<std::uint64_t> entered;  // the line number of a new evictable key
  std::exception_ptr failure;
  entries_.edit(key, [&](Held& held) {
    const bool fresh = !held.entry;
    if (fresh) {
      // The key may have come or gone since the look above.
      if (!reserved && !reserve_key()) return EntryFate::Erase;
      reserved = false;
    }
    Slot next;
    try {
      next = make(held.entry);
    } catch (...) {
      failure = std::current_exception();
      if (!fresh) return EntryFate::Keep;
      keys_.fetch_sub(1);
      return EntryFate::Erase;
    }
    held.entry = std::move(next);
    if (retention == Retention::Kept) {
      held.retention = Retention::Kept;
    } else if (fresh) {
      held.retention = Retention::Evictable;
      held.line_number = ++last_line_number_;
      entered = held.line_number;
    }
    written = true;
    return EntryFate::Keep;
  });
  if (reserved) keys_.fetch_sub(1);  // the key came in meanwhile
  if (failure) std::rethrow_exception(failure);
  if (entered) {
    std::lock_guard lock(line_mutex_);
    line_.enter(key, *entered);
  }
  return written;
}

bool AnomalyCache::mark_quarantined(const Uuid& tenant_id, const Uuid& agent_id, std::string reason,
                                    std::string policy_id, Retention retention) {
  if (!ready()) return false;
  const UtcTime now = clock_->now();
  return write(AnomalyKey{tenant_id, agent_id}, retention, [&](const Slot& current) -> Slot {
    if (current && current->quarantined) return current;  // marked already: nothing written
    if (!current) {
      return std::make_shared<const AnomalyEntry>(AnomalyEntry{
          .reason = std::move(reason),
          .policy_id = std::move(policy_id),
          .tenant_id = tenant_id,
          .agent_id = agent_id,
          .last_anomaly_at = now,
          .written_at = now,
          .quarantined = true,
      });
    }
    AnomalyEntry next = *current;
    next.reason = std::move(reason);
    next.policy_id = std::move(policy_id);
    next.written_at = now;
    next.quarantined = true;
    return std::make_shared<const AnomalyEntry>(std::move(next));
  });
}

bool AnomalyCache::put(AnomalyEntry entry, Retention retention) {
  const AnomalyKey key = entry.key();
  return write(key, retention, [&](const Slot& current) -> Slot {
    auto incoming = std::make_shared<AnomalyEntry>(std::move(entry));
    if (current && current->quarantined) {
      incoming->quarantined = true;
      incoming->reason = current->reason;
      incoming->policy_id = current->policy_id;
      incoming->written_at = current->written_at;
    }
    return incoming;
  });
}

bool AnomalyCache::lift_quarantine(const AnomalyKey& key) {
  bool lifted = false;
  (void)entries_.update(key, [&](Held& held) {
    if (!held.entry || !held.entry->quarantined) return;
    AnomalyEntry next = *held.entry;
    next.quarantined = false;
    held.entry = std::make_shared<const AnomalyEntry>(std::move(next));
    lifted = true;
  });
  return lifted;
}

}  // namespace halvern
