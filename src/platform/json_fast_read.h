// Internal to the JSON reader: the fast path of parse(). Not for use outside
// src/platform/json_*.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/json_value.h"

namespace halvern::json::detail {

// Reads a whole text, validated by simdjson, into the Value our own reader
// would build from it. Returns nullopt when simdjson refuses the text, when
// a container would open level `max_depth`, or when the text may hold a
// number that simdjson reads differently from ours ("-0"): the caller then
// reads the text with its own reader, which gives the value or the exact
// error.
[[nodiscard]] std::optional<Value> read_validated(std::string_view text, std::size_t max_depth);

}  // namespace halvern::json::detail
