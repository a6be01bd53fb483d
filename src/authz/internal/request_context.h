// Reading the request context, which is any JSON value: only an object has
// entries.
#pragma once

#include <optional>
#include <string_view>

#include "platform/json_value.h"

namespace halvern {

// The text under `key` when the context is an object holding a JSON string
// there; none otherwise (a missing key, another kind of value, a context
// that is not an object). Views `context`.
[[nodiscard]] inline std::optional<std::string_view> context_string(const json::Value& context,
                                                                    std::string_view key) {
  const json::Value* value = context.find(key);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->as_string();
}

}  // namespace halvern
