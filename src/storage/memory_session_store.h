// MemorySessionStore: SessionStore over a hash map of sessions under one fair
// read-write lock and an append-only action log under another. list_active
// reads the current time from the given clock (non-null; the system clock by
// default). Its own refusals are those of SessionStore; allocation failure
// raises std::bad_alloc and changes nothing. Thread-safe; share it through a
// std::shared_ptr<SessionStore>.
#pragma once

#include <memory>
#include <shared_mutex>
#include <vector>

#include "platform/clock.h"
#include "platform/fair_shared_mutex.h"
#include "storage/internal/clock_source.h"
#include "storage/internal/record_map.h"
#include "storage/session_store.h"

namespace halvern {

class MemorySessionStore final : public SessionStore {
 public:
  explicit MemorySessionStore(std::shared_ptr<const Clock> clock = storage::internal::system_clock_source());
  MemorySessionStore(const MemorySessionStore&) = delete;
  MemorySessionStore& operator=(const MemorySessionStore&) = delete;

  [[nodiscard]] AuthzResult<std::optional<Session>> get(std::string_view id) const override;
  [[nodiscard]] AuthzResult<Session> create(Session session) override;
  [[nodiscard]] AuthzResult<Session> update(Session session) override;
  [[nodiscard]] AuthzResult<std::vector<Session>> list_active(std::string_view agent_id) const override;
  [[nodiscard]] AuthzResult<std::vector<Session>> list_by_status(std::string_view status) const override;
  [[nodiscard]] AuthzResult<std::vector<Session>> list_recent(std::optional<std::string_view> agent_id,
                                                              std::optional<std::uint64_t> limit) const override;
  [[nodiscard]] AuthzResult<std::uint64_t> expire_sessions(const std::vector<std::string>& ids,
                                                           UtcTime at) override;
  [[nodiscard]] AuthzResult<std::uint32_t> increment_action_count(std::string_view id) override;
  [[nodiscard]] AuthzResult<void> record_action(SessionAction action) override;
  [[nodiscard]] AuthzResult<std::vector<SessionAction>> list_actions(
      std::string_view session_id, std::optional<std::uint64_t> limit) const override;

 private:
  std::shared_ptr<const Clock> clock_;
  storage::internal::RecordMap<Session> sessions_;
  mutable FairSharedMutex actions_mutex_;
  std::vector<SessionAction> actions_;  // append order
};

}  // namespace halvern
