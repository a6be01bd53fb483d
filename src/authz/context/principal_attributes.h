// The principal's attributes for the Cedar evaluation: a resolved agent's
// record, or a user's record through the user cache.
#pragma once

#include <optional>

#include "anomaly/anomaly_entry.h"
#include "authz/context/user_cache.h"
#include "authz/internal/principal_agent.h"
#include "authz/request_facts.h"
#include "models/authorization.h"
#include "models/user.h"
#include "platform/json_value.h"
#include "storage/user_store.h"

namespace halvern {

// Where a user principal's record is found.
struct UserLookup {
  UserCache& cache;
  const UserStore& store;
};

// The user behind User::"<id>" (the reading's quoted_user_id) in the
// request's tenant: from the user
// cache, else the user store (in the tenant; else by id, kept only when its
// tenant matches the request tenant as trimmed text or as tenant id), the
// answer then cached. None without a request tenant, for another principal
// form, or when the store fails (nothing is cached then, and the failure is
// offered to the store warning throttle).
[[nodiscard]] std::optional<User> tenant_user(const UserLookup& users, const AuthorizationRequest& request,
                                              const PrincipalReading& principal);

// An object, keys in this order, each only when it applies:
// "authority_class" (the evaluation context's, any JSON value); for a
// trusted agent "agent_name", "provider", "model", "trust_level",
// "trust_state", "owner", "max_tokens", "capabilities", "allowed_tools";
// for a principal that is not an agent, the user's "email" and
// "department"; "tenant_id": the request tenant, else the anomaly key's
// tenant, else (agents) the agent's tenant_id. Never fails.
[[nodiscard]] json::Value principal_attributes(const UserLookup& users, const AuthorizationRequest& request,
                                               const PrincipalReading& principal,
                                               const PrincipalAgent& principal_agent,
                                               const std::optional<AnomalyKey>& anomaly_key,
                                               const json::Value& context);

}  // namespace halvern
