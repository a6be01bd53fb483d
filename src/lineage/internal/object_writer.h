// Internal: the single-pass writer behind serialize_lineage_payload.
//
// ObjectWriter appends one JSON object member by member to the caller's
// buffer. Every member call names its presence rule: plain calls always write;
// overloads taking std::optional write only when present; *_if_not_empty and
// *_if_not_zero skip empty lists and zero counts. Keys are fixed ASCII member
// names and are written without escaping.
//
// The only member that can fail is a time. The first failure is kept in the
// shared `error` slot; the caller (serialize_lineage_payload) checks it once at
// the end and rolls the buffer back, so member writers go on without checking.
#pragma once

#include <concepts>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lineage/payload.h"
#include "platform/json_value.h"
#include "platform/json_writer.h"
#include "platform/time.h"
#include "platform/uuid.h"

namespace halvern::lineage::internal {

// An unsigned integer member (bool excluded: it is a flag).
template <class T>
concept Count = std::unsigned_integral<T> && !std::same_as<T, bool>;

// Whether a time has a text form (see serialize_lineage_payload for limits).
[[nodiscard]] std::expected<void, RenderError> check_writable(UtcTime time);

class ObjectWriter {
 public:
  // Writes the opening brace.
  ObjectWriter(std::string& out, std::optional<RenderError>& error);
  // Writes the closing brace.
  void close() { out_.push_back('}'); }

  ObjectWriter& text(std::string_view key, std::string_view value);
  ObjectWriter& text(std::string_view key, const std::string& value) { return text(key, std::string_view(value)); }
  ObjectWriter& text(std::string_view key, const std::optional<std::string>& value);
  ObjectWriter& texts(std::string_view key, const std::vector<std::string>& values);
  ObjectWriter& texts_if_not_empty(std::string_view key, const std::vector<std::string>& values);

  template <Count T>
  ObjectWriter& count(std::string_view key, T value);
  template <Count T>
  ObjectWriter& count(std::string_view key, const std::optional<T>& value);
  ObjectWriter& count_if_not_zero(std::string_view key, std::uint64_t value);

  ObjectWriter& flag(std::string_view key, bool value);
  ObjectWriter& flag(std::string_view key, std::optional<bool> value);
  ObjectWriter& number(std::string_view key, double value);
  ObjectWriter& uuid(std::string_view key, const Uuid& value);
  ObjectWriter& uuid(std::string_view key, const std::optional<Uuid>& value);
  ObjectWriter& time(std::string_view key, UtcTime value);
  ObjectWriter& json_value(std::string_view key, const json::Value& value);
  ObjectWriter& json_value(std::string_view key, const std::optional<json::Value>& value);
  ObjectWriter& json_value(std::string_view key, const json::Object& value);

  // The scope records in their own JSON form (attenuation/scope_json.h); a
  // deadline without a text form fails like any other time.
  ObjectWriter& scope(std::string_view key, const RequestedScope& value);
  ObjectWriter& scope(std::string_view key, const GrantedScope& value);
  ObjectWriter& scope(std::string_view key, const std::optional<GrantedScope>& value);

  template <class Enum>
  ObjectWriter& enumeration(std::string_view key, Enum value);
  template <class Enum>
  ObjectWriter& enumeration(std::string_view key, const std::optional<Enum>& value);
  template <class Enum>
  ObjectWriter& enumerations(std::string_view key, const std::vector<Enum>& values);

  // A nested record, rendered by its render() overload below.
  template <class Record>
  ObjectWriter& record(std::string_view key, const Record& value);
  template <class Record>
  ObjectWriter& record(std::string_view key, const std::optional<Record>& value);
  template <class Record>
  ObjectWriter& records(std::string_view key, const std::vector<Record>& values);
  template <class Record>
  ObjectWriter& records_if_not_empty(std::string_view key, const std::vector<Record>& values);

 private:
  void key(std::string_view name);
  // Records the first failure; true when `outcome` is success.
  bool keep_first_failure(std::expected<void, RenderError> outcome);
  void append_unsigned(std::uint64_t value);

  std::string& out_;
  std::optional<RenderError>& error_;
  bool first_ = true;
};

// Member writers of every record, nested or top level. Each writes the
// record's members into an open object, in the record's order.
void render(ObjectWriter& w, const LineagePrincipal& r);
void render(ObjectWriter& w, const LineageResource& r);
void render(ObjectWriter& w, const ToolCallAction& r);
void render(ObjectWriter& w, const LineageCredential& r);
void render(ObjectWriter& w, const ContributingFeature& r);
void render(ObjectWriter& w, const EnforcementSource& r);
void render(ObjectWriter& w, const LabelsSeen& r);
void render(ObjectWriter& w, const EnforcementCorrelation& r);
void render(ObjectWriter& w, const EnforcementTarget& r);
void render(ObjectWriter& w, const NormalizedEnforcement& r);
void render(ObjectWriter& w, const SourceSignature& r);
void render(ObjectWriter& w, const EnforcementEvidence& r);
void render(ObjectWriter& w, const IngestInfo& r);
void render(ObjectWriter& w, const IngestWindow& r);
void render(ObjectWriter& w, const DroppedByReason& r);

void render(ObjectWriter& w, const ExecutionStarted& r);
void render(ObjectWriter& w, const ToolCallObserved& r);
void render(ObjectWriter& w, const ApiRequestObserved& r);
void render(ObjectWriter& w, const PolicyDecisionMade& r);
void render(ObjectWriter& w, const AgentSpawnObserved& r);
void render(ObjectWriter& w, const ExecutionCompleted& r);
void render(ObjectWriter& w, const ExecutionFailed& r);
void render(ObjectWriter& w, const PlanObserved& r);
void render(ObjectWriter& w, const TlsTerminateObserved& r);
void render(ObjectWriter& w, const TlsHandlingUnavailable& r);
void render(ObjectWriter& w, const CaChainRotated& r);
void render(ObjectWriter& w, const ExecutionQuarantined& r);
void render(ObjectWriter& w, const ExecutionResumed& r);
void render(ObjectWriter& w, const LlmCallInterrupted& r);
void render(ObjectWriter& w, const ConnectTunnelKilled& r);
void render(ObjectWriter& w, const IntentInferredObserved& r);
void render(ObjectWriter& w, const ScopeViolationObserved& r);
void render(ObjectWriter& w, const UngovernedRequestObserved& r);
void render(ObjectWriter& w, const AuditRecordObserved& r);
void render(ObjectWriter& w, const GovernanceNotice& r);
void render(ObjectWriter& w, const GovernanceScopeAttenuated& r);
void render(ObjectWriter& w, const GovernanceSubtreeSevered& r);
void render(ObjectWriter& w, const RunUnattributedObserved& r);
void render(ObjectWriter& w, const ExternalEnforcementObserved& r);
void render(ObjectWriter& w, const ExternalIngestGapObserved& r);

// ---- templates ----

template <Count T>
ObjectWriter& ObjectWriter::count(std::string_view name, T value) {
  key(name);
  append_unsigned(value);
  return *this;
}

template <Count T>
ObjectWriter& ObjectWriter::count(std::string_view name, const std::optional<T>& value) {
  return value ? count(name, *value) : *this;
}

template <class Enum>
ObjectWriter& ObjectWriter::enumeration(std::string_view name, Enum value) {
  return text(name, wire_text(value));
}

template <class Enum>
ObjectWriter& ObjectWriter::enumeration(std::string_view name, const std::optional<Enum>& value) {
  return value ? enumeration(name, *value) : *this;
}

template <class Enum>
ObjectWriter& ObjectWriter::enumerations(std::string_view name, const std::vector<Enum>& values) {
  key(name);
  out_.push_back('[');
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i != 0) out_.push_back(',');
    json::append_string(out_, wire_text(values[i]));
  }
  out_.push_back(']');
  return *this;
}

template <class Record>
ObjectWriter& ObjectWriter::record(std::string_view name, const Record& value) {
  key(name);
  ObjectWriter nested(out_, error_);
  render(nested, value);
  nested.close();
  return *this;
}

template <class Record>
ObjectWriter& ObjectWriter::record(std::string_view name, const std::optional<Record>& value) {
  return value ? record(name, *value) : *this;
}

template <class Record>
ObjectWriter& ObjectWriter::records(std::string_view name, const std::vector<Record>& values) {
  key(name);
  out_.push_back('[');
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i != 0) out_.push_back(',');
    ObjectWriter element(out_, error_);
    render(element, values[i]);
    element.close();
  }
  out_.push_back(']');
  return *this;
}

template <class Record>
ObjectWriter& ObjectWriter::records_if_not_empty(std::string_view name, const std::vector<Record>& values) {
  return values.empty() ? *this : records(name, values);
}

}  // namespace halvern::lineage::internal
