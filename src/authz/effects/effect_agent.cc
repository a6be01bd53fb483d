// Tests: tests/authz/effect_agent_test.cc.
#include "authz/effects/effect_agent.h"

#include "authz/gates/anomaly_key_check.h"
#include "authz/internal/agent_identity.h"
#include "authz/internal/agent_resolution.h"
#include "authz/internal/entity_refs.h"
#include "authz/internal/tenant_id.h"
#include "authz/service.h"

namespace halvern {

std::optional<EffectAgent> EffectPrincipal::agent() const {
  if (!agent_id || !tenant_id) return std::nullopt;
  return EffectAgent{*tenant_id, *agent_id};
}

AuthzResult<std::shared_ptr<const Agent>> registered_principal_agent(const AuthzService& service,
                                                                     std::string_view principal,
                                                                     const std::optional<std::string>& request_tenant) {
  const std::optional<std::string_view> agent_id = principal_agent_reading(principal);
  if (!agent_id) return std::shared_ptr<const Agent>();
  const std::optional<Uuid> tenant = request_tenant ? parse_tenant_id(*request_tenant) : std::nullopt;
  return load_shared_agent_record(*service.storage.agent_store, *agent_id, tenant);
}

std::optional<EffectPrincipal> resolve_effect_principal(const AuthzService& service,
                                                        const AuthorizationRequest& request) {
  const auto registered = registered_principal_agent(service, request.principal, request.request_tenant);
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
  if (principal.agent_id) principal.tenant_id = server_tenant_of(service, request, *principal.agent_id, agent);
  return principal;
}

std::optional<EffectAgent> resolve_agent_for_principal(const AuthzService& service,
                                                       const AuthorizationRequest& request) {
  const std::optional<EffectPrincipal> principal = resolve_effect_principal(service, request);
  return principal ? principal->agent() : std::nullopt;
}

std::string principal_agent_text(std::string_view principal) {
  return strip_agent_uid(principal).value_or(std::string(principal));
}

}  // namespace halvern
