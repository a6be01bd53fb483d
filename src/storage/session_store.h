// SessionStore: agent sessions, one Session per id, and a log of
// SessionAction entries. MemorySessionStore is the in-memory implementation.
//
// Contract for every implementation:
// - Records cross by value; a lookup that finds nothing is nullopt / empty.
// - create and update store the session exactly as given (nothing stamped).
// - Refusals: create of a stored id -> EntityAlreadyExists "Session {id}"
//   (no quotes); update and increment_action_count of an absent id ->
//   SessionNotFound carrying the bare id. A refusal changes nothing.
// - There is no delete: sessions leave only by being replaced.
// - Terminal statuses are completed, terminated and expired (is_terminal).
// - increment_action_count stops at 4,294,967,295 instead of wrapping to 0
//   (policies read the count as a budget) and returns the stored value.
// - Sorted lists are stable: equal times keep the scan / append order.
// - Thread-safe. The sessions and the action log are guarded separately; no
//   operation holds both.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "models/authz_error.h"
#include "models/session.h"
#include "platform/time.h"

namespace halvern {

class SessionStore {
 public:
  virtual ~SessionStore() = default;

  // Whatever the session's status.
  [[nodiscard]] virtual AuthzResult<std::optional<Session>> get(std::string_view id) const = 0;
  [[nodiscard]] virtual AuthzResult<Session> create(Session session) = 0;
  [[nodiscard]] virtual AuthzResult<Session> update(Session session) = 0;
  // The agent's sessions that are not terminal and expire strictly after now.
  [[nodiscard]] virtual AuthzResult<std::vector<Session>> list_active(std::string_view agent_id) const = 0;
  // Sessions whose status name equals `status` after Unicode lower-casing
  // (no trimming): "ACTIVE" finds active sessions, "active " finds none.
  [[nodiscard]] virtual AuthzResult<std::vector<Session>> list_by_status(std::string_view status) const = 0;
  // All sessions, or the agent's, latest last_activity_at first, cut to
  // `limit` when given (0 gives an empty list).
  [[nodiscard]] virtual AuthzResult<std::vector<Session>> list_recent(
      std::optional<std::string_view> agent_id, std::optional<std::uint64_t> limit) const = 0;
  // Moves each listed non-terminal session whose expires_at is not later than
  // `at` to expired with ended_at = at, in one exclusive step; returns how
  // many it moved. Absent ids are passed over; an id listed twice counts once.
  [[nodiscard]] virtual AuthzResult<std::uint64_t> expire_sessions(const std::vector<std::string>& ids,
                                                                   UtcTime at) = 0;
  // The new action_count.
  [[nodiscard]] virtual AuthzResult<std::uint32_t> increment_action_count(std::string_view id) = 0;
  // Appends to the log; the session id need not name a stored session.
  [[nodiscard]] virtual AuthzResult<void> record_action(SessionAction action) = 0;
  // The session's actions, earliest occurred_at first, cut to `limit`.
  [[nodiscard]] virtual AuthzResult<std::vector<SessionAction>> list_actions(
      std::string_view session_id, std::optional<std::uint64_t> limit) const = 0;
};

}  // namespace halvern
