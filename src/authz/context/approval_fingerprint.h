// The approval fingerprint: which request a human approval was given for.
// An approval admits only a request with the same fingerprint, so the
// fingerprint takes in everything of a request that can change its
// decision, or that the approver was shown.
#pragma once

#include <string>

#include "models/authorization.h"
#include "platform/json_value.h"

namespace halvern {

// The bytes the fingerprint hashes. Each field is one tag byte and what the
// tag says follows, so no two requests give the same bytes:
//   absent          0x00
//   text            0x01, its byte length (unsigned 64-bit little-endian), its bytes
//   list of texts   0x02, the count (same form), then each text as length and bytes
// A JSON value is a text: its canonical form (platform/json_canonical.h).
// The fields, in this order:
//   1-3  principal, action, resource
//   4    the request's tenant (request_tenant); absent when it names none
//   5    the verified subject as the context shows it (subject_value), canonical; absent when none
//   6    the server's enforcement point name; absent for none
//   7-8  session_id, parent_execution_id; absent when not given
//   9    the context, canonical, without the top-level keys the server writes
//        into the evaluation context (is_server_fact_key); a request without
//        one has null
//   10-16 the intent's objective, category (display form), risk level (JSON
//        name), justification, goal_id, expected_actions (list),
//        expected_resources (list); without an intent, seven absent fields
// Left out as naming or vouching for one attempt rather than describing
// the request: request_id, timestamp, execution_id, and the intent's
// approval_token, human_approved and approved_by. Left out as reaching no
// decision an approval could carry: the intent's parent_intent_id and
// expires_at (checked afresh on every request, and able only to refuse),
// risk_acknowledgment and metadata. Thread-safe.
//
// `context` is the request's context: the caller's own, or the evaluation
// context made of it (context_enrichment.h), which gives the same bytes; the
// pipeline's request no longer holds its context once it is evaluated.
[[nodiscard]] std::string approval_fingerprint_input(const AuthorizationRequest& request,
                                                     const json::Value& context);

// SHA-256 of approval_fingerprint_input, as 64 lower-case hexadecimal
// digits. Computed only where an approval is filed or presented, never on
// a request that needs none. Thread-safe.
[[nodiscard]] std::string approval_fingerprint(const AuthorizationRequest& request, const json::Value& context);

// The fingerprint of a request that holds its own context.
[[nodiscard]] inline std::string approval_fingerprint_input(const AuthorizationRequest& request) {
  return approval_fingerprint_input(request, request.context);
}
[[nodiscard]] inline std::string approval_fingerprint(const AuthorizationRequest& request) {
  return approval_fingerprint(request, request.context);
}

}  // namespace halvern
