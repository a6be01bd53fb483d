// One map under one lock: a bar is written on a Deny's effect and read once
// per request, so the lock is never contended for long, and one lock keeps
// the count, the map and the eviction line in step.
//
// Tests: tests/anomaly/barred_agents_test.cc.
#include "anomaly/barred_agents.h"

#include <mutex>
#include <shared_mutex>
#include <utility>

namespace halvern {

BarredAgents::BarredAgents(std::shared_ptr<const Clock> clock, std::size_t capacity)
    : clock_(std::move(clock)), capacity_(capacity) {}

bool BarredAgents::in_line(const std::string& key, std::uint64_t number) const {
  const auto it = bars_.find(key);
  return it != bars_.end() && it->second.bar.retention == Retention::Evictable && it->second.line_number == number;
}

bool BarredAgents::evict_oldest() {
  const std::optional<std::string> oldest =
      line_.take_oldest([this](const std::string& key, std::uint64_t number) { return in_line(key, number); });
  if (!oldest) return false;
  bars_.erase(*oldest);
  return true;
}

bool BarredAgents::bar(std::string key, AgentBar bar) {
  bar.barred_at = clock_->now();
  std::unique_lock lock(mutex_);
  if (const auto it = bars_.find(key); it != bars_.end()) {
    AgentBar& standing = it->second.bar;
    const bool kept = standing.retention == Retention::Kept || bar.retention == Retention::Kept;
    if (standing.kind == BarKind::Quarantined && bar.kind == BarKind::Revoked) {
      if (!bar.anomaly_mark) bar.anomaly_mark = standing.anomaly_mark;  // lifting must still find it
      standing = std::move(bar);
    }
    if (kept) standing.retention = Retention::Kept;  // its line entry, if any, is stale from now on
    return true;
  }

  if (bars_.size() >= capacity_ && !evict_oldest()) {
    count_.store(bars_.size(), std::memory_order_release);
    return false;
  }
  const bool evictable = bar.retention == Retention::Evictable;
  const std::uint64_t number = evictable ? ++last_line_number_ : 0;
  const auto placed = bars_.emplace(key, Held{std::move(bar), number}).first;
  if (evictable) {
    try {
      line_.enter(std::move(key), number);
    } catch (...) {
      bars_.erase(placed);  // leave the record as it was
      count_.store(bars_.size(), std::memory_order_release);
      throw;
    }
    line_.drop_stale_when_long(bars_.size(), [this](const std::string& k, std::uint64_t n) { return in_line(k, n); });
  }
  count_.store(bars_.size(), std::memory_order_release);
  return true;
}

std::optional<AgentBar> BarredAgents::find(std::string_view key) const {
  if (empty()) return std::nullopt;
  std::shared_lock lock(mutex_);
  const auto it = bars_.find(key);
  if (it == bars_.end()) return std::nullopt;
  return it->second.bar;
}

std::optional<AgentBar> BarredAgents::lift(std::string_view key) {
  std::unique_lock lock(mutex_);
  const auto it = bars_.find(key);
  if (it == bars_.end()) return std::nullopt;
  AgentBar lifted = std::move(it->second.bar);
  bars_.erase(it);
  count_.store(bars_.size(), std::memory_order_release);
  return lifted;
}

}  // namespace halvern
