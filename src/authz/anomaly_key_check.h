// The anomaly-key check: with an anomaly cache, a resolved agent must have a
// tenant under which its anomaly state can be looked up.
#pragma once

#include <expected>
#include <optional>

#include "anomaly/anomaly_entry.h"
#include "authz/agent_gate.h"
#include "authz/gate_refusal.h"
#include "models/authorization.h"

namespace halvern {

class AuthzService;

// None (nothing to look up) without an anomaly cache or without a trusted
// resolved agent. Otherwise the key (tenant id, agent id): the agent's id
// must be a UUID; the tenant is the request tenant's, else that of the
// presented live run handle held by this agent (its tenant_uuid, else its
// tenant text), else the agent's own tenant_id. A tenant that cannot be
// established this way refuses with agent_governance_state_unavailable.
[[nodiscard]] std::expected<std::optional<AnomalyKey>, GateRefusal> anomaly_key_check(
    const AuthzService& service, const AuthorizationRequest& request, const PrincipalAgent& principal_agent);

}  // namespace halvern
