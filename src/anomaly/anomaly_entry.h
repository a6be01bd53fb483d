// AnomalyEntry: what the anomaly cache knows of one agent in one tenant,
// under its AnomalyKey. Plain values; copies are deep.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lineage/execution_payloads.h"
#include "platform/sharded_map.h"
#include "platform/time.h"
#include "platform/uuid.h"

namespace halvern {

// One input of an anomaly score and how much it contributed; the record
// lineage events carry.
using lineage::ContributingFeature;

// How long a bounded record keeps what it holds of an agent. A registered
// agent's entry is kept; an entry of a principal no registry vouches for,
// whose key any caller could choose, may be evicted (oldest first) to make
// room, so that such principals can neither fill the record nor push out a
// registered agent's entry.
enum class Retention : std::uint8_t { Evictable = 0, Kept = 1 };

// An agent within its tenant.
struct AnomalyKey {
  Uuid tenant_id{};
  Uuid agent_id{};

  friend bool operator==(const AnomalyKey&, const AnomalyKey&) = default;
};

// Keyed per hasher, as UuidHash is: both ids may come from callers.
struct AnomalyKeyHash {
  using keyed_hash_tag = void;
  [[nodiscard]] std::size_t operator()(const AnomalyKey& key) const noexcept {
    return static_cast<std::size_t>(combine_hashes(uuid_hash(key.tenant_id), uuid_hash(key.agent_id)));
  }
  UuidHash uuid_hash;
};

struct AnomalyEntry {
  std::optional<std::string> reason{};     // about the latest write; a quarantine mark's reason
  std::optional<std::string> policy_id{};  // the policy whose mark wrote the entry
  std::optional<std::vector<ContributingFeature>> contributing_features{};
  Uuid tenant_id{};                        // the key's tenant
  Uuid agent_id{};                         // the key's agent
  double anomaly_score = 0.0;
  std::optional<double> threshold{};       // carried unchanged
  UtcTime last_anomaly_at{};
  UtcTime written_at{};                    // time of the latest quarantine mark
  bool quarantined = false;
  std::optional<Uuid> model_version{};
  std::optional<std::uint8_t> state_code{};  // 0..3; carried unchanged

  [[nodiscard]] AnomalyKey key() const { return AnomalyKey{tenant_id, agent_id}; }
  friend bool operator==(const AnomalyEntry&, const AnomalyEntry&) = default;
};

}  // namespace halvern
