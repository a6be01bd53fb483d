// JSON members of the audit record and external ingest payloads. Covered by
// tests/lineage/payload_rendering_test.cc.
#include "lineage/ingest_payloads.h"
#include "lineage/internal/payload_writer.h"

namespace halvern::lineage {

// The wire_text overloads stand in the enums' own namespace, outside internal, so the writer's
// enumeration template finds the matching one by argument-dependent lookup. A value outside the
// enumerators yields an empty view.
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

// A NormalizedEnforcement whose verdict was never set renders as "observed", its default, and not
// as "allowed", although Allowed is the zero value.
std::string_view wire_text(EnforcementVerdict value) {
  switch (value) {
    case EnforcementVerdict::Allowed: return "allowed";
    case EnforcementVerdict::Denied: return "denied";
    case EnforcementVerdict::FailedClosed: return "failed_closed";
    case EnforcementVerdict::Observed: return "observed";
  }
  return {};
}

// These texts can't be derived from the enumerator names: they use hyphens, and VantrelShorthand01
// carries a dotted version at its end.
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

using namespace json::literals;

// The three optional members (actor_id, source_table, source_row_id) vanish with their keys when
// absent, while an empty actor_label is still written as "". An occurred_at without a text form
// fails the whole payload, not just this member.
void render(PayloadWriter& w, const AuditRecordObserved& r) {
  w.text("event_type"_name, r.event_type)
      .text("tenant_id"_name, r.tenant_id)
      .text("actor_kind"_name, r.actor_kind)
      .uuid("actor_id"_name, r.actor_id)
      .text("actor_label"_name, r.actor_label)
      .text("source_schema"_name, r.source_schema)
      .text("source_table"_name, r.source_table)
      .uuid("source_row_id"_name, r.source_row_id)
      .text("retention_class"_name, r.retention_class)
      .time("occurred_at"_name, r.occurred_at)
      .json_value("payload"_name, r.payload);
}

void render(PayloadWriter& w, const EnforcementSource& r) {
  w.text("source_id"_name, r.source_id)
      .enumeration("kind"_name, r.kind)
      .text("display_name_at_ingest"_name, r.display_name_at_ingest)
      .text("workload_kind"_name, r.workload_kind);
}

// All four members are optional, so the writer can reach the closing brace without a single key,
// which gives {}.
void render(PayloadWriter& w, const LabelsSeen& r) {
  w.text("tenant"_name, r.tenant)
      .text("agent"_name, r.agent)
      .text("application"_name, r.application)
      .text("launch_id"_name, r.launch_id);
}

// labels_seen has three outcomes: no key when the record is absent, "labels_seen":{} when it is
// present but empty, and an object with just the labels that were set otherwise. Readers can tell
// the first two apart.
void render(PayloadWriter& w, const EnforcementCorrelation& r) {
  w.enumeration("mode"_name, r.mode)
      .text("workload_id"_name, r.workload_id)
      .text("asserted_execution_id"_name, r.asserted_execution_id)
      .record("labels_seen"_name, r.labels_seen);
}

// Presence decides, not the value: a port holding 0 is written as "port":0, and only an unset port
// leaves the key out.
void render(PayloadWriter& w, const EnforcementTarget& r) {
  w.text("host"_name, r.host)
      .count("port"_name, r.port)
      .text("method"_name, r.method)
      .text("path"_name, r.path)
      .text("mcp_tool"_name, r.mcp_tool);
}

void render(PayloadWriter& w, const NormalizedEnforcement& r) {
  w.enumeration("category"_name, r.category)
      .enumeration("verdict"_name, r.verdict)
      .text("engine"_name, r.engine)
      .text("policy_name"_name, r.policy_name)
      .record("target"_name, r.target);
}

void render(PayloadWriter& w, const SourceSignature& r) {
  w.text("alg"_name, r.alg).text("kid"_name, r.kid).text("sig"_name, r.sig);
}

// raw_sha256 is written whether or not raw is present, so evidence can carry the digest without
// the raw text. Both times can fail; if both do, the error kept is that of observed_at, because it
// is written first.
void render(PayloadWriter& w, const EnforcementEvidence& r) {
  w.enumeration("format"_name, r.format)
      .text("raw_sha256"_name, r.raw_sha256)
      .text("raw"_name, r.raw)
      .record("source_signature"_name, r.source_signature)
      .text("source_event_id"_name, r.source_event_id)
      .time("observed_at"_name, r.observed_at)
      .time("received_at"_name, r.received_at);
}

void render(PayloadWriter& w, const IngestInfo& r) {
  w.count("ingest_version"_name, r.ingest_version).enumeration("quota_state"_name, r.quota_state);
}

// Each record call opens a nested object on the same buffer and error slot, so a bad time deep
// inside evidence still reaches the single check at the end. ocsf takes the json::Object overload,
// which writes its members in their held order.
void render(PayloadWriter& w, const ExternalEnforcementObserved& r) {
  w.record("source"_name, r.source)
      .record("correlation"_name, r.correlation)
      .json_value("ocsf"_name, r.ocsf)
      .record("normalized"_name, r.normalized)
      .record("evidence"_name, r.evidence)
      .record("ingest"_name, r.ingest);
}

// If neither bound can be written, the error reported is the one for start.
void render(PayloadWriter& w, const IngestWindow& r) { w.time("start"_name, r.start).time("end"_name, r.end); }

// With quota 3 and all else zero the result is
// {"quota":3,"queue_full":0,"validation":0,"source_reported_loss":0,"stream_out_of_range":0}. A
// missing dead_letter or workload_unwatched therefore means zero, and switching either to count
// would change the JSON of existing payloads.
void render(PayloadWriter& w, const DroppedByReason& r) {
  w.count("quota"_name, r.quota)
      .count("queue_full"_name, r.queue_full)
      .count("validation"_name, r.validation)
      .count("source_reported_loss"_name, r.source_reported_loss)
      .count("stream_out_of_range"_name, r.stream_out_of_range)
      .count_if_not_zero("dead_letter"_name, r.dead_letter)
      .count_if_not_zero("workload_unwatched"_name, r.workload_unwatched);
}

// The two event ids are independent optionals, so either can appear without the other.
// ingest_version is a direct member here, whereas an enforcement payload nests it under "ingest".
void render(PayloadWriter& w, const ExternalIngestGapObserved& r) {
  w.text("source_id"_name, r.source_id)
      .record("window"_name, r.window)
      .record("dropped_by_reason"_name, r.dropped_by_reason)
      .text("first_source_event_id"_name, r.first_source_event_id)
      .text("last_source_event_id"_name, r.last_source_event_id)
      .count("ingest_version"_name, r.ingest_version);
}

}  // namespace internal
}  // namespace halvern::lineage
