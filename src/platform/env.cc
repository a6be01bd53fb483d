/*
 * Copies the variable's value into an owned string, so callers never hold getenv's pointer.
 */
#include "platform/env.h"

#include <cstdlib>

namespace halvern {

std::optional<std::string> read_env(const char* name) {
  if (name == nullptr) return std::nullopt;
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace halvern
