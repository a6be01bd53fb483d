// The attenuate effect: a policy that decided Deny with the attenuate effect
// narrows the tools of the sub-agent run that made the request (the run
// handle the request presents, RequestFacts::run_handle_id), and the
// handles spawned below it are cut to fit.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "attenuation/run_handle_store.h"
#include "authz/effects/effect_parts.h"
#include "authz/effects/enforcement_outcome.h"
#include "policy/policy_evaluator.h"

namespace halvern {

// One AttenuationOutcome per policy that decided Deny with the attenuate
// effect, in policy id order (byte order, stable), each narrowing the scope
// the previous one left. A candidate narrows only when its attenuation is
// usable, there is a run-handle store, the request presents a live handle,
// the principal is Agent::"<uuid>" and owns that handle, and
// the narrowing removes authority; otherwise its outcome says why not. A
// narrowing is announced as a governance_scope_attenuated event (source
// "ve-dera.authz.attenuate") when the principal's agent resolves and the
// event's limits hold; the narrowing stands either way. Never fails.
[[nodiscard]] std::vector<AttenuationOutcome> apply_attenuate(const EffectParts& parts, const EffectRequest& on,
                                                              std::span<const PolicyResult> results);

// The store step of the attenuate effect.
struct AttenuateRunHandleResult {
  enum class Kind : std::uint8_t {
    Narrowed = 0,            // the handle now holds `scope`
    Disappeared = 1,         // no longer live
    NotOwner = 2,            // another agent owns it
    NotSubset = 3,           // the narrowed scope is not within the current one
    NoAuthorityRemoved = 4,  // the narrowed scope takes nothing away
  };
  Kind kind = Kind::Disappeared;
  std::uint64_t descendants_affected = 0;  // Narrowed only
  GrantedScope scope{};                    // Narrowed only: the handle's new scope
};

// Narrows the live handle `handle_id`, owned by `agent_id`, to `narrowed`
// when that lies within its current scope and removes authority (fewer
// distinct tools, resources or intents, or a smaller max_depth or time
// budget); then cuts its live descendants to fit (renarrow_descendants) and
// counts those it changed. The check and the change are separate steps: a
// concurrent change between them is not detected.
[[nodiscard]] AttenuateRunHandleResult attenuate_run_handle(RunHandleStore& store, const Uuid& handle_id,
                                                            const Uuid& agent_id, const GrantedScope& narrowed);

}  // namespace halvern
