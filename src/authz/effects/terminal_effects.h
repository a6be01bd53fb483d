// The terminal effects: terminate, quarantine, sever_subtree and revoke end
// the run, and the response carries the effect's decision (Terminate,
// Quarantine, SeverSubtree, Revoke) instead of Deny. Beyond ending the run:
//  - quarantine bars the agent (agent_bar.h) and, when the service has an
//    anomaly cache, marks it quarantined there (quarantine_effect.cc);
//  - sever_subtree invalidates the run-handle tree the request presents and
//    announces it (governance_subtree_severed);
//  - revoke bars the agent, announces the revocation
//    (agent_trust_revoke_requested), then severs every run-handle tree the
//    agent owns or delegated.
// A bar keeps the agent's later requests out until an operator lifts it
// (AuthzService::lift_agent_bar); an outcome claims the bar (lift_required,
// and its message) only when the bar was written. The agent is found from
// the server's facts alone (effect_agent.h). None changes an agent's stored
// trust state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "attenuation/run_handle_store.h"
#include "authz/effects/effect_parts.h"
#include "authz/effects/enforcement_outcome.h"

namespace halvern {

// Applies one terminal effect of `policy_id` to the request `on` (sever
// acts on the run handle it presents). Absent for the four effects that are
// not terminal (and for none). Never fails: run-handle problems become sever
// failure codes, an agent whose tenant is not known only suppresses the
// event, a bar that cannot be written turns the message into one that says
// so, and publishing is best effort.
[[nodiscard]] std::optional<TerminalEffectOutcome> apply_terminal_effect(const EffectParts& parts,
                                                                         const EffectRequest& on,
                                                                         std::string policy_id,
                                                                         EnforcementEffect effect);

// The quarantine branch of apply_terminal_effect.
[[nodiscard]] TerminalEffectOutcome apply_quarantine(const EffectParts& parts, const EffectRequest& on,
                                                     std::string policy_id);

// Severs every live subtree whose root handle is owned (agent_id) or was
// delegated (parent_agent_id) by `agent_id`: the live handles are collected
// in one walk, then severed in id order (invalidate_subtrees: as one
// invalidate_subtree each, walking the tree once). A sever that fails is
// skipped. Returns the number of severs that succeeded.
std::uint64_t sever_agent_subtrees(RunHandleStore& store, const Uuid& agent_id);

}  // namespace halvern
