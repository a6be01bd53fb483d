// Field-level checks for reading the JSON schema document, worded as Cedar
// words them ("missing field `x`", "unknown field `x`, expected one of ...",
// "invalid type: integer `1`, expected a string").
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "cedar/internal/result.h"
#include "platform/json_value.h"

namespace halvern::cedar::internal {

[[nodiscard]] Error schema_error(std::string message);

// "invalid type: {found}, expected {expected}", the value described by
// json::describe_unexpected with strings quoted as JSON text.
[[nodiscard]] Error invalid_type(const json::Value& found, std::string_view expected);

// The value as an object; otherwise invalid_type with "a map" (or `expected`).
[[nodiscard]] Result<const json::Object*> as_map(const json::Value& value, std::string_view expected = "a map");
[[nodiscard]] Result<const json::Array*> as_sequence(const json::Value& value);
[[nodiscard]] Result<std::string> as_string(const json::Value& value);

// Fails on the first key that is not allowed:
// "unknown field `k`, expected one of `a`, `b`, `c`" (or "expected `a` or `b`",
// "expected `a`", "there are no fields"). Keys in `ignored` are neither
// allowed nor refused: an enclosing reader checks them.
[[nodiscard]] Result<void> check_fields(const json::Object& object, std::initializer_list<std::string_view> allowed,
                                        std::initializer_list<std::string_view> ignored = {});
// The member, or "missing field `key`".
[[nodiscard]] Result<const json::Value*> required_field(const json::Object& object, std::string_view key);
// The member, or null when absent; a JSON null counts as absent too when
// null_is_absent is set.
[[nodiscard]] const json::Value* optional_field(const json::Object& object, std::string_view key,
                                                bool null_is_absent = false);

// Refuses JSON text in which an object holds the same key twice (a JSON
// value cannot show it: the last one would silently win), with
// "invalid entry: found duplicate key `k` at line L column C". Other syntax
// errors are left to the JSON parser.
[[nodiscard]] Result<void> refuse_duplicate_keys(std::string_view text);

}  // namespace halvern::cedar::internal
