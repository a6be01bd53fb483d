// The service's two settings from the process environment, read once when a
// service is built. Unreadable, malformed or out-of-range values select the
// default; reading never fails.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace halvern {

inline constexpr char kUnattributedRunModeVariable[] = "HV_APDP_UNATTRIBUTED_RUN_MODE";
inline constexpr char kRunEndsReadyGraceVariable[] = "HV_APDP_RUN_ENDS_READY_GRACE_SECS";

// How the environment is read: the variable's value, or none when unset.
// The process environment by default (read_env); tests give their own.
using EnvironmentReader = std::function<std::optional<std::string>(const char* name)>;

[[nodiscard]] EnvironmentReader process_environment();

enum class UnattributedRunMode : std::uint8_t { Observe = 0, Enforce = 1 };

inline constexpr std::uint64_t kDefaultRunEndsReadyGraceSecs = 60;
inline constexpr std::uint64_t kMaxRunEndsReadyGraceSecs = 600;

// Enforce when the value, trimmed of Unicode white space, is "enforce" in
// any ASCII case; observe for anything else (unset, not valid UTF-8, empty,
// "observe", "enforce" with anything more).
[[nodiscard]] UnattributedRunMode parse_unattributed_run_mode(const std::optional<std::string>& value);

// The value trimmed of Unicode white space, one optional leading "+", then
// only ASCII digits (leading zeros allowed) read as an unsigned 64-bit
// number of at most 600 seconds. Anything else is 60: unset, not valid
// UTF-8, empty, a lone sign, a "-", any other character, overflow, more
// than 600.
[[nodiscard]] std::uint64_t parse_run_ends_ready_grace_secs(const std::optional<std::string>& value);

}  // namespace halvern
