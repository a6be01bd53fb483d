// Which agent, in which tenant, stands behind a request's principal: what
// the enforcement effects need to bar the agent, address the anomaly cache,
// fill their lineage events and find the run handles the agent owns.
//
// Only the server's facts decide it: the agent store, the request's
// server-set tenant and the run-handle store. A caller's context never
// does, so a caller can neither steer an effect to another tenant nor, by
// leaving its tenant out, keep an effect from acting.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "anomaly/anomaly_entry.h"
#include "anomaly/barred_agents.h"
#include "authz/effects/effect_parts.h"
#include "models/agent.h"
#include "models/authorization.h"
#include "models/authz_error.h"
#include "platform/uuid.h"
#include "storage/agent_store.h"

namespace halvern {

// An agent within its tenant.
struct EffectAgent {
  Uuid tenant_id{};
  Uuid agent_id{};

  friend bool operator==(const EffectAgent&, const EffectAgent&) = default;
};

// The principal as the effects that act on an agent know it.
struct EffectPrincipal {
  std::string bar_key{};                        // its key in the barred-agents record
  std::optional<Uuid> agent_id{};               // the registered agent's UUID, else the principal's own
  std::optional<Uuid> tenant_id{};              // server_tenant_of (anomaly_key_check.h)
  Retention retention = Retention::Evictable;   // Kept for a registered agent (the anomaly mark)

  // Both ids, when both are known.
  [[nodiscard]] std::optional<EffectAgent> agent() const;

  friend bool operator==(const EffectPrincipal&, const EffectPrincipal&) = default;
};

// The request's principal as the pipeline settled it (its facts'
// principal, principal_text.h): its registered agent gives the bar key, the
// agent id and Kept; otherwise the settled reading gives the bar key
// (principal_bar_key) and its agent_uuid the agent id. The tenant is looked
// for only with an agent id (server_tenant_of, with the handle the request
// presents). Never asks the agent store: the agent gate did, once.
// Thread-safe.
[[nodiscard]] EffectPrincipal resolve_effect_principal(const EffectParts& parts, const EffectRequest& on);

// resolve_effect_principal's agent(): none unless the agent id and a tenant
// are both known.
[[nodiscard]] std::optional<EffectAgent> resolve_agent_for_principal(const EffectParts& parts,
                                                                     const EffectRequest& on);

// Bars the principal for `policy_id` in the service's barred_agents record
// (which the agent-bar gate honours); true when it is barred afterwards
// (BarredAgents::bar). A bar the full record refuses is counted
// (kAgentBarRefusedCounter). `anomaly_mark`: where a quarantine also marks
// the anomaly cache, for the lift.
bool bar_principal(const EffectParts& parts, const EffectPrincipal& principal, BarKind kind,
                   const std::string& policy_id, std::optional<AnomalyKey> anomaly_mark = std::nullopt);

// The agent id lineage events of the effects carry: the id inside
// Agent::"<id>" (the reading's quoted_agent_id), else the whole principal.
[[nodiscard]] std::string principal_agent_text(const EffectRequest& on);

}  // namespace halvern
