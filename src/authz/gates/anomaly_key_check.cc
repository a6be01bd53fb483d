// Tests: tests/authz/gates_agent_gates_authorize_test.cc.
#include "authz/gates/anomaly_key_check.h"

#include "authz/internal/principal_text.h"
#include "authz/internal/tenant_id.h"

namespace halvern {

std::expected<std::optional<AnomalyKey>, GateRefusal> anomaly_key_check(
    const AnomalyCache* anomaly_cache, const RunHandleStore* run_handles, const AuthorizationRequest& request,
    const std::optional<Uuid>& presented_handle, const PrincipalAgent& principal_agent) {
  if (anomaly_cache == nullptr || principal_agent.kind != PrincipalAgentKind::Trusted) return std::nullopt;
  const Agent& agent = *principal_agent.agent;
  const std::optional<Uuid> agent_id = agent_uuid(agent.id);
  if (!agent_id) return std::unexpected(governance_state_unavailable());
  const std::optional<Uuid> tenant = server_tenant_of(run_handles, request, presented_handle, *agent_id, &agent);
  if (!tenant) return std::unexpected(governance_state_unavailable());
  return AnomalyKey{*tenant, *agent_id};
}

}  // namespace halvern
