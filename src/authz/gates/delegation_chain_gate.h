// The delegation-chain gate: the agents that spawned the presented run, up
// the spawn tree, must each still be trusted.
#pragma once

#include <cstddef>
#include <optional>

#include "authz/gates/gate_refusal.h"
#include "models/authorization.h"

namespace halvern {

class AuthzService;

// The most run handles looked up per request.
inline constexpr std::size_t kMaxDelegationHops = 64;

// Only with a run-handle store and a presented run handle. Walks up from
// that handle (at most kMaxDelegationHops lookups; a parent seen before, an
// invalidated or unknown handle, or a root handle ends the walk, and a
// lookup the store cannot answer refuses), collecting each live handle's
// spawning agent once. Each such agent must be unbarred (no quarantine or
// revocation stands against it, agent_bar.h), known (unless unregistered
// agents are allowed), trusted, and, with an anomaly cache, not quarantined
// in its tenant; a cache that is not ready, or a handle whose tenant names no
// tenant, refuses too, as does a failing agent store. Every refusal is
// delegation_chain_not_trusted.
[[nodiscard]] std::optional<GateRefusal> delegation_chain_gate(const AuthzService& service,
                                                               const AuthorizationRequest& request);

}  // namespace halvern
