// JSON members of the audit record and external ingest payloads. Covered by
// tests/lineage/payload_rendering_test.cc.
#include "lineage/ingest_payloads.h"
#include "lineage/internal/object_writer.h"

namespace halvern::lineage {

std::string_view wire_text(EnforcementSourceKind value) {
  switch (value) {
    case EnforcementSourceKind::Vantrel: return "vantrel";
  }
  return {};
}

std::string_view wire_text(CorrelationMode value) {
  switch (value) {
    case CorrelationMode::Workload: return "workload";
    case CorrelationMode::Direct: return "direct";
  }
  return {};
}

std::string_view wire_text(EnforcementCategory value) {
  switch (value) {
    case EnforcementCategory::Network: return "network";
    case EnforcementCategory::L7Http: return "l7_http";
    case EnforcementCategory::Tool: return "tool";
    case EnforcementCategory::Finding: return "finding";
  }
  return {};
}

std::string_view wire_text(EnforcementVerdict value) {
  switch (value) {
    case EnforcementVerdict::Allowed: return "allowed";
    case EnforcementVerdict::Denied: return "denied";
    case EnforcementVerdict::FailedClosed: return "failed_closed";
    case EnforcementVerdict::Observed: return "observed";
  }
  return {};
}

std::string_view wire_text(EvidenceFormat value) {
  switch (value) {
    case EvidenceFormat::OcsfJson: return "ocsf-json";
    case EvidenceFormat::VantrelShorthand01: return "vantrel-shorthand-0.1";
  }
  return {};
}

std::string_view wire_text(QuotaState value) {
  switch (value) {
    case QuotaState::Within: return "within";
    case QuotaState::Sampled: return "sampled";
  }
  return {};
}

namespace internal {

void render(ObjectWriter& w, const AuditRecordObserved& r) {
  w.text("event_type", r.event_type)
      .text("tenant_id", r.tenant_id)
      .text("actor_kind", r.actor_kind)
      .uuid("actor_id", r.actor_id)
      .text("actor_label", r.actor_label)
      .text("source_schema", r.source_schema)
      .text("source_table", r.source_table)
      .uuid("source_row_id", r.source_row_id)
      .text("retention_class", r.retention_class)
      .time("occurred_at", r.occurred_at)
      .json_value("payload", r.payload);
}

void render(ObjectWriter& w, const EnforcementSource& r) {
  w.text("source_id", r.source_id)
      .enumeration("kind", r.kind)
      .text("display_name_at_ingest", r.display_name_at_ingest)
      .text("workload_kind", r.workload_kind);
}

void render(ObjectWriter& w, const LabelsSeen& r) {
  w.text("tenant", r.tenant)
      .text("agent", r.agent)
      .text("application", r.application)
      .text("launch_id", r.launch_id);
}

void render(ObjectWriter& w, const EnforcementCorrelation& r) {
  w.enumeration("mode", r.mode)
      .text("workload_id", r.workload_id)
      .text("asserted_execution_id", r.asserted_execution_id)
      .record("labels_seen", r.labels_seen);
}

void render(ObjectWriter& w, const EnforcementTarget& r) {
  w.text("host", r.host)
      .count("port", r.port)
      .text("method", r.method)
      .text("path", r.path)
      .text("mcp_tool", r.mcp_tool);
}

void render(ObjectWriter& w, const NormalizedEnforcement& r) {
  w.enumeration("category", r.category)
      .enumeration("verdict", r.verdict)
      .text("engine", r.engine)
      .text("policy_name", r.policy_name)
      .record("target", r.target);
}

void render(ObjectWriter& w, const SourceSignature& r) {
  w.text("alg", r.alg).text("kid", r.kid).text("sig", r.sig);
}

void render(ObjectWriter& w, const EnforcementEvidence& r) {
  w.enumeration("format", r.format)
      .text("raw_sha256", r.raw_sha256)
      .text("raw", r.raw)
      .record("source_signature", r.source_signature)
      .text("source_event_id", r.source_event_id)
      .time("observed_at", r.observed_at)
      .time("received_at", r.received_at);
}

void render(ObjectWriter& w, const IngestInfo& r) {
  w.count("ingest_version", r.ingest_version).enumeration("quota_state", r.quota_state);
}

void render(ObjectWriter& w, const ExternalEnforcementObserved& r) {
  w.record("source", r.source)
      .record("correlation", r.correlation)
      .json_value("ocsf", r.ocsf)
      .record("normalized", r.normalized)
      .record("evidence", r.evidence)
      .record("ingest", r.ingest);
}

void render(ObjectWriter& w, const IngestWindow& r) { w.time("start", r.start).time("end", r.end); }

void render(ObjectWriter& w, const DroppedByReason& r) {
  w.count("quota", r.quota)
      .count("queue_full", r.queue_full)
      .count("validation", r.validation)
      .count("source_reported_loss", r.source_reported_loss)
      .count("stream_out_of_range", r.stream_out_of_range)
      .count_if_not_zero("dead_letter", r.dead_letter)
      .count_if_not_zero("workload_unwatched", r.workload_unwatched);
}

void render(ObjectWriter& w, const ExternalIngestGapObserved& r) {
  w.text("source_id", r.source_id)
      .record("window", r.window)
      .record("dropped_by_reason", r.dropped_by_reason)
      .text("first_source_event_id", r.first_source_event_id)
      .text("last_source_event_id", r.last_source_event_id)
      .count("ingest_version", r.ingest_version);
}

}  // namespace internal
}  // namespace halvern::lineage
