// One map under one lock: a bar is written on a Deny's effect and read once
// per request, so the lock is never contended for long, and one lock keeps
// the count and the map in step.
//
// Tests: tests/anomaly/barred_agents_test.cc.
#include "anomaly/barred_agents.h"

#include <mutex>
#include <shared_mutex>
#include <utility>

namespace halvern {

BarredAgents::BarredAgents(std::shared_ptr<const Clock> clock, std::size_t capacity)
    : clock_(std::move(clock)), capacity_(capacity) {}

bool BarredAgents::bar(std::string key, AgentBar bar) {
  bar.barred_at = clock_->now();
  std::unique_lock lock(mutex_);
  if (const auto it = bars_.find(key); it != bars_.end()) {
    AgentBar& standing = it->second;
    if (standing.kind == BarKind::Quarantined && bar.kind == BarKind::Revoked) {
      if (!bar.anomaly_mark) bar.anomaly_mark = standing.anomaly_mark;  // lifting must still find it
      standing = std::move(bar);
    }
    return true;
  }
  if (bars_.size() >= capacity_) return false;
  bars_.emplace(std::move(key), std::move(bar));
  count_.store(bars_.size(), std::memory_order_release);
  return true;
}

std::optional<AgentBar> BarredAgents::find(std::string_view key) const {
  if (empty()) return std::nullopt;
  std::shared_lock lock(mutex_);
  const auto it = bars_.find(key);
  if (it == bars_.end()) return std::nullopt;
  return it->second;
}

std::optional<AgentBar> BarredAgents::lift(std::string_view key) {
  std::unique_lock lock(mutex_);
  const auto it = bars_.find(key);
  if (it == bars_.end()) return std::nullopt;
  AgentBar lifted = std::move(it->second);
  bars_.erase(it);
  count_.store(bars_.size(), std::memory_order_release);
  return lifted;
}

}  // namespace halvern
