/*
 * Serves goals from one map. Listings scan it with a predicate, so their cost grows with the
 * number of goals held, not with the number returned. Both counting calls meet in count_action,
 * which edits the stored goal in place instead of reading a copy and writing it back, so
 * concurrent counts are not lost.
 */
#include "storage/memory_goal_store.h"

#include <utility>

#include "storage/internal/keyed_writes.h"
#include "storage/internal/record_rules.h"
#include "storage/store_errors.h"

namespace halvern {

using storage::internal::saturating_increment;

MemoryGoalStore::MemoryGoalStore(std::shared_ptr<const Clock> clock) : clock_(std::move(clock)) {}

AuthzResult<std::optional<Goal>> MemoryGoalStore::get(std::string_view id) const { return goals_.get(id); }

AuthzResult<std::vector<Goal>> MemoryGoalStore::list() const { return goals_.copy_all(); }

AuthzResult<std::vector<Goal>> MemoryGoalStore::list_all() const { return list(); }

AuthzResult<Goal> MemoryGoalStore::create(Goal goal) {
  return storage::internal::create_record(goals_, std::move(goal), "Goal");
}

AuthzResult<Goal> MemoryGoalStore::update(Goal goal) {
  return storage::internal::update_record(goals_, std::move(goal), "Goal");
}

AuthzResult<bool> MemoryGoalStore::remove(std::string_view id) { return goals_.erase(id); }

AuthzResult<std::vector<Goal>> MemoryGoalStore::list_for_agent(std::string_view agent_id) const {
  return goals_.copy_if([agent_id](const Goal& goal) { return goal.agent_id == agent_id; });
}

// The comparison is exact: text that names no status gives an empty list rather than an error, and
// letter case is not folded as it is in MemorySessionStore::list_by_status.
AuthzResult<std::vector<Goal>> MemoryGoalStore::list_by_status(std::string_view status) const {
  return goals_.copy_if([status](const Goal& goal) { return goal_status_name(goal.status) == status; });
}

AuthzResult<std::vector<Goal>> MemoryGoalStore::list_active_for_agent(std::string_view agent_id) const {
  return goals_.copy_if([agent_id](const Goal& goal) {
    return goal.agent_id == agent_id && goal.status == GoalStatus::Active;
  });
}

// Passes no action, so only the count and updated_at change and the goal's action list stays as it
// is.
AuthzResult<void> MemoryGoalStore::increment_action_count(std::string_view id) {
  return count_action(id, std::nullopt);
}

AuthzResult<void> MemoryGoalStore::record_action(std::string_view id, std::string action) {
  return count_action(id, std::move(action));
}

AuthzResult<void> MemoryGoalStore::count_action(std::string_view id, std::optional<std::string> action) {
  // The append is the only step that can fail, so it comes first: a failed
  // append leaves the goal as it was.
  const auto counted = goals_.modify(id, [&](Goal& goal) {
    if (action) goal.actions.push_back(std::move(*action));
    goal.action_count = saturating_increment(goal.action_count);
    goal.updated_at = clock_->now();
    return true;
  });
  // An empty result means that no goal has this id, so nothing was appended, counted or stamped.
  if (!counted) return std::unexpected(not_found_error("Goal", id));
  return {};
}

}  // namespace halvern
