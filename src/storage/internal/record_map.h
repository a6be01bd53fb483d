// RecordMap: the in-memory form every keyed store shares. One hash map from a
// record's `id` text to the store's own copy of the record, under one
// FairSharedMutex: readers share it, writers hold it alone, and waiting
// acquisitions are served in arrival order (a waiting writer holds back
// readers that come after it).
//
// Contract:
// - Records cross the boundary by value: reads return copies, writes copy the
//   given record. Copies are made before the exclusive lock is taken and
//   committed with a non-throwing move, so a failed allocation (std::bad_alloc,
//   the one exception that can leave here) changes nothing.
// - Every operation holds the lock from its first access to the map to its
//   last, so a presence check and the change it guards are one step.
// - Callbacks run under the lock: they must not call back into the map or
//   into another store.
// - Ids are compared byte for byte; the empty text is an id like any other.
//
// A map of RecordHolding::Shared records keeps each record immutable behind
// a std::shared_ptr<const Record>, which get_shared hands out: a reader that
// keeps a large record a while holds the stored one instead of a copy. A
// write replaces the stored pointer, never the record behind it, so a record
// once handed out never changes. Such a map has no modify().
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/fair_shared_mutex.h"
#include "platform/text_map.h"

namespace halvern::storage::internal {

enum class RecordHolding : bool { Copies, Shared };

template <typename Record, RecordHolding holding = RecordHolding::Copies>
class RecordMap {
  static constexpr bool kShared = holding == RecordHolding::Shared;

 public:
  // What the map holds per id.
  using Held = std::conditional_t<kShared, std::shared_ptr<const Record>, Record>;
  using Map = TextMap<Held>;

  [[nodiscard]] std::optional<Record> get(std::string_view id) const {
    std::shared_lock lock(mutex_);
    auto found = map_.find(id);
    if (found == map_.end()) return std::nullopt;
    return record_of(found->second);
  }

  // The stored record itself; null when the id is absent.
  [[nodiscard]] std::shared_ptr<const Record> get_shared(std::string_view id) const
    requires kShared
  {
    std::shared_lock lock(mutex_);
    auto found = map_.find(id);
    return found == map_.end() ? nullptr : found->second;
  }

  // Copies of every record for which keep(record) holds, in map order.
  template <typename Keep>
  [[nodiscard]] std::vector<Record> copy_if(Keep keep) const {
    std::shared_lock lock(mutex_);
    std::vector<Record> copies;
    for (const auto& [id, held] : map_) {
      if (const Record& record = record_of(held); keep(record)) copies.push_back(record);
    }
    return copies;
  }

  [[nodiscard]] std::vector<Record> copy_all() const {
    return copy_if([](const Record&) { return true; });
  }

  // A copy of the first record in map order for which match(record) holds.
  template <typename Match>
  [[nodiscard]] std::optional<Record> find_first(Match match) const {
    std::shared_lock lock(mutex_);
    for (const auto& [id, held] : map_) {
      if (const Record& record = record_of(held); match(record)) return record;
    }
    return std::nullopt;
  }

  // Stores a copy when the id is new; false (and no change) when it is taken.
  [[nodiscard]] bool insert_new(const Record& record) {
    Held copy = held_copy(record);
    std::string key = record.id;
    std::unique_lock lock(mutex_);
    if (map_.contains(std::string_view(key))) return false;
    map_.emplace(std::move(key), std::move(copy));
    return true;
  }

  // Replaces the stored record whole; false (and no change) when the id is absent.
  [[nodiscard]] bool replace_existing(const Record& record) {
    Held copy = held_copy(record);
    std::unique_lock lock(mutex_);
    auto found = map_.find(std::string_view(record.id));
    if (found == map_.end()) return false;
    found->second = std::move(copy);
    return true;
  }

  // Stores a copy under its id, replacing any record already there.
  void upsert(const Record& record) {
    Held copy = held_copy(record);
    std::string key = record.id;
    std::unique_lock lock(mutex_);
    auto found = map_.find(std::string_view(key));
    if (found != map_.end()) {
      found->second = std::move(copy);
      return;
    }
    map_.emplace(std::move(key), std::move(copy));
  }

  // Removes the record with that id; whether there was one.
  bool erase(std::string_view id) {
    std::unique_lock lock(mutex_);
    auto found = map_.find(id);
    if (found == map_.end()) return false;
    map_.erase(found);
    return true;
  }

  // Runs change(record) on the stored record in place under the exclusive
  // lock. Returns change's result (it must return a value), or nullopt when
  // the id is absent. change must leave the record whole if it throws.
  template <typename Change>
  auto modify(std::string_view id, Change change) -> std::optional<std::invoke_result_t<Change, Record&>>
    requires(!kShared)
  {
    std::unique_lock lock(mutex_);
    auto found = map_.find(id);
    if (found == map_.end()) return std::nullopt;
    return change(found->second);
  }

  // Whole-map access for scans that need more than one record at a time.
  template <typename Read>
  auto read(Read read_map) const {
    std::shared_lock lock(mutex_);
    return read_map(static_cast<const Map&>(map_));
  }

  template <typename Write>
  auto write(Write write_map) {
    std::unique_lock lock(mutex_);
    return write_map(map_);
  }

 private:
  static const Record& record_of(const Held& held) {
    if constexpr (kShared) {
      return *held;
    } else {
      return held;
    }
  }
  static Held held_copy(const Record& record) {
    if constexpr (kShared) {
      return std::make_shared<const Record>(record);
    } else {
      return record;
    }
  }

  mutable FairSharedMutex mutex_;
  Map map_;
};

}  // namespace halvern::storage::internal
