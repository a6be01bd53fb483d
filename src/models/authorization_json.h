// The text forms of an authorization question and its answer, as a program
// exchanges them with the engine (PolicyEngine.authorize).
//
// Request: one JSON object, or a positional array in declaration order, with
// the members
//   principal, action, resource   string; required (empty allowed here)
//   context                       any JSON value; absent: null
//   request_id                    string or null (absent)
//   timestamp                     RFC 3339 date-time string with its offset
//                                 (separator T, t or blank; offset Z, z, UTC
//                                 in any case, or +hh:mm / -hh:mm, the minus
//                                 also U+2212), held in UTC; absent: now;
//                                 null refused
//   intent                        IntentDeclaration (models/intent.h) or null
//   execution_id,                 string or null (absent)
//   parent_execution_id,
//   session_id
//   enforcement_point             any JSON value; a present key sets it, even
//                                 with null (the service refuses it)
// The server-filled members are left absent. The text is read in one pass
// (record_reader.h): keys are matched exactly after unescaping; a listed key
// given twice is refused, others are skipped (their values must still be
// well-formed JSON); containers nest at most 127 levels counting the
// request's own object or array.
//
// Response: compact JSON with the keys decision, reason, request_id,
// timestamp (UTC, ending in "Z"), details (written as it is), error (null
// when absent), then intent_validation and execution_id only when present.
//
// Thread-safety: pure functions over the caller's values.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "models/authorization.h"
#include "platform/clock.h"
#include "platform/json_reader.h"

namespace halvern {

// Reads a request from the whole text; only white space may follow it. The
// clock is read once, and only when the text has no timestamp. Errors end
// with " at line {l} column {c}"; the first found decides:
//   empty text: "EOF while parsing a value"
//   another value: "invalid type: {found}, expected struct AuthorizationRequest"
//   array of fewer than 3: "invalid length {n}, expected struct AuthorizationRequest with 11 elements"
//   a 12th element or anything after the value: "trailing characters"
//   a listed key twice: "duplicate field `{key}`"
//   "missing field `principal`", then `action`, then `resource`
//   member values: the record readers' messages (record_reader.h, intent.h)
//   a container at nesting level 128: "recursion limit exceeded"
[[nodiscard]] json::Result<AuthorizationRequest> parse_authorization_request(
    std::string_view text, const Clock& clock = SystemClock::instance());

// The response as compact JSON. Fails only when its timestamp has no text
// form (check_writable_time), with that reason.
[[nodiscard]] std::expected<std::string, std::string> write_authorization_response(
    const AuthorizationResponse& response);
// The same text in place of `out`'s, in its storage: a caller that writes
// responses one after another keeps one buffer for them all. On failure
// `out` is left empty.
[[nodiscard]] std::expected<void, std::string> write_authorization_response(const AuthorizationResponse& response,
                                                                            std::string& out);

// The same text in two parts around the details, for a caller that writes
// the details itself (AuthzService's text route writes a decision's
// details straight from its working record): begin replaces `out`'s text
// with the text up to and including the "details" key, or fails with the
// error above (`out` left empty); the caller appends the details' compact
// JSON; finish appends the rest. response.details is not read.
[[nodiscard]] std::expected<void, std::string> begin_authorization_response(const AuthorizationResponse& response,
                                                                            std::string& out);
void finish_authorization_response(std::string& out, const AuthorizationResponse& response);

// Appends the intent_validation object: the six flags, then errors and
// warnings as string arrays ([] when empty).
void append_intent_validation(std::string& out, const IntentValidation& validation);

}  // namespace halvern
