// Warning throttles: for a condition that recurs with every request (a
// failing user store, callers setting server-owned context keys, agents
// arriving unregistered), whether it is new enough to be reported now.
//
// The callers consult a throttle and write nothing with the answer; the
// throttle's state is its only effect.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/text_map.h"

namespace halvern {

// Answers true for a key it has not answered true for within its
// time-to-live, and remembers at most `capacity` keys.
// Thread-safety: one mutex, held for the whole of should_emit (at most one
// pass over the remembered keys).
class WarnThrottle {
 public:
  static constexpr std::int64_t kTtlSeconds = 300;

  // `clock` (non-null) gives the monotonic instants.
  WarnThrottle(std::size_t capacity, std::shared_ptr<const Clock> clock);
  WarnThrottle(const WarnThrottle&) = delete;
  WarnThrottle& operator=(const WarnThrottle&) = delete;

  // A known key: true when its last true answer lies 300 seconds or more
  // back (the time is then renewed), else false. An unknown key meeting a
  // full throttle first purges every expired key; when the throttle is
  // still full the answer is false and the key is not remembered, else the
  // key is remembered with now and the answer is true. Capacity 0 answers
  // false to everything.
  [[nodiscard]] bool should_emit(std::string_view key);

  [[nodiscard]] std::size_t size() const;
  [[nodiscard]] std::size_t capacity() const { return capacity_; }

 private:
  const std::size_t capacity_;
  const std::shared_ptr<const Clock> clock_;
  mutable std::mutex mutex_;
  TextMap<std::int64_t> last_emitted_nanos_;  // monotonic
};

// The process-wide throttles, shared by every service of the process and
// created on first use (thread-safe), on the system clock:
// store failures (4 keys; the key "user_store"),
[[nodiscard]] WarnThrottle& store_warning_throttle();
// server-owned context keys removed from a caller's context (64 keys; the key name),
[[nodiscard]] WarnThrottle& context_key_warning_throttle();
// unregistered agents (512 keys; keys from agent_warning_key).
[[nodiscard]] WarnThrottle& agent_warning_throttle();

// The throttle key of an agent id: trimmed of Unicode white space; more than
// 64 characters (Unicode scalar values; a malformed byte counts as one) are
// cut to the first 64 followed by "…[truncated]".
[[nodiscard]] std::string agent_warning_key(std::string_view agent_id);

// Offers agent_warning_key(agent_id) to agent_warning_throttle() and ignores
// the answer. For an agent principal that resolves to no registered agent.
void note_throttled_warning(std::string_view agent_id);

}  // namespace halvern
