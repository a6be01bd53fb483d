// Tests: tests/authz/effect_agent_test.cc.
#include "authz/effects/effect_agent.h"

#include "authz/internal/agent_resolution.h"
#include "authz/internal/principal_text.h"
#include "authz/internal/tenant_id.h"

namespace halvern {

std::optional<EffectAgent> EffectPrincipal::agent() const {
  if (!agent_id || !tenant_id) return std::nullopt;
  return EffectAgent{*tenant_id, *agent_id};
}

AuthzResult<std::shared_ptr<const Agent>> registered_principal_agent(const AgentStore& agents,
                                                                     std::string_view principal,
                                                                     const std::optional<std::string>& request_tenant) {
  const std::optional<std::string_view> agent_id = principal_agent_reading(principal);
  if (!agent_id) return std::shared_ptr<const Agent>();
  const std::optional<Uuid> tenant = request_tenant ? parse_tenant_id(*request_tenant) : std::nullopt;
  return load_shared_agent_record(agents, *agent_id, tenant);
}

std::optional<EffectPrincipal> resolve_effect_principal(const EffectParts& parts, const EffectRequest& on) {
  const AuthorizationRequest& request = on.request;
  const auto registered = registered_principal_agent(parts.agents, request.principal, request.request_tenant);
  if (!registered) return std::nullopt;
  const Agent* agent = registered->get();

  EffectPrincipal principal;
  principal.bar_key = principal_bar_key(request.principal, agent);
  if (agent != nullptr) {
    principal.agent_id = agent_uuid(agent->id);
    principal.retention = Retention::Kept;
  } else if (const auto agent_id = principal_agent_reading(request.principal)) {
    principal.agent_id = agent_uuid(*agent_id);
  }
  if (principal.agent_id) {
    principal.tenant_id =
        server_tenant_of(parts.run_handles, request, on.facts.run_handle_id, *principal.agent_id, agent);
  }
  return principal;
}

std::optional<EffectAgent> resolve_agent_for_principal(const EffectParts& parts, const EffectRequest& on) {
  const std::optional<EffectPrincipal> principal = resolve_effect_principal(parts, on);
  return principal ? principal->agent() : std::nullopt;
}

bool bar_principal(BarredAgents& record, const EffectPrincipal& principal, BarKind kind, const std::string& policy_id,
                   std::optional<AnomalyKey> anomaly_mark) {
  return record.bar(principal.bar_key, AgentBar{.kind = kind, .policy_id = policy_id,
                                                .retention = principal.retention, .anomaly_mark = anomaly_mark});
}

std::string principal_agent_text(std::string_view principal) {
  return strip_agent_uid(principal).value_or(std::string(principal));
}

}  // namespace halvern
