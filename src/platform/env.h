// Process environment reads: the one place the code touches getenv.
#pragma once

#include <optional>
#include <string>

namespace halvern {

// The variable's value, or nullopt when it is unset.
[[nodiscard]] std::optional<std::string> read_env(const char* name);

}  // namespace halvern
