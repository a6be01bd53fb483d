// Tests: tests/authz/effects_agent_test.cc.
#include "authz/effects/effect_agent.h"

#include "authz/internal/principal_text.h"
#include "authz/internal/tenant_id.h"

namespace halvern {

std::optional<EffectAgent> EffectPrincipal::agent() const {
  if (!agent_id || !tenant_id) return std::nullopt;
  return EffectAgent{*tenant_id, *agent_id};
}

EffectPrincipal resolve_effect_principal(const EffectParts& parts, const EffectRequest& on) {
  const PrincipalReading& settled = on.facts.principal;
  // Borrowed from the settled reading, so it is valid only while the request's facts live; null
  // means no registered agent.
  const Agent* agent = settled.agent.get();
  EffectPrincipal principal;
  principal.bar_key = principal_bar_key(settled);
  principal.agent_id = settled.agent_uuid;
  // Without a registered agent the default, Evictable, stands.
  if (agent != nullptr) principal.retention = Retention::Kept;
  // server_tenant_of takes the id by value of the optional, so it must be present here. The agent
  // pointer may still be null, when the principal carries a UUID of its own but no registered
  // agent was found.
  if (principal.agent_id) {
    principal.tenant_id =
        server_tenant_of(parts.run_handles, on.request, on.facts.run_handle_id, *principal.agent_id, agent);
  }
  return principal;
}

std::optional<EffectAgent> resolve_agent_for_principal(const EffectParts& parts, const EffectRequest& on) {
  return resolve_effect_principal(parts, on).agent();
}

bool bar_principal(const EffectParts& parts, const EffectPrincipal& principal, BarKind kind,
                   const std::string& policy_id, std::optional<AnomalyKey> anomaly_mark) {
  if (parts.barred_agents.bar(principal.bar_key,
                              AgentBar{.kind = kind, .policy_id = policy_id, .anomaly_mark = anomaly_mark})) {
    return true;
  }
  // Every kind other than Revoked is counted as "quarantine", so a new BarKind would need its own
  // label here.
  const std::string_view kind_name = kind == BarKind::Revoked ? "revoke" : "quarantine";
  parts.metrics.increment(kAgentBarRefusedCounter, {{"kind", std::string(kind_name)}}, 1, kAuthzMetricsTarget);
  return false;
}

std::string principal_agent_text(const EffectRequest& on) {
  return on.facts.principal.quoted_agent_id.value_or(on.request.principal);
}

}  // namespace halvern
