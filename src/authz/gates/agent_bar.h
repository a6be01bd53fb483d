// The gate that honours the bar a quarantine or a revocation puts on an
// agent (the service's barred_agents record, anomaly/barred_agents.h; the
// effects write it, effects/effect_agent.h).
//
// A principal meets its bar under principal_bar_key (principal_text.h): the
// settled principal as the policies read it, a registered agent's own id
// when it resolves to one, UUIDs in canonical form. So every spelling the
// policies read as one principal meets one bar, an agent's id and its
// lookup name alike; and no tenant is part of the key, so naming another
// tenant escapes nothing.
#pragma once

#include <optional>

#include "anomaly/barred_agents.h"
#include "authz/gates/gate_refusal.h"
#include "authz/request_facts.h"

namespace halvern {

// The refusal of a principal that `record` bars, or none.
[[nodiscard]] std::optional<GateRefusal> barred_principal_refusal(const BarredAgents& record,
                                                                  const PrincipalReading& principal);

// The gate: refuses a barred principal with agent_quarantined or
// agent_trust_revoked (gate_refusal.h). `record` is the service's
// barred_agents; `principal` is the settled reading, which names the key.
// While no agent is barred it costs one atomic load, here inline; otherwise
// one key and one lookup. Never fails.
[[nodiscard]] inline std::optional<GateRefusal> agent_bar_gate(const BarredAgents& record,
                                                               const PrincipalReading& principal) {
  if (record.empty()) return std::nullopt;
  return barred_principal_refusal(record, principal);
}

}  // namespace halvern
