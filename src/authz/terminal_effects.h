// The terminal effects: terminate, quarantine, sever_subtree and revoke end
// the run, and the response carries the effect's action text instead of
// "Deny". Beyond ending the run:
//  - quarantine marks the agent quarantined in the anomaly cache, when the
//    service has one (quarantine_effect.cc);
//  - sever_subtree invalidates the run-handle tree the request presents and
//    announces it (governance_subtree_severed);
//  - revoke announces the revocation (agent_trust_revoke_requested), then
//    severs every run-handle tree the agent owns or delegated.
// None changes an agent's stored trust state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "attenuation/run_handle_store.h"
#include "authz/enforcement_outcome.h"
#include "models/authorization.h"
#include "platform/json_value.h"

namespace halvern {

class AuthzService;

// Applies one terminal effect of `policy_id`. `context` is the evaluation
// context (for agent resolution and the root execution id); the request's
// own context names the run handle. Absent for the four effects that are
// not terminal (and for none). Never fails: run-handle problems become
// sever failure codes, an agent that does not resolve only suppresses the
// event (and revoke's sweep), and publishing is best effort.
[[nodiscard]] std::optional<TerminalEffectOutcome> apply_terminal_effect(const AuthzService& service,
                                                                         std::string policy_id,
                                                                         EnforcementEffect effect,
                                                                         const json::Value& context,
                                                                         const AuthorizationRequest& request,
                                                                         std::string_view execution_id);

// The quarantine branch of apply_terminal_effect.
[[nodiscard]] TerminalEffectOutcome apply_quarantine(const AuthzService& service, std::string policy_id,
                                                     const json::Value& context,
                                                     const AuthorizationRequest& request);

// Severs every live subtree whose root handle is owned (agent_id) or was
// delegated (parent_agent_id) by `agent_id`: the live handles are collected
// in one walk, then each is severed with invalidate_subtree. A sever that
// fails is skipped. Returns the number of severs that succeeded.
std::uint64_t sever_agent_subtrees(RunHandleStore& store, const Uuid& agent_id);

}  // namespace halvern
