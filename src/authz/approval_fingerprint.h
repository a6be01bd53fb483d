// The approval fingerprint: which request a human approval was given for.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "models/authorization.h"

namespace halvern {

// SHA-256 over, for each of the five texts in order, its byte length as an
// unsigned 64-bit little-endian number followed by its bytes (an absent
// text counts as the empty one), as 64 lower-case hexadecimal digits.
// Thread-safe.
[[nodiscard]] std::string sha256_fields_hex(const std::array<std::optional<std::string_view>, 5>& fields);

// The request's fingerprint: sha256_fields_hex of its principal, action,
// resource, declared intent's objective (empty without an intent) and the
// context's "tenant_id" when that is a JSON string (else empty).
[[nodiscard]] std::string approval_fingerprint(const AuthorizationRequest& request);

}  // namespace halvern
