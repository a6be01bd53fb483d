/*
 * Holds JSON values by key and hands out copies, so a value already returned is unaffected by a
 * later put.
 */
#include "storage/memory_json_value_store.h"

#include <mutex>
#include <utility>

namespace halvern {

AuthzResult<std::optional<json::Value>> MemoryJsonValueStore::get(std::string_view key) const {
  std::shared_lock lock(mutex_);
  auto found = values_.find(key);
  if (found == values_.end()) return std::optional<json::Value>{};
  return std::optional<json::Value>{found->second};
}

AuthzResult<void> MemoryJsonValueStore::put(std::string_view key, json::Value value) {
  std::unique_lock lock(mutex_);
  // Looking up first lets a replacement keep the stored key; a std::string is built only for a new
  // one.
  auto found = values_.find(key);
  if (found != values_.end()) {
    found->second = std::move(value);
  } else {
    values_.emplace(std::string(key), std::move(value));
  }
  return {};
}

}  // namespace halvern
