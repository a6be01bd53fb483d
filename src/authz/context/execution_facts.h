// The execution facts of a request: what its session chain and goal tell the
// policies (allowed intent categories, the goal's action limit and count).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "authz/context/goal_cache.h"
#include "authz/request_facts.h"
#include "models/authorization.h"
#include "models/goal.h"
#include "models/session.h"
#include "platform/json_value.h"
#include "storage/goal_store.h"
#include "storage/session_store.h"

namespace halvern {

inline constexpr std::size_t kMaxSessionChain = 16;

// Where the execution facts are looked up.
struct ExecutionFactsParts {
  const SessionStore& sessions;
  const GoalStore& goals;
  GoalCache& goal_cache;
};

// The request's session, then its parent, and so on (metadata
// "parent_session_id", a non-empty JSON string): at most kMaxSessionChain
// sessions; an id already in the chain ends the walk (a cycle), as do a
// missing session and a failing store (its error dropped). The last session
// is the root.
[[nodiscard]] std::vector<Session> collect_session_chain(const SessionStore& sessions, std::string_view session_id);

// The facts as object entries, keys in this order, each only when it applies:
// "allowed_intent_categories" (display_intent_category texts),
// "goal_max_actions", "goal_action_count" (the root session's count). The
// goal is the root session's goal_id, else the intent's goal_id, else the
// context's (the request's facts' goal_id); it counts only when it belongs to the principal's agent
// (Agent::"<id>") or to the root session's agent. "goal_action_count" needs a
// session and is left out when `omit_goal_action_count` holds. Entries
// rather than an object, so the evaluation context can take them over
// without copying. Never fails.
[[nodiscard]] json::Object::Entries assemble_execution_facts(const ExecutionFactsParts& parts,
                                                             const AuthorizationRequest& request,
                                                             const RequestFacts& facts, bool omit_goal_action_count);

}  // namespace halvern
