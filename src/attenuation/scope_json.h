// JSON forms of the scope records.
//
// Readers accept the object form (keys matched exactly; unknown keys skipped
// with their values; "duplicate field `k`" and "missing field `k`" refused)
// or the array form (the field values in field order). Optional fields
// (deadline, parent_run_handle_id) read as absent when missing or null.
// Errors are the JSON reader's, with the position where it is known; nesting
// is bounded by the reader's depth limit, so deeply nested unknown keys fail
// with "recursion limit exceeded" instead of exhausting the stack. Records are
// named as in models/record_names.h ("struct GrantedScope with 8 elements").
//
// Writers produce compact JSON with keys in field order; a GrantedScope
// writes deadline (RFC 3339, UTC, "Z") and parent_run_handle_id only when
// present. All functions are pure and thread-safe.
#pragma once

#include <string>
#include <string_view>

#include "attenuation/scope.h"
#include "platform/json_reader.h"

namespace halvern {

// Read the value at the reader's position.
[[nodiscard]] json::Result<GrantedScope> read_granted_scope(json::Reader& reader);
[[nodiscard]] json::Result<RequestedScope> read_requested_scope(json::Reader& reader);

// Read a whole text: exactly one value, surrounded only by JSON white space
// ("trailing characters" otherwise).
[[nodiscard]] json::Result<GrantedScope> parse_granted_scope(std::string_view text);
[[nodiscard]] json::Result<RequestedScope> parse_requested_scope(std::string_view text);

// Append the compact JSON object.
void write_granted_scope(std::string& out, const GrantedScope& scope);
void write_requested_scope(std::string& out, const RequestedScope& scope);

}  // namespace halvern
