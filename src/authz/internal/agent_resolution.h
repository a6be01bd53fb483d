// Finding the registered agent behind an agent id text.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "models/agent.h"
#include "models/authz_error.h"
#include "platform/uuid.h"
#include "storage/agent_store.h"

namespace halvern {

// The agent behind `agent_id`, tried in this order:
//  1. the store's agent with that id, else, when the id holds a UUID in
//     another spelling (agent_uuid), the one under the UUID's canonical
//     text;
//  2. a text that is not empty, as a lookup name
//     (AgentStore::find_by_lookup_name): with a tenant, the one agent of
//     that tenant with that lookup_name, and none when the tenant has none
//     (a lookup name names an agent within its tenant only); without a
//     tenant, the one agent of any tenant with that lookup_name.
// Every answer is the store's, so an agent is found by its lookup name
// whatever was asked before. An agent found by id is returned whatever its
// tenant; comparing tenants is the caller's task.
//
// Errors, which the caller must not read as "no such agent" (it cannot tell
// that the agent is absent, so it must refuse: a failing store or an
// ambiguous name must not let a revoked agent through as unregistered):
//  - the store's error;
//  - Conflict "Agent lookup name '<text>' names more than one agent", when
//    step 2 finds two or more agents of the tenant (or, without a tenant,
//    of any tenant) and cannot tell which is meant.
// Thread-safe; no lock is held across a store call.
[[nodiscard]] AuthzResult<std::optional<Agent>> load_agent_record(const AgentStore& store, std::string_view agent_id,
                                                                  std::optional<Uuid> tenant);

// load_agent_record for a caller that only reads the record: the agent is
// the store's shared record (AgentStore::get_shared), null when none is
// found, and is not copied.
[[nodiscard]] AuthzResult<std::shared_ptr<const Agent>> load_shared_agent_record(const AgentStore& store,
                                                                                 std::string_view agent_id,
                                                                                 std::optional<Uuid> tenant);

}  // namespace halvern
