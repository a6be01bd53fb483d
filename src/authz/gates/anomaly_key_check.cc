// Tests: tests/authz/authorize_agent_gates_test.cc.
#include "authz/gates/anomaly_key_check.h"

#include "authz/gates/run_handle_gate.h"
#include "authz/internal/agent_identity.h"
#include "authz/internal/tenant_id.h"
#include "authz/service.h"

namespace halvern {

namespace {

// The tenant of the presented run handle when this agent holds it live.
std::optional<Uuid> run_handle_tenant(const AuthzService& service, const AuthorizationRequest& request,
                                      const Uuid& agent_id) {
  if (!service.run_handles) return std::nullopt;
  const std::optional<Uuid> handle_id = presented_run_handle_id(request.context);
  if (!handle_id) return std::nullopt;
  const RunHandleStatus status = service.run_handles->get_run_handle(*handle_id);
  const RunHandle* handle = status.handle();
  if (handle == nullptr || handle->agent_id != agent_id) return std::nullopt;
  return handle->tenant_uuid ? handle->tenant_uuid : parse_tenant_id(handle->tenant_id);
}

}  // namespace

std::optional<Uuid> server_tenant_of(const AuthzService& service, const AuthorizationRequest& request,
                                     const Uuid& agent_id, const Agent* agent) {
  if (request.request_tenant) return parse_tenant_id(*request.request_tenant);
  if (auto tenant = run_handle_tenant(service, request, agent_id)) return tenant;
  if (agent == nullptr || !agent->tenant_id) return std::nullopt;
  return parse_tenant_id(*agent->tenant_id);
}

std::expected<std::optional<AnomalyKey>, GateRefusal> anomaly_key_check(const AuthzService& service,
                                                                         const AuthorizationRequest& request,
                                                                         const PrincipalAgent& principal_agent) {
  if (!service.anomaly_cache || principal_agent.kind != PrincipalAgentKind::Trusted) return std::nullopt;
  const Agent& agent = *principal_agent.agent;
  const std::optional<Uuid> agent_id = agent_uuid(agent.id);
  if (!agent_id) return std::unexpected(governance_state_unavailable());
  const std::optional<Uuid> tenant = server_tenant_of(service, request, *agent_id, &agent);
  if (!tenant) return std::unexpected(governance_state_unavailable());
  return AnomalyKey{*tenant, *agent_id};
}

}  // namespace halvern
