/*
 * Holds goals in memory and reads through to the goal store on a miss. lookup_goal inserts only a
 * goal the store found; threads missing the same id together may each read the store, and the
 * later insert replaces the earlier.
 */
#include "authz/context/goal_cache.h"

#include <mutex>
#include <shared_mutex>
#include <utility>

namespace halvern {

GoalCache::GoalCache(std::size_t capacity) : goals_(capacity) {}

std::optional<Goal> GoalCache::get(std::string_view goal_id) const {
  std::shared_lock lock(mutex_);
  // Copied under the lock, because an insert may change what the pointer refers to.
  if (const Goal* goal = goals_.find(goal_id)) return *goal;
  return std::nullopt;
}

void GoalCache::insert(std::string goal_id, Goal goal) {
  std::unique_lock lock(mutex_);
  goals_.insert_or_assign(std::move(goal_id), std::move(goal));
}

std::size_t GoalCache::size() const {
  std::shared_lock lock(mutex_);
  return goals_.size();
}

AuthzResult<std::optional<Goal>> lookup_goal(const GoalStore& store, GoalCache& cache, std::string_view goal_id) {
  if (auto cached = cache.get(goal_id)) return cached;
  auto stored = store.get(goal_id);
  if (stored && *stored) cache.insert(std::string(goal_id), **stored);
  return stored;
}

}  // namespace halvern
