// Tests: tests/authz/authorize_agent_bar_test.cc.
#include "authz/gates/agent_bar.h"

#include <utility>

#include "authz/internal/agent_identity.h"
#include "authz/service.h"

namespace halvern {

std::optional<GateRefusal> barred_principal_refusal(const BarredAgents& record, const AuthorizationRequest& request,
                                                    const PrincipalAgent& principal_agent) {
  const std::optional<AgentBar> bar = record.find(principal_bar_key(request.principal, principal_agent.agent.get()));
  if (!bar) return std::nullopt;
  return agent_barred(bar->kind);
}

bool bar_principal(const AuthzService& service, const EffectPrincipal& principal, BarKind kind,
                   const std::string& policy_id, std::optional<AnomalyKey> anomaly_mark) {
  return service.barred_agents->bar(
      principal.bar_key,
      AgentBar{.kind = kind, .policy_id = policy_id, .retention = principal.retention, .anomaly_mark = anomaly_mark});
}

bool AuthzService::lift_agent_bar(std::string_view principal) const {
  const auto registered = registered_principal_agent(*this, principal, std::nullopt);
  if (!registered) return false;
  const std::optional<AgentBar> lifted = barred_agents->lift(principal_bar_key(principal, registered->get()));
  if (!lifted) return false;
  if (lifted->anomaly_mark && anomaly_cache) (void)anomaly_cache->lift_quarantine(*lifted->anomaly_mark);
  return true;
}

}  // namespace halvern
