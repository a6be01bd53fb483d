// Payloads of what enters the lineage stream from outside: audit rows,
// decisions of external enforcement engines, and ingest gaps. This engine
// never produces them; their JSON forms bind every producer and consumer.
// Keys follow declaration order; an absent optional is left out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json_value.h"
#include "platform/time.h"
#include "platform/uuid.h"

namespace halvern::lineage {

// audit_record_observed. `event_type` is the audit row's own free text and
// `occurred_at` the row's own time, not the lineage event's.
struct AuditRecordObserved {
  std::string event_type{};
  std::string tenant_id{};
  std::string actor_kind{};
  std::optional<Uuid> actor_id{};
  std::string actor_label{};
  std::string source_schema{};
  std::optional<std::string> source_table{};
  std::optional<Uuid> source_row_id{};
  std::string retention_class{};
  UtcTime occurred_at{};
  json::Value payload{};                               // written as held

  friend bool operator==(const AuditRecordObserved&, const AuditRecordObserved&) = default;
};

enum class EnforcementSourceKind : std::uint8_t {
  Vantrel = 0,  // "vantrel"
};

struct EnforcementSource {
  std::string source_id{};
  EnforcementSourceKind kind = EnforcementSourceKind::Vantrel;
  std::string display_name_at_ingest{};
  std::string workload_kind{};

  friend bool operator==(const EnforcementSource&, const EnforcementSource&) = default;
};

enum class CorrelationMode : std::uint8_t {
  Workload = 0,  // "workload"
  Direct = 1,    // "direct"
};

// A present record with no members renders as {}.
struct LabelsSeen {
  std::optional<std::string> tenant{};
  std::optional<std::string> agent{};
  std::optional<std::string> application{};
  std::optional<std::string> launch_id{};

  friend bool operator==(const LabelsSeen&, const LabelsSeen&) = default;
};

struct EnforcementCorrelation {
  CorrelationMode mode = CorrelationMode::Workload;
  std::optional<std::string> workload_id{};
  std::optional<std::string> asserted_execution_id{};
  std::optional<LabelsSeen> labels_seen{};

  friend bool operator==(const EnforcementCorrelation&, const EnforcementCorrelation&) = default;
};

enum class EnforcementCategory : std::uint8_t {
  Network = 0,  // "network"
  L7Http = 1,   // "l7_http"
  Tool = 2,     // "tool"
  Finding = 3,  // "finding"
};

enum class EnforcementVerdict : std::uint8_t {
  Allowed = 0,       // "allowed"
  Denied = 1,        // "denied"
  FailedClosed = 2,  // "failed_closed"
  Observed = 3,      // "observed"
};

// A present record with no members renders as {}.
struct EnforcementTarget {
  std::optional<std::string> host{};
  std::optional<std::uint16_t> port{};
  std::optional<std::string> method{};
  std::optional<std::string> path{};
  std::optional<std::string> mcp_tool{};

  friend bool operator==(const EnforcementTarget&, const EnforcementTarget&) = default;
};

struct NormalizedEnforcement {
  EnforcementCategory category = EnforcementCategory::Network;
  EnforcementVerdict verdict = EnforcementVerdict::Observed;
  std::optional<std::string> engine{};
  std::optional<std::string> policy_name{};
  std::optional<EnforcementTarget> target{};

  friend bool operator==(const NormalizedEnforcement&, const NormalizedEnforcement&) = default;
};

enum class EvidenceFormat : std::uint8_t {
  OcsfJson = 0,             // "ocsf-json"
  VantrelShorthand01 = 1,   // "vantrel-shorthand-0.1"
};

struct SourceSignature {
  std::string alg{};
  std::string kid{};
  std::string sig{};

  friend bool operator==(const SourceSignature&, const SourceSignature&) = default;
};

struct EnforcementEvidence {
  EvidenceFormat format = EvidenceFormat::OcsfJson;
  std::string raw_sha256{};
  std::optional<std::string> raw{};
  std::optional<SourceSignature> source_signature{};
  std::string source_event_id{};
  UtcTime observed_at{};
  UtcTime received_at{};

  friend bool operator==(const EnforcementEvidence&, const EnforcementEvidence&) = default;
};

enum class QuotaState : std::uint8_t {
  Within = 0,   // "within"
  Sampled = 1,  // "sampled"
};

struct IngestInfo {
  std::uint32_t ingest_version = 0;
  QuotaState quota_state = QuotaState::Within;

  friend bool operator==(const IngestInfo&, const IngestInfo&) = default;
};

// external_enforcement_observed. `ocsf` keeps insertion order; {} when empty.
struct ExternalEnforcementObserved {
  EnforcementSource source{};
  EnforcementCorrelation correlation{};
  json::Object ocsf{};
  NormalizedEnforcement normalized{};
  EnforcementEvidence evidence{};
  IngestInfo ingest{};

  friend bool operator==(const ExternalEnforcementObserved&, const ExternalEnforcementObserved&) = default;
};

struct IngestWindow {
  UtcTime start{};
  UtcTime end{};

  friend bool operator==(const IngestWindow&, const IngestWindow&) = default;
};

// The first five counts are always written, the last two only when not zero.
struct DroppedByReason {
  std::uint64_t quota = 0;
  std::uint64_t queue_full = 0;
  std::uint64_t validation = 0;
  std::uint64_t source_reported_loss = 0;
  std::uint64_t stream_out_of_range = 0;
  std::uint64_t dead_letter = 0;                     // if not zero
  std::uint64_t workload_unwatched = 0;              // if not zero

  friend bool operator==(const DroppedByReason&, const DroppedByReason&) = default;
};

// external_ingest_gap_observed
struct ExternalIngestGapObserved {
  std::string source_id{};
  IngestWindow window{};
  DroppedByReason dropped_by_reason{};
  std::optional<std::string> first_source_event_id{};
  std::optional<std::string> last_source_event_id{};
  std::uint32_t ingest_version = 0;

  friend bool operator==(const ExternalIngestGapObserved&, const ExternalIngestGapObserved&) = default;
};

[[nodiscard]] std::string_view wire_text(EnforcementSourceKind value);
[[nodiscard]] std::string_view wire_text(CorrelationMode value);
[[nodiscard]] std::string_view wire_text(EnforcementCategory value);
[[nodiscard]] std::string_view wire_text(EnforcementVerdict value);
[[nodiscard]] std::string_view wire_text(EvidenceFormat value);
[[nodiscard]] std::string_view wire_text(QuotaState value);

}  // namespace halvern::lineage
