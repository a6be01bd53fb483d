// Which registered agent, in which tenant, stands behind a request's
// principal: what the enforcement effects need to address the anomaly
// cache, fill their lineage events and find the run handles an agent owns.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/json_value.h"
#include "platform/uuid.h"

namespace halvern {

class AuthzService;

// An agent within its tenant.
struct EffectAgent {
  Uuid tenant_id{};
  Uuid agent_id{};

  friend bool operator==(const EffectAgent&, const EffectAgent&) = default;
};

// The (tenant, agent) pair behind an Agent::"<id>" principal, or none:
//  1. the principal must be Agent::"<id>" (strip_agent_uid); the id is taken
//     as written, then trimmed of white space; an empty id gives none;
//  2. the tenant text is the context's "agent" object's "tenant_id" when
//     that is a string (a string that does not parse does not fall back),
//     else the context's top-level "tenant_id" string; it must parse with
//     parse_tenant_id ("default" or a UUID);
//  3. an id that parses as a UUID is the agent at once, unchecked against
//     the agent store;
//  4. any other id is an agent's lookup name within the tenant
//     (AgentStore::find_in_tenant): a found agent is remembered in the
//     service's agent cache, and its own id must parse as a UUID.
// A store error, like every other way of not finding the pair, gives none.
// Thread-safe; no lock is held across the store call.
[[nodiscard]] std::optional<EffectAgent> resolve_agent_for_principal(const AuthzService& service,
                                                                     const json::Value& context,
                                                                     std::string_view principal);

// The agent id lineage events of the effects carry: the id inside
// Agent::"<id>", else the whole principal.
[[nodiscard]] std::string principal_agent_text(std::string_view principal);

}  // namespace halvern
