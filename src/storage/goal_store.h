// GoalStore: the goals of agents, one Goal per id, with their action
// counters. MemoryGoalStore is the in-memory implementation.
//
// Contract for every implementation:
// - Records cross by value; a lookup that finds nothing is nullopt / empty.
// - create and update store the goal exactly as given (nothing stamped).
// - Refusals: create of a stored id -> EntityAlreadyExists "Goal '{id}'
//   already exists"; update, increment_action_count and record_action of an
//   absent id -> EntityNotFound "Goal '{id}' not found". A refusal changes
//   nothing.
// - The counting operations raise action_count by one and stamp updated_at
//   with the current time in one exclusive step. The count stops at
//   4,294,967,295 instead of wrapping to 0 (policies read it as a budget).
//   Neither compares the count with max_actions.
// - Status texts are compared byte for byte with goal_status_name().
// - Thread-safe. The default operation (exists) is written once here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/authz_error.h"
#include "models/goal.h"

namespace halvern {

class GoalStore {
 public:
  virtual ~GoalStore() = default;

  [[nodiscard]] virtual AuthzResult<std::optional<Goal>> get(std::string_view id) const = 0;
  [[nodiscard]] virtual AuthzResult<std::vector<Goal>> list() const = 0;
  // The in-memory store answers as list().
  [[nodiscard]] virtual AuthzResult<std::vector<Goal>> list_all() const = 0;
  [[nodiscard]] virtual AuthzResult<Goal> create(Goal goal) = 0;
  [[nodiscard]] virtual AuthzResult<Goal> update(Goal goal) = 0;
  [[nodiscard]] virtual AuthzResult<bool> remove(std::string_view id) = 0;
  // Every goal of the agent, whatever its status.
  [[nodiscard]] virtual AuthzResult<std::vector<Goal>> list_for_agent(std::string_view agent_id) const = 0;
  // Goals whose status name equals `status` exactly ("active", not "Active").
  [[nodiscard]] virtual AuthzResult<std::vector<Goal>> list_by_status(std::string_view status) const = 0;
  [[nodiscard]] virtual AuthzResult<std::vector<Goal>> list_active_for_agent(
      std::string_view agent_id) const = 0;
  [[nodiscard]] virtual AuthzResult<void> increment_action_count(std::string_view id) = 0;
  // Appends the action, then counts it as increment_action_count does.
  [[nodiscard]] virtual AuthzResult<void> record_action(std::string_view id, std::string action) = 0;
  // Default: whether get() finds the id.
  [[nodiscard]] virtual AuthzResult<bool> exists(std::string_view id) const;
};

}  // namespace halvern
