// The stand-alone attenuation check behind PolicyEngine.attenuate_scope: is a
// requested scope a strict subset of a parent's granted scope, and if so what
// is the child granted? A pure function of its two texts and the clock; it
// touches no engine state and is thread-safe.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "platform/time.h"

namespace halvern {

// Malformed input: "invalid parent scope JSON: {reader message}" or
// "invalid requested scope JSON: {reader message}". The binding raises it as
// ValueError.
struct ScopeInputError {
  std::string message;
};

// The parent run-handle id used when the parent scope names none, and the one
// tenant of parent and child.
inline constexpr std::string_view kDefaultParentRunHandleId = "de-root";
inline constexpr std::string_view kDeveloperTenant = "developer-edition";

// Reads `parent_scope_json` as a GrantedScope (only its error is reported
// when both texts are malformed) and `requested_scope_json` as a
// RequestedScope, then validates the request against the parent at `now`.
// A parent without deadline is given now + its time budget. Returns compact
// JSON: {"decision":"Allow","granted_scope":{...all eight keys...}} or
// {"decision":"Deny","reason":"...","violations":["MaxDepth",...]}.
[[nodiscard]] std::expected<std::string, ScopeInputError> attenuate_scope(std::string_view parent_scope_json,
                                                                          std::string_view requested_scope_json,
                                                                          UtcTime now);

// The same with the system clock read once.
[[nodiscard]] std::expected<std::string, ScopeInputError> attenuate_scope(std::string_view parent_scope_json,
                                                                          std::string_view requested_scope_json);

}  // namespace halvern
