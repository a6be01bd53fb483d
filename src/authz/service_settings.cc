/*
 * Turns two environment settings into typed values, falling back to a default whenever the text
 * cannot be used, so the parsers have no error result for a caller to handle.
 */
#include "authz/service_settings.h"

#include <string_view>

#include "platform/env.h"
#include "platform/unicode.h"

namespace halvern {

namespace {

// The trimmed value when it is set and valid UTF-8.
std::optional<std::string_view> readable(const std::optional<std::string>& value) {
  // Text that trims to nothing still comes back as a value, an empty one, so each parser has to
  // deal with empty text itself.
  if (!value || !unicode::is_valid_utf8(*value)) return std::nullopt;
  return unicode::trim(*value);
}

}  // namespace

EnvironmentReader process_environment() {
  // The variable is looked up when the reader is called, not when it is made.
  return [](const char* name) { return read_env(name); };
}

UnattributedRunMode parse_unattributed_run_mode(const std::optional<std::string>& value) {
  const auto text = readable(value);
  const bool enforce = text && text->size() == 7 && unicode::ascii_lower(*text) == "enforce";
  return enforce ? UnattributedRunMode::Enforce : UnattributedRunMode::Observe;
}

std::uint64_t parse_run_ends_ready_grace_secs(const std::optional<std::string>& value) {
  auto text = readable(value);
  if (!text) return kDefaultRunEndsReadyGraceSecs;
  // Only one sign is dropped: "+30" gives 30, while "++30" meets the second "+" in the digit loop
  // and gives the default.
  if (text->starts_with('+')) text->remove_prefix(1);
  if (text->empty()) return kDefaultRunEndsReadyGraceSecs;
  std::uint64_t seconds = 0;
  for (const char c : *text) {
    if (c < '0' || c > '9') return kDefaultRunEndsReadyGraceSecs;
    // Before this step the number is at most 600, so it never exceeds 6009 here. "601" goes 6, 60,
    // 601 and is refused; "0600" ends at 600 and is kept.
    seconds = seconds * 10 + static_cast<std::uint64_t>(c - '0');
    // Past the limit the value can only grow: stop before it could overflow.
    if (seconds > kMaxRunEndsReadyGraceSecs) return kDefaultRunEndsReadyGraceSecs;
  }
  return seconds;
}

}  // namespace halvern
