// The anomaly-key check: with an anomaly cache, a resolved agent must have a
// tenant under which its anomaly state can be looked up.
#pragma once

#include <expected>
#include <optional>

#include "anomaly/anomaly_cache.h"
#include "anomaly/anomaly_entry.h"
#include "attenuation/run_handle_store.h"
#include "authz/gates/agent_gate.h"
#include "authz/gates/gate_refusal.h"
#include "models/authorization.h"

namespace halvern {

// None (nothing to look up) without an anomaly cache (null) or without a
// trusted resolved agent. Otherwise the key (tenant id, agent id): the agent's id
// must hold a UUID (in any spelling, agent_uuid); the tenant is
// server_tenant_of's (tenant_id.h), with the presented handle. A tenant that cannot be established this way refuses
// with agent_governance_state_unavailable.
[[nodiscard]] std::expected<std::optional<AnomalyKey>, GateRefusal> anomaly_key_check(
    const AnomalyCache* anomaly_cache, const RunHandleStore* run_handles, const AuthorizationRequest& request,
    const std::optional<Uuid>& presented_handle, const PrincipalAgent& principal_agent);

}  // namespace halvern
