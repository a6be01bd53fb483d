// Process environment reads: the one place the code touches getenv.
#pragma once

#include <optional>
#include <string>

namespace halvern {

// The variable's value (possibly empty), or nullopt when it is unset or the
// name is null. Safe to call from any thread as long as nothing modifies the
// environment concurrently (this code base never does).
[[nodiscard]] std::optional<std::string> read_env(const char* name);

}  // namespace halvern
