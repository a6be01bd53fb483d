// The scope_violation_observed event of the run-handle gate: a sub-agent's
// request left the scope its run handle grants.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "attenuation/run_handle.h"
#include "attenuation/scope.h"
#include "lineage/event.h"
#include "models/authorization.h"

namespace halvern {

// The execution id the event carries for a request without one.
inline constexpr std::string_view kUnknownExecutionId = "exec_unknown";

// What the request tried, as the event records it: the action's id
// (strip_action_uid) as the one tool; the resource as the one matcher when
// it is 1 to 128 bytes long, else "oversize_resource"; the intent's
// objective as the one intent when the request declares a non-empty one;
// depth and time budget 0.
[[nodiscard]] RequestedScope attempted_scope_of(const AuthorizationRequest& request);

// The event, built but not published (the gate publishes it itself):
// execution_id as given; agent_id and child_agent_id the handle's agent;
// parent_agent_id the agent that spawned the run; the attempted scope; a
// copy of the handle's scope; the violation's kinds; its reason cut to 512
// bytes on a character boundary and stripped of control characters
// (U+0000..U+001F, U+007F..U+009F), "scope_violation_observed" when nothing
// is left; tenant_id the given tenant text, else the handle's; details
// {"source": "ve-dera.spawn_handler"}. Throws InternalFault only when the
// OS random source fails.
[[nodiscard]] lineage::LineageEvent observe_spawn_scope_violation(const RunHandle& run_handle,
                                                                  RequestedScope attempted_scope,
                                                                  const ScopeViolation& violation,
                                                                  std::optional<std::string> tenant_text,
                                                                  std::string_view execution_id);

}  // namespace halvern
