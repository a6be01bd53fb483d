// Run-handle store: registration and status lookups.
// Tests: tests/attenuation/run_handle_store_test.cc.
#include "attenuation/run_handle_store.h"

namespace halvern {
namespace {

// Adds an id to the set kept under `key`.
void add_to_set(ShardedMap<Uuid, RunHandleIdSet, UuidHash>& sets, const Uuid& key, const Uuid& id) {
  sets.edit(key, [&](RunHandleIdSet& ids) {
    ids.insert(id);
    return EntryFate::Keep;
  });
}

}  // namespace

// The switch has no default, so compilers that warn about unhandled enumerators point here when a
// reason is added.
std::string_view invalidation_reason_name(InvalidationReason reason) {
  switch (reason) {
    case InvalidationReason::ScopeAttenuationViolation: return "scope_attenuation_violation";
    case InvalidationReason::OutOfScopeToolCall: return "out_of_scope_tool_call";
    case InvalidationReason::TimeBudgetExceeded: return "time_budget_exceeded";
    case InvalidationReason::ParentHandleInvalidated: return "parent_handle_invalidated";
    case InvalidationReason::CrossTenantSpawnForbidden: return "cross_tenant_spawn_forbidden";
    case InvalidationReason::OperatorKill: return "operator_kill";
    case InvalidationReason::SeverSubtree: return "sever_subtree";
  }
  return "unknown";  // unreachable for a valid enumerator
}

RunHandleStore::RunHandleStore(const Clock& clock) : clock_(clock) {}

std::expected<void, RegistrationError> RunHandleStore::register_handle(RunHandle handle) {
  // Copied out first: the handle is moved from below, and both index updates still need these ids.
  const Uuid id = handle.run_handle_id;
  const Uuid parent_id = handle.parent_run_handle_id;
  const Uuid agent_id = handle.agent_id;
  if (invalidations_.contains(id)) return std::unexpected(RegistrationError::AlreadyInvalidated);
  // A handle that names itself as parent skips this test, its own id having just been checked. A
  // parent the store has no record of is accepted.
  if (parent_id != id && invalidations_.contains(parent_id)) {
    return std::unexpected(RegistrationError::ParentInvalidated);
  }
  // The insert settles races between registrations of one id: the loser returns before the indexes
  // are touched, so only the winner's parent and agent links are recorded.
  if (!live_handles_.insert_if_absent(id, std::move(handle))) {
    return std::unexpected(RegistrationError::AlreadyLive);
  }
  // Until this step is done the handle already reads Live, but walks from its parent cannot reach
  // it yet.
  add_to_set(children_by_parent_, parent_id, id);
  add_to_set(agent_handles_, agent_id, id);
  return {};
}

void RunHandleStore::mark_root_handle(const Uuid& run_handle_id) { root_handles_.insert(run_handle_id); }

void RunHandleStore::mark_unavailable(const Uuid& run_handle_id) { unavailable_handles_.insert(run_handle_id); }

void RunHandleStore::mark_known_sub_agent(const Uuid& agent_id) { known_sub_agents_.insert(agent_id); }

RunHandleStatus RunHandleStore::run_handle_status(const Uuid& run_handle_id) const {
  if (auto invalidation = invalidations_.get(run_handle_id)) return RunHandleStatus::invalidated(*invalidation);
  // Tested before the live map, so marking a live handle hides it from status lookups without
  // removing it; invalidation and narrowing still work on it.
  if (unavailable_handles_.contains(run_handle_id)) return RunHandleStatus::unavailable();
  if (auto handle = live_handles_.get(run_handle_id)) return RunHandleStatus::live(std::move(*handle));
  if (degraded()) return RunHandleStatus::unavailable();
  return RunHandleStatus::not_found();
}

RunHandleStatus RunHandleStore::get_run_handle(const Uuid& run_handle_id) const {
  const bool known = live_handles_.contains(run_handle_id) || invalidations_.contains(run_handle_id);
  RunHandleStatus status = run_handle_status(run_handle_id);
  // Example: the first look finds the id live, the status lookup finds no invalidation, then
  // another thread invalidates the id and takes it from the live map, so the live lookup misses.
  // That NotFound becomes Unavailable here.
  if (known && status.kind() == RunHandleStatus::Kind::NotFound) return RunHandleStatus::unavailable();
  return status;
}

bool RunHandleStore::is_known_sub_agent(const Uuid& agent_id) const {
  bool has_handles = false;
  // An agent's set only grows, so the agent stays known after its handles are invalidated.
  agent_handles_.read(agent_id, [&](const RunHandleIdSet& ids) { has_handles = !ids.empty(); });
  return has_handles || known_sub_agents_.contains(agent_id);
}

bool RunHandleStore::run_handle_index_contains(const Uuid& run_handle_id) const {
  return root_handles_.contains(run_handle_id);
}

bool RunHandleStore::run_handle_map_contains(const Uuid& run_handle_id) const {
  return narrowed_scopes_.contains(run_handle_id);
}

std::optional<GrantedScope> RunHandleStore::narrowed_scope(const Uuid& run_handle_id) const {
  return narrowed_scopes_.get(run_handle_id);
}

std::optional<RemovedHandleOwner> RunHandleStore::removed_handle_owner(const Uuid& run_handle_id) const {
  return removed_handle_owners_.get(run_handle_id);
}

std::optional<SeverRecord> RunHandleStore::sever_record(const Uuid& root_id) const {
  // A sever writes its record as its last step, so this is empty while a root's first sever is
  // under way.
  return invalidation_log_.get(root_id);
}

}  // namespace halvern
