// IdIndex: a map from a key text to the ids created under it, in creation
// order, under its own fair read-write lock. Used by the expiring record store
// for its subject and target indexes. Thread-safe.
#pragma once

#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fair_shared_mutex.h"
#include "storage/internal/record_map.h"

namespace halvern::storage::internal {

class IdIndex {
 public:
  // Appends the id to the key's list, creating the list when the key is new.
  void append(std::string_view key, std::string id) {
    std::unique_lock lock(mutex_);
    auto found = lists_.find(key);
    if (found == lists_.end()) found = lists_.emplace(std::string(key), std::vector<std::string>{}).first;
    found->second.push_back(std::move(id));
  }

  // A copy of the key's list (empty when the key is unknown).
  [[nodiscard]] std::vector<std::string> ids(std::string_view key) const {
    std::shared_lock lock(mutex_);
    auto found = lists_.find(key);
    return found == lists_.end() ? std::vector<std::string>{} : found->second;
  }

  // Runs visit(ids) with the key's list (empty when unknown) while holding
  // the shared lock, so the caller can take a further lock inside.
  template <typename Visit>
  auto visit_ids(std::string_view key, Visit visit) const {
    static const std::vector<std::string> kNone;
    std::shared_lock lock(mutex_);
    auto found = lists_.find(key);
    return visit(found == lists_.end() ? kNone : found->second);
  }

  // Takes the given ids out of every list, keeping the order of the rest.
  // Keys stay, also when their list becomes empty.
  void remove_ids(const TextSet<>& gone) {
    std::unique_lock lock(mutex_);
    for (auto& [key, list] : lists_) {
      std::erase_if(list, [&gone](const std::string& id) { return gone.contains(id); });
    }
  }

 private:
  mutable FairSharedMutex mutex_;
  TextMap<std::vector<std::string>> lists_;
};

}  // namespace halvern::storage::internal
