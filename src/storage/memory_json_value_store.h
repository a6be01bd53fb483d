// MemoryJsonValueStore: JsonValueStore over one hash map under one fair
// read-write lock. Never fails (allocation failure raises std::bad_alloc and
// changes nothing). Thread-safe; share it through a
// std::shared_ptr<JsonValueStore>.
#pragma once

#include <shared_mutex>

#include "platform/fair_shared_mutex.h"
#include "storage/internal/record_map.h"
#include "storage/json_value_store.h"

namespace halvern {

class MemoryJsonValueStore final : public JsonValueStore {
 public:
  MemoryJsonValueStore() = default;
  MemoryJsonValueStore(const MemoryJsonValueStore&) = delete;
  MemoryJsonValueStore& operator=(const MemoryJsonValueStore&) = delete;

  [[nodiscard]] AuthzResult<std::optional<json::Value>> get(std::string_view key) const override;
  [[nodiscard]] AuthzResult<void> put(std::string_view key, json::Value value) override;

 private:
  mutable FairSharedMutex mutex_;
  TextMap<json::Value> values_;
};

}  // namespace halvern
