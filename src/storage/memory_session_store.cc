/*
 * Keeps sessions in a map and their actions in a separate log, each under its own lock, so logging
 * an action does not hold up session lookups. The two are not tied together here: record_action
 * neither checks that the session exists nor raises its count, which is the work of
 * increment_action_count. Listings copy matching entries first, then sort and cut the copies.
 */
#include "storage/memory_session_store.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>

#include "platform/unicode.h"
#include "storage/internal/record_rules.h"

namespace halvern {

using storage::internal::keep_first;
using storage::internal::saturating_increment;

MemorySessionStore::MemorySessionStore(std::shared_ptr<const Clock> clock) : clock_(std::move(clock)) {}

AuthzResult<std::optional<Session>> MemorySessionStore::get(std::string_view id) const {
  return sessions_.get(id);
}

AuthzResult<Session> MemorySessionStore::create(Session session) {
  if (!sessions_.insert_new(session)) {
    return std::unexpected(AuthzError(AuthzErrorKind::EntityAlreadyExists, "Session " + session.id));
  }
  return session;
}

AuthzResult<Session> MemorySessionStore::update(Session session) {
  if (!sessions_.replace_existing(session)) {
    return std::unexpected(AuthzError(AuthzErrorKind::SessionNotFound, session.id));
  }
  return session;
}

AuthzResult<std::vector<Session>> MemorySessionStore::list_active(std::string_view agent_id) const {
  return sessions_.read([&](const auto& sessions) {
    const UtcTime now = clock_->now();  // once, under the lock
    std::vector<Session> active;
    for (const auto& [id, session] : sessions) {
      // The bound is strict: a session with expires_at 100 is listed at 99 but not at 100, the
      // moment from which expire_sessions would accept it.
      if (session.agent_id == agent_id && !is_terminal(session.status) && session.expires_at > now) {
        active.push_back(session);
      }
    }
    return active;
  });
}

// Only the wanted text is lowered, so the match relies on session_status_name giving lower-case
// names. Unknown text gives an empty list.
AuthzResult<std::vector<Session>> MemorySessionStore::list_by_status(std::string_view status) const {
  const std::string wanted = unicode::to_lower(status);
  return sessions_.copy_if(
      [&wanted](const Session& session) { return session_status_name(session.status) == wanted; });
}

AuthzResult<std::vector<Session>> MemorySessionStore::list_recent(std::optional<std::string_view> agent_id,
                                                                  std::optional<std::uint64_t> limit) const {
  // Without an agent id every session passes the filter, whatever its status.
  std::vector<Session> recent = sessions_.copy_if(
      [agent_id](const Session& session) { return !agent_id || session.agent_id == *agent_id; });
  std::stable_sort(recent.begin(), recent.end(), [](const Session& a, const Session& b) {
    return a.last_activity_at > b.last_activity_at;
  });
  // Cutting after the sort makes the limit keep the most recently active sessions rather than
  // arbitrary ones.
  keep_first(recent, limit);
  return recent;
}

AuthzResult<std::uint64_t> MemorySessionStore::expire_sessions(const std::vector<std::string>& ids,
                                                               UtcTime at) {
  // The whole batch runs in one write, so other calls see either none or all of its changes.
  return sessions_.write([&](auto& sessions) {
    std::uint64_t expired = 0;
    for (const std::string& id : ids) {
      auto found = sessions.find(std::string_view(id));
      if (found == sessions.end()) continue;
      Session& session = found->second;
      // Checked again under the lock, since a session may have ended or had its expiry moved after
      // the caller gathered the ids. Such sessions, like unknown ids, are skipped and not counted.
      if (is_terminal(session.status) || session.expires_at > at) continue;
      session.status = SessionStatus::Expired;
      // The end time is the caller's cutoff, not the session's own expires_at and not a fresh
      // clock reading.
      session.ended_at = at;
      ++expired;
    }
    return expired;
  });
}

AuthzResult<std::uint32_t> MemorySessionStore::increment_action_count(std::string_view id) {
  const auto count = sessions_.modify(id, [](Session& session) {
    session.action_count = saturating_increment(session.action_count);
    return session.action_count;
  });
  if (!count) return std::unexpected(AuthzError(AuthzErrorKind::SessionNotFound, std::string(id)));
  return *count;
}

AuthzResult<void> MemorySessionStore::record_action(SessionAction action) {
  std::unique_lock lock(actions_mutex_);
  actions_.push_back(std::move(action));
  return {};
}

AuthzResult<std::vector<SessionAction>> MemorySessionStore::list_actions(
    std::string_view session_id, std::optional<std::uint64_t> limit) const {
  std::vector<SessionAction> matching;
  {
    // The lock covers only the copying; sorting works on the local vector and does not delay
    // writers.
    std::shared_lock lock(actions_mutex_);
    for (const SessionAction& action : actions_) {
      if (action.session_id == session_id) matching.push_back(action);
    }
  }
  // Oldest first, and stable, so actions with equal times keep their append order. A limit
  // therefore keeps the earliest actions, not the latest.
  std::stable_sort(matching.begin(), matching.end(), [](const SessionAction& a, const SessionAction& b) {
    return a.occurred_at < b.occurred_at;
  });
  keep_first(matching, limit);
  return matching;
}

}  // namespace halvern
