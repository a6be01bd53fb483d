// JSON members of the execution, tool and agent payloads. Covered by
// tests/lineage/payload_rendering_test.cc.
#include "lineage/execution_payloads.h"
#include "lineage/internal/payload_writer.h"

namespace halvern::lineage {

// These texts are the external form of the enum, so changing one changes the JSON that consumers
// read. The empty view after the switch is reached only by a value outside the enumerators.
std::string_view wire_text(PlanKind value) {
  switch (value) {
    case PlanKind::Upfront: return "upfront";
    case PlanKind::Incremental: return "incremental";
    case PlanKind::Inferred: return "inferred";
  }
  return {};
}

// Follows the same pattern as PlanKind. Unknown has a text of its own, which keeps it distinct
// from the empty view of an invalid value.
std::string_view wire_text(LlmProvider value) {
  switch (value) {
    case LlmProvider::OpenAi: return "openai";
    case LlmProvider::Anthropic: return "anthropic";
    case LlmProvider::Bedrock: return "bedrock";
    case LlmProvider::Gemini: return "gemini";
    case LlmProvider::Unknown: return "unknown";
  }
  return {};
}

namespace internal {

using namespace json::literals;

// The writer calls chain, and their order is the key order, so it must follow the member
// declarations. Optional members are skipped when absent: a default record yields only "principal"
// and "depth", the latter as 0.
void render(PayloadWriter& w, const ExecutionStarted& r) {
  w.record("principal"_name, r.principal)
      .text("intent_category"_name, r.intent_category)
      .text("intent_objective"_name, r.intent_objective)
      .enumeration("intent_provenance"_name, r.intent_provenance)
      .text("goal_id"_name, r.goal_id)
      .text("delegation_chain_id"_name, r.delegation_chain_id)
      .count("depth"_name, r.depth);
}

// Writes the members of the nested object; the enclosing tool call supplies its "action" key.
void render(PayloadWriter& w, const ToolCallAction& r) {
  w.text("action"_name, r.action).text("http_method"_name, r.http_method);
}

// Only "tool" and "action" are unconditional, so a call observed without a decision or duration
// has just these two keys.
void render(PayloadWriter& w, const ToolCallObserved& r) {
  w.record("tool"_name, r.tool)
      .record("action"_name, r.action)
      .text("decision"_name, r.decision)
      .text("determining_policy"_name, r.determining_policy)
      .text("input_summary"_name, r.input_summary)
      .text("arg_key_summary"_name, r.arg_key_summary)
      .count("duration_ms"_name, r.duration_ms);
}

// With only secret_ref set, the credential object holds that single key; the surrounding ids and
// backend drop out without leaving nulls.
void render(PayloadWriter& w, const LineageCredential& r) {
  w.text("sct_id"_name, r.sct_id)
      .text("secret_ref"_name, r.secret_ref)
      .text("backend"_name, r.backend)
      .text("ksb_decision_id"_name, r.ksb_decision_id)
      .text("apdp_decision_id"_name, r.apdp_decision_id);
}

// The count calls behave differently by member type: response_status and duration_ms are optional
// and may vanish, while the two scrubbing counts are always written. A request with status 204, no
// credential and no duration gives resource, method, path, response_status, fields_scrubbed and
// pii_redacted.
void render(PayloadWriter& w, const ApiRequestObserved& r) {
  w.record("resource"_name, r.resource)
      .text("method"_name, r.method)
      .text("path"_name, r.path)
      .count("response_status"_name, r.response_status)
      .record("credential"_name, r.credential)
      .count("fields_scrubbed"_name, r.fields_scrubbed)
      .count("pii_redacted"_name, r.pii_redacted)
      .count("duration_ms"_name, r.duration_ms);
}

// The two scopes need different calls because delegation_scope is arbitrary JSON written as held
// and granted_scope is a typed scope. Either may be absent without affecting the other.
void render(PayloadWriter& w, const AgentSpawnObserved& r) {
  w.record("spawned_agent"_name, r.spawned_agent)
      .record("spawner"_name, r.spawner)
      .text("child_execution_id"_name, r.child_execution_id)
      .json_value("delegation_scope"_name, r.delegation_scope)
      .scope("granted_scope"_name, r.granted_scope)
      .text("reason"_name, r.reason);
}

// A default record yields only the three counts, each 0. Replacing texts_if_not_empty with texts
// would add [] entries and change the form consumers rely on.
void render(PayloadWriter& w, const ExecutionCompleted& r) {
  w.count("duration_ms"_name, r.duration_ms)
      .count("actions_taken"_name, r.actions_taken)
      .count("actions_denied"_name, r.actions_denied)
      .texts_if_not_empty("tools_used"_name, r.tools_used)
      .text("outcome"_name, r.outcome)
      .texts_if_not_empty("scrubbing_fields_removed"_name, r.scrubbing_fields_removed)
      .texts_if_not_empty("pii_patterns_redacted"_name, r.pii_patterns_redacted);
}

// A default record yields "error" as an empty text and "policy_denied" as false, and nothing else.
void render(PayloadWriter& w, const ExecutionFailed& r) {
  w.count("duration_ms"_name, r.duration_ms)
      .text("error"_name, r.error)
      .text("error_type"_name, r.error_type)
      .flag("policy_denied"_name, r.policy_denied)
      .text("determining_policy"_name, r.determining_policy)
      .texts_if_not_empty("scrubbing_fields_removed"_name, r.scrubbing_fields_removed)
      .texts_if_not_empty("pii_patterns_redacted"_name, r.pii_patterns_redacted);
}

// Uses texts, not texts_if_not_empty, because an empty plan must still be visible: a default
// record gives "intended_tools" as [] and "plan_kind" as "upfront".
void render(PayloadWriter& w, const PlanObserved& r) {
  w.texts("intended_tools"_name, r.intended_tools)
      .enumeration("plan_kind"_name, r.plan_kind)
      .text("rationale"_name, r.rationale);
}

// Runs once per feature for the list in ExecutionQuarantined, so each array element has the same
// five keys in the same order.
void render(PayloadWriter& w, const ContributingFeature& r) {
  w.text("name"_name, r.name)
      .number("value"_name, r.value)
      .number("baseline_median"_name, r.baseline_median)
      .number("baseline_p95"_name, r.baseline_p95)
      .number("contribution"_name, r.contribution);
}

// With no model version and no features, four keys remain: policy_id, anomaly_score, threshold and
// reason. The feature list is left out when empty rather than written as [].
void render(PayloadWriter& w, const ExecutionQuarantined& r) {
  w.text("policy_id"_name, r.policy_id)
      .number("anomaly_score"_name, r.anomaly_score)
      .number("threshold"_name, r.threshold)
      .uuid("model_version"_name, r.model_version)
      .records_if_not_empty("contributing_features"_name, r.contributing_features)
      .text("reason"_name, r.reason);
}

// Both ids are written unconditionally, so a producer that leaves one unset still emits its
// default value; only override_policy_id can be missing.
void render(PayloadWriter& w, const ExecutionResumed& r) {
  w.uuid("quarantined_event_id"_name, r.quarantined_event_id)
      .uuid("lifted_by"_name, r.lifted_by)
      .text("lift_reason"_name, r.lift_reason)
      .text("override_policy_id"_name, r.override_policy_id);
}

// No member is optional, so all six keys appear in every event, with 0 bytes and false written
// out.
void render(PayloadWriter& w, const IntentInferredObserved& r) {
  w.text("intent_objective"_name, r.intent_objective)
      .enumeration("intent_provenance"_name, r.intent_provenance)
      .enumeration("provider"_name, r.provider)
      .text("extraction_path"_name, r.extraction_path)
      .count("body_bytes_inspected"_name, r.body_bytes_inspected)
      .flag("pii_scrubbed"_name, r.pii_scrubbed);
}

}  // namespace internal
}  // namespace halvern::lineage
