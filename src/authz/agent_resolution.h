// Finding the registered agent behind an agent id text.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "authz/agent_cache.h"
#include "models/agent.h"
#include "models/authz_error.h"
#include "platform/uuid.h"
#include "storage/agent_store.h"

namespace halvern {

// The agent behind `agent_id`, tried in this order:
//  1. the store's agent with that id, else, when the id holds a UUID in
//     another spelling (agent_identity.h), the one under the UUID's
//     canonical text;
//  2. with a tenant: the store's agent of that tenant whose lookup_name is
//     the text (AgentStore::find_in_tenant); the cache is not consulted;
//  3. without a tenant: the one agent remembered in `cache` under that
//     lookup_name (none when two share it), read again from the store by
//     its id.
// Every agent found is remembered in `cache`. The record returned is the
// store's, never the cache's. An agent found by id is returned whatever
// its tenant; comparing tenants is the caller's task.
//
// A store error is returned as the error, not read as "no such agent": the
// caller cannot tell that the agent is absent, so it must refuse (a failing
// store must not let a revoked agent through as unregistered). Nothing is
// remembered then. Thread-safe; no lock is held across a store call.
[[nodiscard]] AuthzResult<std::optional<Agent>> load_agent_record(const AgentStore& store, AgentCache& cache,
                                                                  std::string_view agent_id,
                                                                  std::optional<Uuid> tenant);

// load_agent_record for a caller that only reads the record: the agent is
// the store's shared record (AgentStore::get_shared), null when none is
// found, and is not copied.
[[nodiscard]] AuthzResult<std::shared_ptr<const Agent>> load_shared_agent_record(const AgentStore& store,
                                                                                 AgentCache& cache,
                                                                                 std::string_view agent_id,
                                                                                 std::optional<Uuid> tenant);

}  // namespace halvern
