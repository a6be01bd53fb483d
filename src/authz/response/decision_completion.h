// Decision completion: the last stage of an authorization that reached the
// policy evaluation. It settles the obligations, assembles the response and
// announces the decision.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "authz/pipeline_record.h"
#include "lineage/event.h"
#include "models/authorization.h"
#include "models/obligations.h"

namespace halvern {

class AuthzService;

// An Allow keeps the results' obligations and merges them, in result
// order, into one record (none when nothing is left to oblige); any other
// decision strips every result of its obligations and has none.
[[nodiscard]] std::optional<Obligations> settle_obligations(std::vector<PolicyResult>& results, Decision decision);

// The reason of a policy result added for a granting permit the evaluation
// did not list.
inline constexpr std::string_view kGrantingPermitReason =
    "Permit satisfied; Cedar Deny downgraded to Allow by a monitor-mode forbid";

// In this order: files the approval request of an approval gate (unless a
// terminal effect acted); takes the evaluation's results; for a downgraded
// Allow, gives each granting permit its current obligations (adding a
// result, not applicable, for a permit the evaluation did not list);
// settles the obligations; builds the response (the final decision and
// reason, the request's request_id or a fresh one, now, the intent
// validation and the execution id); builds and publishes the decision
// event; then adds the response's details.
//
// `owned_request` is null, or `request` itself when its caller gave it up:
// the response and the event then take the request's request_id,
// principal, action, resource, parent execution and session ids instead of
// copying them, which nothing reads afterwards.
[[nodiscard]] AuthorizationResponse complete_decision(const AuthzService& service,
                                                      const AuthorizationRequest& request, PipelineRecord& record,
                                                      AuthorizationRequest* owned_request = nullptr);

// The same completion, answered as the response's JSON text: the bytes
// write_authorization_response (models/authorization_json.h) gives for
// complete_decision's response, or its error, with the details written
// straight from the record instead of built as a value first (the route of
// AuthzService::authorize_text). The event is the same.
[[nodiscard]] std::expected<std::string, std::string> complete_decision_text(
    const AuthzService& service, const AuthorizationRequest& request, PipelineRecord& record,
    AuthorizationRequest* owned_request);

}  // namespace halvern
