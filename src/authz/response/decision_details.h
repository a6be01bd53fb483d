// The details of a decided request: the response's "details" object on the
// decision path, every key in its fixed order; built as a value
// (decision_details) or written straight as text (append_decision_details)
// from one layout.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "authz/pipeline_record.h"
#include "models/authorization.h"
#include "models/obligations.h"
#include "platform/json_value.h"
#include "policy/policy_evaluator.h"

namespace halvern {

// One policy result: "policy_id", "policy_name" (when known), "applicable",
// "decision", "reason", "evaluation_time_ms", "enforcement_effect" (when it
// declares one), "obligations" (when present). Its attenuation is not written.
// Takes the result's texts; what is left of it is only fit to be destroyed.
[[nodiscard]] json::Object policy_result_value(PolicyResult&& result);

// "objective", "category" (display form), "risk_level" (title), "has_justification"
// (a justification is present, even empty), "human_approved".
[[nodiscard]] json::Value intent_details_value(const IntentDeclaration& intent);

// {"principal", "action", "resource" (the request's), "context" (moved out
//  of the record, as are the results and the approval request id),
//  "evaluation_time_ms" and "policies_evaluated" (the evaluation stage's),
//  "policy_results" (the completed results), "intent" (null without one),
//  "obligations" (when merged ones are present), "quarantine" (of a
//  terminal quarantine), "escalation_required" and "approval_request_id"
//  (when an approval request was filed), "enforcement" (when the outcome
//  holds anything; enforcement_details.h)}. The request and the stage's
//  texts are copied, for the decision event to take.
[[nodiscard]] json::Value decision_details(const AuthorizationRequest& request, PipelineRecord& record);

// Appends the text json::append_value gives for decision_details(request,
// record), written straight from the request and the record without
// building the value. What it leaves of the record's context, results and
// approval request id is only fit to be destroyed, as after
// decision_details.
void append_decision_details(std::string& out, const AuthorizationRequest& request, PipelineRecord& record);

}  // namespace halvern
