// Decision completion: the last stage of an authorization that reached the
// policy evaluation. It settles the obligations, assembles the response and,
// once the response is complete, announces the decision.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "approvals/approval_map.h"
#include "authz/pipeline_record.h"
#include "lineage/publisher.h"
#include "models/authorization.h"
#include "models/obligations.h"
#include "platform/clock.h"
#include "policy/policy_evaluator.h"

namespace halvern {

// What completion takes of the service.
struct CompletionParts {
  ApprovalMap& approvals;                // the approval request of an approval gate
  const Clock& clock;                    // the response's timestamp
  lineage::LineagePublisher& publisher;  // the decision event
};

// An Allow keeps the results' obligations and merges them, in result
// order, into one record (none when nothing is left to oblige); any other
// decision strips every result of its obligations and has none.
[[nodiscard]] std::optional<Obligations> settle_obligations(std::vector<PolicyResult>& results, Decision decision);

// The reason of a policy result added for a granting permit the evaluation
// did not list.
inline constexpr std::string_view kGrantingPermitReason =
    "Permit satisfied; Cedar Deny downgraded to Allow by a monitor-mode forbid";

// In this order: files the approval request of an approval gate (unless a
// terminal effect acted), fingerprinted with the evaluation context; takes
// the evaluation's results; for a downgraded Allow, gives each granting
// permit its obligations in the record's snapshot of the policies (adding a
// result, not applicable, for a permit the evaluation did not list); lets
// the snapshot go; settles the obligations; builds the
// response (the final decision and reason, the request's request_id or a
// fresh one, now, the intent validation, the execution id and the details);
// then builds and publishes the decision's policy_decision_made event, which
// copies the texts it shares with the response and takes the request's and
// the record's. The request is the pipeline's own, given up to completion.
[[nodiscard]] AuthorizationResponse complete_decision(const CompletionParts& parts, AuthorizationRequest&& request,
                                                      PipelineRecord& record);

// The same completion, answered as the response's JSON text: the bytes
// write_authorization_response (models/authorization_json.h) gives for
// complete_decision's response, or its error, with the details written
// straight from the record instead of built as a value first (the route of
// AuthzService::authorize_text), in place of `out`'s text (left empty on
// failure). Once the text is written, the event takes the texts it shares
// with the response instead of copying them; it is the same event.
[[nodiscard]] std::expected<void, std::string> complete_decision_text(const CompletionParts& parts,
                                                                      AuthorizationRequest&& request,
                                                                      PipelineRecord& record, std::string& out);

}  // namespace halvern
