// The agent gate: an agent principal must resolve to a registered agent of
// the request's tenant whose trust state is trusted.
//
// The gate works in two steps. look_up_principal_agent asks the agent store
// once per request, before the run-handle gate, so that the run-handle gate
// checks the same agent the agent gate judges (a sub-agent named by its
// lookup name is still the sub-agent). agent_gate then judges the lookup,
// after the run-handle gate, so that the gates refuse in their order.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "authz/gates/gate_refusal.h"
#include "authz/internal/principal_agent.h"
#include "authz/request_facts.h"
#include "models/agent.h"
#include "models/authorization.h"
#include "storage/agent_store.h"

namespace halvern {

// What the agent store says of the principal, before any judgement.
struct PrincipalLookup {
  enum class Kind : std::uint8_t {
    NotAnAgent,    // nothing to look up, or nothing to check (strict mode, another principal)
    Found,         // `agent` is the principal's agent, of the request's tenant when one is given
    Unregistered,  // no agent found; tolerated
    Unresolved,    // to be refused as agent_not_resolved
  };
  Kind kind = Kind::NotAnAgent;
  // The store's agent the principal names: set for Found, and for an
  // Unresolved principal whose agent belongs to a tenant other than the
  // request's. The agent the run-handle gate checks.
  std::shared_ptr<const Agent> agent{};
};

// Strict mode is `allow_unregistered_agents` false (AuthzService's setting).
// `principal` is the request's principal as read (read_principal), not yet
// settled.
//  - Agent::"<id>" (the QuotedAgent form): with a request tenant, the agent is
//    looked up in that tenant and must belong to it (tenant texts compared
//    as tenant ids; both modes); a request tenant that names no tenant, or,
//    without a request tenant, an id that is not a UUID, is refused in
//    strict mode and ignored otherwise. No agent found: refused in strict
//    mode, Unregistered otherwise.
//  - another principal that counts as an agent: refused in strict mode;
//    otherwise the agent id it names (agent_lookup_id: Agent::"<anything>",
//    Agent::<id>, a bare text) is looked up (in the request tenant when one
//    parses), an agent found by id must belong to that tenant as in the
//    strict form, and any other text is NotAnAgent.
//    Without this, an agent written without quotes would reach the policies
//    unchecked.
//  - the id is looked up with load_shared_agent_record
//    (agent_resolution.h): by id in any UUID spelling, else by lookup name.
//  - a resolved agent that is not trusted: agent_not_trusted.
// Every other refusal is agent_not_resolved, also when the agent store
// fails or a lookup name is ambiguous (fail closed). Never fails itself.
[[nodiscard]] PrincipalLookup look_up_principal_agent(const AgentStore& agents, bool allow_unregistered_agents,
                                                      const AuthorizationRequest& request,
                                                      const PrincipalReading& principal);

// The gate's judgement of `lookup`, with `principal` settled
// (settle_principal): the refusal, or what the principal is. An unregistered
// principal the policies do not read as an agent (a bare text of another
// type) is NotAnAgent. Unresolved and unregistered principals are noted in
// the agent warning throttle.
[[nodiscard]] std::expected<PrincipalAgent, GateRefusal> agent_gate(const AuthorizationRequest& request,
                                                                     const PrincipalReading& principal,
                                                                     PrincipalLookup lookup);

}  // namespace halvern
