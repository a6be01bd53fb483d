// The in-memory run-end registry. Each table keeps the earliest end per key.
// record writes both tables even when the first cannot take its end, then
// reports the failure: the caller must learn that a time was not stored
// (success while dropping an end would let a finished run look unfinished).
#include "storage/memory_run_end_store.h"

#include <algorithm>
#include <new>

namespace halvern {

namespace {

std::optional<UtcTime> earlier_of(std::optional<UtcTime> a, std::optional<UtcTime> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

}  // namespace

AuthzResult<void> MemoryRunEndStore::EndTable::record_earliest(std::string_view key, UtcTime ended_at) {
  if (key.empty()) return {};
  std::lock_guard lock(mutex_);
  auto found = ends_.find(key);
  if (found != ends_.end()) {
    found->second = std::min(found->second, ended_at);
    return {};
  }
  try {
    ends_.emplace(std::string(key), ended_at);
  } catch (const std::bad_alloc&) {
    return std::unexpected(AuthzError(AuthzErrorKind::Server, "run-end record not stored: out of memory"));
  }
  return {};
}

std::optional<UtcTime> MemoryRunEndStore::EndTable::earliest_of(std::span<const std::string> keys) const {
  std::lock_guard lock(mutex_);
  std::optional<UtcTime> earliest;
  for (const std::string& key : keys) {
    auto found = ends_.find(std::string_view(key));
    if (found != ends_.end()) earliest = earlier_of(earliest, found->second);
  }
  return earliest;
}

bool MemoryRunEndStore::EndTable::contains(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return ends_.contains(key);
}

AuthzResult<void> MemoryRunEndStore::record(const RunEndRecord& end) {
  AuthzResult<void> by_key = ends_by_key_.record_earliest(end.run_key, end.ended_at);
  AuthzResult<void> by_secondary_key =
      end.secondary_key ? ends_by_secondary_key_.record_earliest(*end.secondary_key, end.ended_at)
                        : AuthzResult<void>{};
  return by_key ? by_secondary_key : by_key;
}

AuthzResult<std::optional<UtcTime>> MemoryRunEndStore::earliest_end(const RunEndQuery& query) const {
  // Run keys first, then secondary keys, one table lock at a time, in the
  // same order as record (function arguments would leave the order open).
  const std::optional<UtcTime> by_key = ends_by_key_.earliest_of(query.run_keys);
  const std::optional<UtcTime> by_secondary_key = ends_by_secondary_key_.earliest_of(query.secondary_keys);
  return earlier_of(by_key, by_secondary_key);
}

bool MemoryRunEndStore::is_ended(std::string_view run_key) const { return ends_by_key_.contains(run_key); }

}  // namespace halvern
