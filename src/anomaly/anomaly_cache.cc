// Writes go through ShardedMap::edit, which hands the key's slot to a
// callback under the shard's write lock, creating an empty slot for a new
// key. Every entry is built before it is put in its slot (a shared_ptr
// assignment, which cannot throw), so a failed allocation leaves the slot as
// it was; an empty slot left for a new key that is refused is erased again.
// Counting keys with an atomic reservation keeps the total exact although
// shards fill independently.
//
// Tests: tests/anomaly/anomaly_cache_test.cc.
#include "anomaly/anomaly_cache.h"

#include <utility>

namespace halvern {

AnomalyCache::AnomalyCache(std::shared_ptr<const Clock> clock, std::size_t capacity)
    : clock_(std::move(clock)), capacity_(capacity) {}

std::shared_ptr<const AnomalyEntry> AnomalyCache::lookup(const AnomalyKey& key) const {
  return entries_.get(key).value_or(nullptr);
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

bool AnomalyCache::mark_quarantined(const Uuid& tenant_id, const Uuid& agent_id, std::string reason,
                                    std::string policy_id) {
  if (!ready()) return false;
  const AnomalyKey key{tenant_id, agent_id};
  if (const Slot present = lookup(key); present && present->quarantined) return true;

  const UtcTime now = clock_->now();
  // The entry for a key seen for the first time, built outside the lock.
  auto fresh = std::make_shared<const AnomalyEntry>(AnomalyEntry{
      .reason = reason,
      .policy_id = policy_id,
      .tenant_id = tenant_id,
      .agent_id = agent_id,
      .last_anomaly_at = now,
      .written_at = now,
      .quarantined = true,
  });
  bool marked = false;
  entries_.edit(key, [&](Slot& slot) {
    if (!slot) {
      if (!reserve_key()) return EntryFate::Erase;
      slot = std::move(fresh);
    } else if (!slot->quarantined) {
      AnomalyEntry next = *slot;
      next.reason = std::move(reason);
      next.policy_id = std::move(policy_id);
      next.written_at = now;
      next.quarantined = true;
      slot = std::make_shared<const AnomalyEntry>(std::move(next));
    }
    marked = true;
    return EntryFate::Keep;
  });
  return marked;
}

bool AnomalyCache::put(AnomalyEntry entry) {
  const AnomalyKey key = entry.key();
  auto incoming = std::make_shared<AnomalyEntry>(std::move(entry));
  bool written = false;
  entries_.edit(key, [&](Slot& slot) {
    if (!slot) {
      if (!reserve_key()) return EntryFate::Erase;
    } else if (slot->quarantined) {
      incoming->quarantined = true;
      incoming->reason = slot->reason;
      incoming->policy_id = slot->policy_id;
      incoming->written_at = slot->written_at;
    }
    slot = std::move(incoming);
    written = true;
    return EntryFate::Keep;
  });
  return written;
}

}  // namespace halvern
