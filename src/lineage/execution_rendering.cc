// JSON members of the execution, tool and agent payloads. Covered by
// tests/lineage/payload_rendering_test.cc.
#include "lineage/execution_payloads.h"
#include "lineage/internal/object_writer.h"

namespace halvern::lineage {

std::string_view wire_text(PlanKind value) {
  switch (value) {
    case PlanKind::Upfront: return "upfront";
    case PlanKind::Incremental: return "incremental";
    case PlanKind::Inferred: return "inferred";
  }
  return {};
}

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

void render(ObjectWriter& w, const ExecutionStarted& r) {
  w.record("principal", r.principal)
      .text("intent_category", r.intent_category)
      .text("intent_objective", r.intent_objective)
      .enumeration("intent_provenance", r.intent_provenance)
      .text("goal_id", r.goal_id)
      .text("delegation_chain_id", r.delegation_chain_id)
      .count("depth", r.depth);
}

void render(ObjectWriter& w, const ToolCallAction& r) {
  w.text("action", r.action).text("http_method", r.http_method);
}

void render(ObjectWriter& w, const ToolCallObserved& r) {
  w.record("tool", r.tool)
      .record("action", r.action)
      .text("decision", r.decision)
      .text("determining_policy", r.determining_policy)
      .text("input_summary", r.input_summary)
      .text("arg_key_summary", r.arg_key_summary)
      .count("duration_ms", r.duration_ms);
}

void render(ObjectWriter& w, const LineageCredential& r) {
  w.text("sct_id", r.sct_id)
      .text("secret_ref", r.secret_ref)
      .text("backend", r.backend)
      .text("ksb_decision_id", r.ksb_decision_id)
      .text("apdp_decision_id", r.apdp_decision_id);
}

void render(ObjectWriter& w, const ApiRequestObserved& r) {
  w.record("resource", r.resource)
      .text("method", r.method)
      .text("path", r.path)
      .count("response_status", r.response_status)
      .record("credential", r.credential)
      .count("fields_scrubbed", r.fields_scrubbed)
      .count("pii_redacted", r.pii_redacted)
      .count("duration_ms", r.duration_ms);
}

void render(ObjectWriter& w, const AgentSpawnObserved& r) {
  w.record("spawned_agent", r.spawned_agent)
      .record("spawner", r.spawner)
      .text("child_execution_id", r.child_execution_id)
      .json_value("delegation_scope", r.delegation_scope)
      .scope("granted_scope", r.granted_scope)
      .text("reason", r.reason);
}

void render(ObjectWriter& w, const ExecutionCompleted& r) {
  w.count("duration_ms", r.duration_ms)
      .count("actions_taken", r.actions_taken)
      .count("actions_denied", r.actions_denied)
      .texts_if_not_empty("tools_used", r.tools_used)
      .text("outcome", r.outcome)
      .texts_if_not_empty("scrubbing_fields_removed", r.scrubbing_fields_removed)
      .texts_if_not_empty("pii_patterns_redacted", r.pii_patterns_redacted);
}

void render(ObjectWriter& w, const ExecutionFailed& r) {
  w.count("duration_ms", r.duration_ms)
      .text("error", r.error)
      .text("error_type", r.error_type)
      .flag("policy_denied", r.policy_denied)
      .text("determining_policy", r.determining_policy)
      .texts_if_not_empty("scrubbing_fields_removed", r.scrubbing_fields_removed)
      .texts_if_not_empty("pii_patterns_redacted", r.pii_patterns_redacted);
}

void render(ObjectWriter& w, const PlanObserved& r) {
  w.texts("intended_tools", r.intended_tools)
      .enumeration("plan_kind", r.plan_kind)
      .text("rationale", r.rationale);
}

void render(ObjectWriter& w, const ContributingFeature& r) {
  w.text("name", r.name)
      .number("value", r.value)
      .number("baseline_median", r.baseline_median)
      .number("baseline_p95", r.baseline_p95)
      .number("contribution", r.contribution);
}

void render(ObjectWriter& w, const ExecutionQuarantined& r) {
  w.text("policy_id", r.policy_id)
      .number("anomaly_score", r.anomaly_score)
      .number("threshold", r.threshold)
      .uuid("model_version", r.model_version)
      .records_if_not_empty("contributing_features", r.contributing_features)
      .text("reason", r.reason);
}

void render(ObjectWriter& w, const ExecutionResumed& r) {
  w.uuid("quarantined_event_id", r.quarantined_event_id)
      .uuid("lifted_by", r.lifted_by)
      .text("lift_reason", r.lift_reason)
      .text("override_policy_id", r.override_policy_id);
}

void render(ObjectWriter& w, const IntentInferredObserved& r) {
  w.text("intent_objective", r.intent_objective)
      .enumeration("intent_provenance", r.intent_provenance)
      .enumeration("provider", r.provider)
      .text("extraction_path", r.extraction_path)
      .count("body_bytes_inspected", r.body_bytes_inspected)
      .flag("pii_scrubbed", r.pii_scrubbed);
}

}  // namespace internal
}  // namespace halvern::lineage
