#include "authz/gates/governance_gate.h"

#include "authz/gates/request_guards.h"
#include "authz/service.h"

namespace halvern {

std::optional<GateRefusal> governance_gate(const AuthzService& service, std::string_view principal) {
  if (!is_agent_principal(principal)) return std::nullopt;
  const bool anomaly_state_unknown = service.anomaly_cache && !service.anomaly_cache->ready();
  const bool run_state_unknown = service.run_handles && !service.run_handles->ready();
  if (anomaly_state_unknown || run_state_unknown) return governance_state_unavailable();
  return std::nullopt;
}

}  // namespace halvern
