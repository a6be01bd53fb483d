// BarredAgents: the agents a quarantine or a revocation has barred, kept so
// that every later request of such an agent is refused until an operator
// lifts the bar. The quarantine and revoke effects write it; the pipeline
// reads it once per request, and not at all while it is empty.
//
// Keys are texts the caller derives from the principal (the pipeline's
// canonical key of an agent: authz/internal/principal_text.h), so that every spelling
// of one agent meets the same bar. No tenant is part of a key: a caller could
// otherwise escape its bar by naming another tenant.
//
// Bounded: at most `capacity` bars (default kDefaultCapacity). A bar stays
// until lift() removes it: no other principal's bar ever makes room, so a
// flood of invented principals cannot free a barred one. A new bar that
// meets a full record is refused (bar() answers false, which the effects
// report, and count, as a bar that failed). Filling the default record takes
// two million distinct principals, each denied by a quarantine or revoke
// effect; an embedder that expects more sizes the record through the
// service builder (AuthzServiceBuilder::barred_agents) and clears bars with
// AuthzService::lift_agent_bar.
//
// Every record is ready: it lives in memory, and what it holds is all there
// is to know.
//
// Thread-safety: one fair read-write lock (platform/fair_shared_mutex.h);
// empty() is one atomic load and takes no lock. Share the record by
// std::shared_ptr.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "anomaly/anomaly_entry.h"
#include "platform/clock.h"
#include "platform/fair_shared_mutex.h"
#include "platform/text_map.h"
#include "platform/time.h"

namespace halvern {

// What barred the agent. A revocation outranks a quarantine.
enum class BarKind : std::uint8_t { Quarantined = 0, Revoked = 1 };

struct AgentBar {
  BarKind kind = BarKind::Quarantined;
  std::string policy_id{};  // the policy whose effect barred the agent
  UtcTime barred_at{};      // set by the record when the bar is written
  // Where a quarantine also marked the agent in the anomaly cache, so that
  // lifting the bar lifts that mark too.
  std::optional<AnomalyKey> anomaly_mark{};

  friend bool operator==(const AgentBar&, const AgentBar&) = default;
};

class BarredAgents {
 public:
  // About 260 bytes a bar (its key, policy id and the map's node): a full
  // record holds about 520 MB.
  static constexpr std::size_t kDefaultCapacity = 2'000'000;

  // `clock` (non-null) stamps barred_at.
  explicit BarredAgents(std::shared_ptr<const Clock> clock, std::size_t capacity = kDefaultCapacity);
  BarredAgents(const BarredAgents&) = delete;
  BarredAgents& operator=(const BarredAgents&) = delete;

  // Bars `key`; true when the key is barred afterwards.
  //  - no bar yet: `bar` is written with barred_at = now; refused (false)
  //    when the record is full;
  //  - a quarantine met by a revocation: the revocation replaces it;
  //  - otherwise the first bar stands (a quarantine never replaces a
  //    revocation, nor a bar one of its own kind).
  bool bar(std::string key, AgentBar bar);

  // The bar of `key`, or none.
  [[nodiscard]] std::optional<AgentBar> find(std::string_view key) const;

  // An operator's lift: removes the bar of `key` and returns it; none when
  // the key was not barred.
  std::optional<AgentBar> lift(std::string_view key);

  // Whether no agent is barred; one atomic load.
  [[nodiscard]] bool empty() const { return count_.load(std::memory_order_acquire) == 0; }
  [[nodiscard]] std::size_t size() const { return count_.load(); }
  [[nodiscard]] std::size_t capacity() const { return capacity_; }

 private:
  const std::shared_ptr<const Clock> clock_;
  const std::size_t capacity_;
  std::atomic<std::size_t> count_{0};  // bars_.size(), readable without the lock
  mutable FairSharedMutex mutex_;
  TextMap<AgentBar> bars_;
};

}  // namespace halvern
