// The delegation-chain gate: the agents that spawned the presented run, up
// the spawn tree, must each still be trusted.
#pragma once

#include <cstddef>
#include <optional>

#include "anomaly/anomaly_cache.h"
#include "anomaly/barred_agents.h"
#include "attenuation/run_handle_store.h"
#include "authz/gates/gate_refusal.h"
#include "platform/uuid.h"
#include "storage/agent_store.h"

namespace halvern {

// The most run handles looked up per request.
inline constexpr std::size_t kMaxDelegationHops = 64;

// What the gate takes of the service.
struct DelegationChainParts {
  const RunHandleStore* run_handles;  // null: every request passes
  const AgentStore& agents;
  const BarredAgents& barred_agents;
  const AnomalyCache* anomaly_cache;  // may be null
  bool allow_unregistered_agents;
};

// Only with a run-handle store and a presented run handle (the request's
// facts' run_handle_id). Walks up from
// that handle (at most kMaxDelegationHops lookups; a parent seen before, an
// invalidated or unknown handle, or a root handle ends the walk, and a
// lookup the store cannot answer refuses), collecting each live handle's
// spawning agent once. Each such agent must be unbarred (no quarantine or
// revocation stands against it, agent_bar.h), known (unless unregistered
// agents are allowed), trusted, and, with an anomaly cache, not quarantined
// in its tenant; a cache that is not ready, or a handle whose tenant names no
// tenant, refuses too, as does a failing agent store. Every refusal is
// delegation_chain_not_trusted.
[[nodiscard]] std::optional<GateRefusal> delegation_chain_gate(const DelegationChainParts& parts,
                                                               const std::optional<Uuid>& presented_handle);

}  // namespace halvern
