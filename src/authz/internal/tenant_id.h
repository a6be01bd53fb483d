// Tenant ids: from request texts, and the tenant the server's own facts
// give an agent.
#pragma once

#include <optional>
#include <string_view>

#include "attenuation/run_handle_store.h"
#include "models/agent.h"
#include "models/authorization.h"
#include "platform/uuid.h"
#include "storage/record_tenant.h"

namespace halvern {

// The tenant a request text names: trimmed of Unicode white space; a UUID
// in any standard form (simple, hyphenated, braced, "urn:uuid:"; either
// case of hex digits) is itself; exactly "default" (case-sensitive) is
// kDefaultTenant; anything else, the empty text included, is none. Pure.
//
// Unlike a stored record's tenant (resolve_record_tenant), an empty text
// names no tenant here.
[[nodiscard]] std::optional<Uuid> parse_tenant_id(std::string_view text);

// The tenant the server's own facts give the agent `agent_id`, never the
// caller's context: the request's tenant (request_tenant, which no JSON
// request sets) when present, parsed (none when it names no tenant); else
// the tenant of the presented run handle (`presented_handle`, looked up in
// `run_handles`, which may be null) when this agent holds it live (its
// tenant_uuid, else its tenant text); else the registered agent's own
// tenant_id (`agent` may be null). None when no fact names a tenant.
[[nodiscard]] std::optional<Uuid> server_tenant_of(const RunHandleStore* run_handles,
                                                   const AuthorizationRequest& request,
                                                   const std::optional<Uuid>& presented_handle, const Uuid& agent_id,
                                                   const Agent* agent);

}  // namespace halvern
