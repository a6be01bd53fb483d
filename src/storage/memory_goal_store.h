// MemoryGoalStore: GoalStore over one hash map under one fair read-write lock.
// It reads the current time from the given clock (non-null; the system clock
// by default) when it stamps updated_at. Its own refusals are those of
// GoalStore; allocation failure raises std::bad_alloc and changes nothing.
// Thread-safe; share it through a std::shared_ptr<GoalStore>.
#pragma once

#include <memory>

#include "platform/clock.h"
#include "storage/goal_store.h"
#include "storage/internal/clock_source.h"
#include "storage/internal/record_map.h"

namespace halvern {

class MemoryGoalStore final : public GoalStore {
 public:
  explicit MemoryGoalStore(std::shared_ptr<const Clock> clock = storage::internal::system_clock_source());
  MemoryGoalStore(const MemoryGoalStore&) = delete;
  MemoryGoalStore& operator=(const MemoryGoalStore&) = delete;

  [[nodiscard]] AuthzResult<std::optional<Goal>> get(std::string_view id) const override;
  [[nodiscard]] AuthzResult<std::vector<Goal>> list() const override;
  [[nodiscard]] AuthzResult<std::vector<Goal>> list_all() const override;
  [[nodiscard]] AuthzResult<Goal> create(Goal goal) override;
  [[nodiscard]] AuthzResult<Goal> update(Goal goal) override;
  [[nodiscard]] AuthzResult<bool> remove(std::string_view id) override;
  [[nodiscard]] AuthzResult<std::vector<Goal>> list_for_agent(std::string_view agent_id) const override;
  [[nodiscard]] AuthzResult<std::vector<Goal>> list_by_status(std::string_view status) const override;
  [[nodiscard]] AuthzResult<std::vector<Goal>> list_active_for_agent(std::string_view agent_id) const override;
  [[nodiscard]] AuthzResult<void> increment_action_count(std::string_view id) override;
  [[nodiscard]] AuthzResult<void> record_action(std::string_view id, std::string action) override;

 private:
  // Appends the action when one is given, raises the count, stamps the time.
  [[nodiscard]] AuthzResult<void> count_action(std::string_view id, std::optional<std::string> action);

  std::shared_ptr<const Clock> clock_;
  storage::internal::RecordMap<Goal> goals_;
};

}  // namespace halvern
