// Reading the request context, which is any JSON value: only an object has
// entries.
#pragma once

#include <string>
#include <string_view>

#include "platform/json_value.h"

namespace halvern {

// The text under `key` when the context is an object holding a JSON string
// there; null otherwise (a missing key, another kind of value, a context
// that is not an object). Points into `context`.
[[nodiscard]] inline const std::string* context_string(const json::Value& context, std::string_view key) {
  const json::Value* value = context.find(key);
  return value != nullptr && value->is_string() ? &value->as_string() : nullptr;
}

}  // namespace halvern
