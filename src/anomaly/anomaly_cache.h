// AnomalyCache: per-agent anomaly state, shared by the service, with the
// quarantine mark that keeps an agent barred after a quarantine policy fired.
//
// Entries are immutable and shared: a lookup hands out the entry itself
// (std::shared_ptr<const AnomalyEntry>), and every write puts a new entry in
// its key's place, so a holder of the old one keeps what it read.
//
// Bounded: the cache holds at most `capacity` keys (default 100,000, about
// 40 MB with short reasons and no feature lists). Entries are never evicted,
// because dropping a quarantine mark would let a quarantined agent back in;
// instead a write for a new key meets a full cache with a refusal (the mark
// answers false, which the quarantine effect reports as a failed durable
// mark). Keys can come straight from request principals, so without the
// bound a caller could grow the cache at will.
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
#include <memory>
#include <string>

#include "anomaly/anomaly_entry.h"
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
  //  - an entry that is already quarantined: true, nothing written;
  //  - an entry that is not: replaced by a copy with the given reason and
  //    policy id, written_at = now and quarantined = true (score, features,
  //    threshold, last_anomaly_at, model version and state code kept);
  //  - no entry: a new one with the given reason and policy id, score 0,
  //    last_anomaly_at = written_at = now, quarantined; false instead when
  //    the cache is full.
  // The check and the write are one step under the key's shard lock, so a
  // concurrent put cannot be lost between them.
  bool mark_quarantined(const Uuid& tenant_id, const Uuid& agent_id, std::string reason,
                        std::string policy_id);

  // Records an agent's anomaly state under entry.key(), for the component
  // that scores agents. A quarantine is never lifted this way: when the
  // present entry is quarantined, the new one keeps quarantined, reason,
  // policy_id and written_at from it. False (nothing written) when the key
  // is new and the cache is full.
  bool put(AnomalyEntry entry);

  // Keys held.
  [[nodiscard]] std::size_t size() const { return keys_.load(); }
  [[nodiscard]] std::size_t capacity() const { return capacity_; }

 private:
  using Slot = std::shared_ptr<const AnomalyEntry>;

  // Takes a place for a new key; false when the cache is full.
  bool reserve_key();

  const std::shared_ptr<const Clock> clock_;
  const std::size_t capacity_;
  std::atomic<std::size_t> keys_{0};
  std::atomic<bool> ready_{false};
  ShardedMap<AnomalyKey, Slot, AnomalyKeyHash> entries_;
};

}  // namespace halvern
