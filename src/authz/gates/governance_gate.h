// The governance gate: the first trust gate. An agent request is answered
// only while the service's governance components can vouch for their state.
#pragma once

#include <optional>

#include "anomaly/anomaly_cache.h"
#include "attenuation/run_handle_store.h"
#include "authz/gates/gate_refusal.h"

namespace halvern {

// For a principal that counts as an agent (`counts_as_agent`,
// PrincipalReading::counts_as_agent): refused
// (agent_governance_state_unavailable) when there is an anomaly cache that is
// not ready, else when there is a run-handle store that is not ready. Every
// other request passes, as does every request of a service without either
// component (both null). Each readiness flag is read once.
[[nodiscard]] std::optional<GateRefusal> governance_gate(const AnomalyCache* anomaly_cache,
                                                         const RunHandleStore* run_handles,
                                                         bool counts_as_agent);

}  // namespace halvern
