#include "authz/gates/governance_gate.h"

namespace halvern {

std::optional<GateRefusal> governance_gate(const AnomalyCache* anomaly_cache, const RunHandleStore* run_handles,
                                           bool counts_as_agent) {
  if (!counts_as_agent) return std::nullopt;
  const bool anomaly_state_unknown = anomaly_cache != nullptr && !anomaly_cache->ready();
  const bool run_state_unknown = run_handles != nullptr && !run_handles->ready();
  if (anomaly_state_unknown || run_state_unknown) return governance_state_unavailable();
  return std::nullopt;
}

}  // namespace halvern
