// The governance gate: the first trust gate. An agent request is answered
// only while the service's governance components can vouch for their state.
#pragma once

#include <optional>
#include <string_view>

#include "authz/gates/gate_refusal.h"

namespace halvern {

class AuthzService;

// For a principal that counts as an agent (is_agent_principal): refused
// (agent_governance_state_unavailable) when the service holds an anomaly
// cache that is not ready, else when it holds a run-handle store that is not
// ready. Every other request passes, as does every request of a service
// without either component. Each readiness flag is read once.
[[nodiscard]] std::optional<GateRefusal> governance_gate(const AuthzService& service, std::string_view principal);

}  // namespace halvern
