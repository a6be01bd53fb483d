// AnomalyCache: per-agent anomaly state, shared by the service, with the
// quarantine mark that keeps an agent barred after a quarantine policy fired.
//
// Entries are immutable and shared: a lookup hands out the entry itself
// (std::shared_ptr<const AnomalyEntry>), and every write puts a new entry in
// its key's place, so a holder of the old one keeps what it read.
//
// Bounded: the cache holds at most `capacity` keys (default 100,000, about
// 40 MB with short reasons and no feature lists). Keys can come straight
// from request principals, so without the bound a caller could grow the
// cache at will. Each entry has a Retention: the scorer's entries and the
// quarantine marks of registered agents are kept, never evicted, because
// dropping such a mark would let a quarantined agent back in; the marks of
// unregistered principals are evictable. A write for a new key that meets a
// full cache evicts the oldest evictable entry; when every entry is kept,
// the write is refused (the mark answers false, which the quarantine effect
// reports as a failed durable mark).
//
// Readiness: a new cache is not ready. Whoever fills it says when it can
// vouch for its contents (set_ready); while a present cache is not ready,
// the pipeline denies every agent request, and the mark writes nothing.
//
// Thread-safety: a sharded concurrent map (platform/sharded_map.h). A lookup
// holds its key's shard read lock only while it copies the shared handle;
// a write holds the shard's write lock only for its own key. No operation
// holds two locks. Share the cache by std::shared_ptr.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "anomaly/anomaly_entry.h"
#include "anomaly/internal/eviction_line.h"
#include "platform/clock.h"
#include "platform/sharded_map.h"

namespace halvern {

class AnomalyCache {
 public:
  static constexpr std::size_t kDefaultCapacity = 100'000;

  // `clock` (non-null) stamps the mark's times.
  explicit AnomalyCache(std::shared_ptr<const Clock> clock, std::size_t capacity = kDefaultCapacity);
  AnomalyCache(const AnomalyCache&) = delete;
  AnomalyCache& operator=(const AnomalyCache&) = delete;

  [[nodiscard]] bool ready() const { return ready_.load(); }
  void set_ready(bool ready) { ready_.store(ready); }

  // The agent's entry, or null.
  [[nodiscard]] std::shared_ptr<const AnomalyEntry> lookup(const AnomalyKey& key) const;

  // Marks the agent quarantined; true when it is durably marked.
  //  - not ready: false, nothing written;
  //  - an entry that is already quarantined: true, nothing written (but a
  //    Kept mark makes an evictable entry kept);
  //  - an entry that is not: replaced by a copy with the given reason and
  //    policy id, written_at = now and quarantined = true (score, features,
  //    threshold, last_anomaly_at, model version and state code kept);
  //  - no entry: a new one with the given reason and policy id, score 0,
  //    last_anomaly_at = written_at = now, quarantined; when the cache is
  //    full, the oldest evictable entry makes room, and the mark is refused
  //    (false) when there is none.
  // An entry is never made evictable again once it is kept.
  bool mark_quarantined(const Uuid& tenant_id, const Uuid& agent_id, std::string reason, std::string policy_id,
                        Retention retention = Retention::Kept);

  // Records an agent's anomaly state under entry.key(), for the component
  // that scores agents. A quarantine is never lifted this way: when the
  // present entry is quarantined, the new one keeps quarantined, reason,
  // policy_id and written_at from it. A new key in a full cache is taken
  // as mark_quarantined takes it (false when nothing can be evicted).
  bool put(AnomalyEntry entry, Retention retention = Retention::Kept);

  // An operator's lift of the agent's quarantine: a quarantined entry is
  // replaced by a copy that is not quarantined (everything else kept, so
  // the scorer's state survives). False when the key holds no quarantined
  // entry; nothing changes then.
  bool lift_quarantine(const AnomalyKey& key);

  // Keys held.
  [[nodiscard]] std::size_t size() const { return keys_.load(); }
  [[nodiscard]] std::size_t capacity() const { return capacity_; }

 private:
  using Slot = std::shared_ptr<const AnomalyEntry>;
  // What the map holds per key: the entry, how long it is kept, and the
  // number it entered the eviction line under (when evictable).
  struct Held {
    Slot entry;
    Retention retention = Retention::Evictable;
    std::uint64_t line_number = 0;
  };

  // Writes `key` with the entry make(current) builds (current is null for a
  // new key), under the key's shard lock. A new key takes a place first,
  // evicting to make room; false when it cannot.
  template <typename Make>
  bool write(const AnomalyKey& key, Retention retention, Make&& make);
  // Takes a place for a new key, evicting the oldest evictable entries
  // while the cache is full; false when nothing is left to evict. Called
  // without a shard lock held.
  bool make_room();
  // Takes a place for a new key; false when the cache is full.
  bool reserve_key();

  const std::shared_ptr<const Clock> clock_;
  const std::size_t capacity_;
  std::atomic<std::size_t> keys_{0};
  std::atomic<bool> ready_{false};
  ShardedMap<AnomalyKey, Held, AnomalyKeyHash> entries_;
  // The evictable keys. Taken after a shard lock is released, never while
  // one is held; eviction takes a shard lock only after releasing this one.
  std::mutex line_mutex_;
  anomaly::internal::EvictionLine<AnomalyKey> line_;
  std::atomic<std::uint64_t> last_line_number_{0};
};

}  // namespace halvern
