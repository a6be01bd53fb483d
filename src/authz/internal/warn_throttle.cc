/*
 * Limits how often a recurring condition counts as new, using a bounded map from key to the
 * monotonic time of its last true answer. Three process-wide instances differ only in capacity,
 * and agent ids are shortened before they become keys, which bounds the memory an id can take.
 */
#include "authz/internal/warn_throttle.h"

#include <utility>

#include "platform/unicode.h"
#include "platform/utf8.h"
#include "storage/internal/clock_source.h"

namespace halvern {

namespace {

constexpr std::int64_t kTtlNanos = WarnThrottle::kTtlSeconds * 1'000'000'000;
constexpr std::size_t kMaxAgentKeyChars = 64;

// The elapsed time since `then`; zero when `then` lies after now.
std::int64_t elapsed_since(std::int64_t then, std::int64_t now) { return now > then ? now - then : 0; }


}  // namespace

WarnThrottle::WarnThrottle(std::size_t capacity, std::shared_ptr<const Clock> clock)
    : capacity_(capacity), clock_(std::move(clock)) {}

bool WarnThrottle::should_emit(std::string_view key) {
  // Read before the lock is taken, so another thread may already have stored a later time;
  // elapsed_since then gives zero and the key stays suppressed.
  const std::int64_t now = clock_->monotonic_nanos();
  std::lock_guard lock(mutex_);
  if (const auto it = last_emitted_nanos_.find(key); it != last_emitted_nanos_.end()) {
    // A false answer leaves the stored time alone, so a key arriving every second still gets true
    // again after 300 seconds.
    if (elapsed_since(it->second, now) < kTtlNanos) return false;
    it->second = now;
    return true;
  }
  if (last_emitted_nanos_.size() >= capacity_) {
    std::erase_if(last_emitted_nanos_,
                  [now](const auto& entry) { return elapsed_since(entry.second, now) >= kTtlNanos; });
    // With capacity 0 the map is empty, yet 0 >= 0 holds in both checks, so nothing is ever
    // inserted.
    if (last_emitted_nanos_.size() >= capacity_) return false;
  }
  last_emitted_nanos_.emplace(std::string(key), now);
  return true;
}

std::size_t WarnThrottle::size() const {
  std::lock_guard lock(mutex_);
  return last_emitted_nanos_.size();
}

WarnThrottle& store_warning_throttle() {
  static WarnThrottle throttle(4, storage::internal::system_clock_source());
  return throttle;
}

WarnThrottle& context_key_warning_throttle() {
  static WarnThrottle throttle(64, storage::internal::system_clock_source());
  return throttle;
}

WarnThrottle& agent_warning_throttle() {
  static WarnThrottle throttle(512, storage::internal::system_clock_source());
  return throttle;
}

std::string agent_warning_key(std::string_view agent_id) {
  const std::string_view trimmed = unicode::trim(agent_id);
  std::size_t pos = 0;
  for (std::size_t chars = 0; chars < kMaxAgentKeyChars && pos < trimmed.size(); ++chars) {
    const auto decoded = unicode::decode_utf8(trimmed, pos);
    // Advancing by whole decoded characters keeps the cut from splitting one, and the step of 1
    // gets past a malformed byte.
    pos += decoded ? decoded->length : 1;
  }
  // An id of exactly 64 characters ends here uncut; longer ids that share their first 64
  // characters share one key.
  if (pos == trimmed.size()) return std::string(trimmed);
  std::string key(trimmed.substr(0, pos));
  key += "\u2026[truncated]";
  return key;
}

void note_throttled_warning(std::string_view agent_id) {
  (void)agent_warning_throttle().should_emit(agent_warning_key(agent_id));
}

}  // namespace halvern
