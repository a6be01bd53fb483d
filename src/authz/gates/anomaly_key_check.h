// The anomaly-key check: with an anomaly cache, a resolved agent must have a
// tenant under which its anomaly state can be looked up.
#pragma once

#include <expected>
#include <optional>

#include "anomaly/anomaly_entry.h"
#include "authz/gates/agent_gate.h"
#include "authz/gates/gate_refusal.h"
#include "models/authorization.h"

namespace halvern {

class AuthzService;

// The tenant the server's own facts give the agent `agent_id`, never the
// caller's context: the request's tenant (request_tenant, which no JSON
// request sets) when present, parsed (none when it names no tenant); else
// the tenant of the presented run handle when this agent holds it live
// (its tenant_uuid, else its tenant text); else the registered agent's own tenant_id (`agent` may be
// null). None when no fact names a tenant.
[[nodiscard]] std::optional<Uuid> server_tenant_of(const AuthzService& service, const AuthorizationRequest& request,
                                                   const Uuid& agent_id, const Agent* agent);

// None (nothing to look up) without an anomaly cache or without a trusted
// resolved agent. Otherwise the key (tenant id, agent id): the agent's id
// must hold a UUID (in any spelling, agent_uuid); the tenant is
// server_tenant_of's. A tenant that cannot be established this way refuses
// with agent_governance_state_unavailable.
[[nodiscard]] std::expected<std::optional<AnomalyKey>, GateRefusal> anomaly_key_check(
    const AuthzService& service, const AuthorizationRequest& request, const PrincipalAgent& principal_agent);

}  // namespace halvern
