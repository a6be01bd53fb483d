// A concurrent hash map split into shards, each behind its own fair read-write
// lock (waiting acquisitions are served in arrival order). Every operation
// locks exactly one shard and releases it before returning, so no operation
// ever holds two locks; whole-map walks lock one shard at a time and therefore
// see each shard at a different moment.
//
// Values are copied out (or handed to a callback under the lock); no reference
// into the map survives a call. Callbacks must not call back into the same map
// (the shard lock is not re-entrant).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <unordered_map>
#include <utility>

#include "platform/fair_shared_mutex.h"
#include "platform/keyed_hash.h"
#include "platform/uuid.h"

namespace halvern {

// Hashes a UUID under a key of its own, drawn when it is default-constructed
// (platform/keyed_hash.h): ids are often chosen by callers, and a fixed mix
// would let them pick ids that share a bucket.
class UuidHash {
 public:
  using keyed_hash_tag = void;
  UuidHash() noexcept : key_(HashKey::fresh()) {}
  [[nodiscard]] std::size_t operator()(const Uuid& id) const noexcept {
    return static_cast<std::size_t>(sip_hash<1, 3>(key_, id.bytes.data(), id.bytes.size()));
  }

 private:
  HashKey key_;
};

// What an edit callback decides for the entry it was given.
enum class EntryFate : std::uint8_t { Keep, Erase };

template <typename Key, typename Value, typename Hash = std::hash<Key>, std::size_t kShards = 16>
class ShardedMap {
  static_assert(kShards > 0 && (kShards & (kShards - 1)) == 0, "shard count must be a power of two");

 public:
  [[nodiscard]] bool contains(const Key& key) const {
    const Shard& shard = shard_for(key);
    std::shared_lock lock(shard.mutex);
    return shard.entries.contains(key);
  }

  // A copy of the value, made under the shard's read lock.
  [[nodiscard]] std::optional<Value> get(const Key& key) const {
    const Shard& shard = shard_for(key);
    std::shared_lock lock(shard.mutex);
    const auto it = shard.entries.find(key);
    if (it == shard.entries.end()) return std::nullopt;
    return it->second;
  }

  // Calls reader(const Value&) under the read lock when the key is present;
  // returns whether it was.
  template <typename Read>
  bool read(const Key& key, Read&& reader) const {
    const Shard& shard = shard_for(key);
    std::shared_lock lock(shard.mutex);
    const auto it = shard.entries.find(key);
    if (it == shard.entries.end()) return false;
    std::forward<Read>(reader)(it->second);
    return true;
  }

  // Inserts unless the key is present (the present value wins); returns
  // whether it inserted.
  bool insert_if_absent(const Key& key, Value value) {
    Shard& shard = shard_for(key);
    std::unique_lock lock(shard.mutex);
    return shard.entries.try_emplace(key, std::move(value)).second;
  }

  void insert_or_assign(const Key& key, Value value) {
    Shard& shard = shard_for(key);
    std::unique_lock lock(shard.mutex);
    shard.entries.insert_or_assign(key, std::move(value));
  }

  // Removes the entry and hands its value to the caller.
  std::optional<Value> take(const Key& key) {
    Shard& shard = shard_for(key);
    std::unique_lock lock(shard.mutex);
    auto node = shard.entries.extract(key);
    if (node.empty()) return std::nullopt;
    return std::move(node.mapped());
  }

  // Calls change(Value&) under the write lock when the key is present; returns
  // whether it was.
  template <typename Edit>
  bool update(const Key& key, Edit&& change) {
    Shard& shard = shard_for(key);
    std::unique_lock lock(shard.mutex);
    const auto it = shard.entries.find(key);
    if (it == shard.entries.end()) return false;
    std::forward<Edit>(change)(it->second);
    return true;
  }

  // Calls change(Value&) under the write lock on the entry, default-constructed
  // when absent; the entry is erased when change answers EntryFate::Erase.
  template <typename Edit>
  void edit(const Key& key, Edit&& change) {
    Shard& shard = shard_for(key);
    std::unique_lock lock(shard.mutex);
    auto [it, inserted] = shard.entries.try_emplace(key);
    if (std::forward<Edit>(change)(it->second) == EntryFate::Erase) shard.entries.erase(it);
  }

  // Calls visit(const Key&, const Value&) for every entry, one shard read
  // lock at a time.
  template <typename Visit>
  void for_each(Visit&& visit) const {
    for (const Shard& shard : shards_) {
      std::shared_lock lock(shard.mutex);
      for (const auto& [key, value] : shard.entries) visit(key, value);
    }
  }

  [[nodiscard]] std::size_t size() const {
    std::size_t total = 0;
    for (const Shard& shard : shards_) {
      std::shared_lock lock(shard.mutex);
      total += shard.entries.size();
    }
    return total;
  }

 private:
  struct Shard {
    mutable FairSharedMutex mutex;
    std::unordered_map<Key, Value, Hash> entries;
  };

  // The high bits choose the shard; the map's buckets use the low bits (of
  // the shard's own hasher, keyed apart from this one where Hash is keyed).
  [[nodiscard]] std::size_t shard_index(const Key& key) const {
    const std::uint64_t h = shard_hash_(key);
    return static_cast<std::size_t>((h * 0x9E3779B97F4A7C15ull) >> 32) & (kShards - 1);
  }
  [[nodiscard]] Shard& shard_for(const Key& key) { return shards_[shard_index(key)]; }
  [[nodiscard]] const Shard& shard_for(const Key& key) const { return shards_[shard_index(key)]; }

  Hash shard_hash_;
  std::array<Shard, kShards> shards_;
};

// A set over the same sharding.
template <typename Key, typename Hash = std::hash<Key>, std::size_t kShards = 16>
class ShardedSet {
 public:
  [[nodiscard]] bool contains(const Key& key) const { return map_.contains(key); }
  bool insert(const Key& key) { return map_.insert_if_absent(key, Present{}); }
  bool erase(const Key& key) { return map_.take(key).has_value(); }
  [[nodiscard]] std::size_t size() const { return map_.size(); }

 private:
  struct Present {};
  ShardedMap<Key, Present, Hash, kShards> map_;
};

}  // namespace halvern
