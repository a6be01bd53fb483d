// Internal: the single-pass writer behind serialize_lineage_payload.
//
// PayloadWriter writes one JSON object member by member through
// json::ObjectWriter (platform/json_writer.h), in the payloads' vocabulary.
// Every member call names its presence rule: plain calls always write;
// overloads taking std::optional write only when present; *_if_not_empty
// and *_if_not_zero skip empty lists and zero counts. Members are named by
// json::Name literals ("decision"_name), quoted when compiling.
//
// The only member that can fail is a time. The first failure is kept in the
// shared `error` slot; the caller (serialize_lineage_payload) checks it once
// at the end and rolls the buffer back, so member writers go on without
// checking.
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

class PayloadWriter {
 public:
  // Writes the members of `object`, an open object; keeps the first failure in `error`.
  PayloadWriter(json::ObjectWriter& object, std::optional<RenderError>& error) : object_(object), error_(error) {}

  PayloadWriter& text(json::Name name, std::string_view value);
  PayloadWriter& text(json::Name name, const std::string& value) { return text(name, std::string_view(value)); }
  PayloadWriter& text(json::Name name, const std::optional<std::string>& value);
  PayloadWriter& texts(json::Name name, const std::vector<std::string>& values);
  PayloadWriter& texts_if_not_empty(json::Name name, const std::vector<std::string>& values);

  template <Count T>
  PayloadWriter& count(json::Name name, T value);
  template <Count T>
  PayloadWriter& count(json::Name name, const std::optional<T>& value);
  PayloadWriter& count_if_not_zero(json::Name name, std::uint64_t value);

  PayloadWriter& flag(json::Name name, bool value);
  PayloadWriter& flag(json::Name name, std::optional<bool> value);
  PayloadWriter& number(json::Name name, double value);
  PayloadWriter& uuid(json::Name name, const Uuid& value);
  PayloadWriter& uuid(json::Name name, const std::optional<Uuid>& value);
  PayloadWriter& time(json::Name name, UtcTime value);
  PayloadWriter& json_value(json::Name name, const json::Value& value);
  PayloadWriter& json_value(json::Name name, const std::optional<json::Value>& value);
  PayloadWriter& json_value(json::Name name, const json::Object& value);

  // The scope records in their own JSON form (attenuation/scope_json.h); a
  // deadline without a text form fails like any other time.
  PayloadWriter& scope(json::Name name, const RequestedScope& value);
  PayloadWriter& scope(json::Name name, const GrantedScope& value);
  PayloadWriter& scope(json::Name name, const std::optional<GrantedScope>& value);

  template <class Enum>
  PayloadWriter& enumeration(json::Name name, Enum value);
  template <class Enum>
  PayloadWriter& enumeration(json::Name name, const std::optional<Enum>& value);
  template <class Enum>
  PayloadWriter& enumerations(json::Name name, const std::vector<Enum>& values);

  // A nested record, rendered by its render() overload below.
  template <class Record>
  PayloadWriter& record(json::Name name, const Record& value);
  template <class Record>
  PayloadWriter& record(json::Name name, const std::optional<Record>& value);
  template <class Record>
  PayloadWriter& records(json::Name name, const std::vector<Record>& values);
  template <class Record>
  PayloadWriter& records_if_not_empty(json::Name name, const std::vector<Record>& values);

 private:
  // Records the first failure; true when `outcome` is success.
  bool keep_first_failure(std::expected<void, RenderError> outcome);

  json::ObjectWriter& object_;
  std::optional<RenderError>& error_;
};

// Member writers of every record, nested or top level. Each writes the
// record's members into an open object, in the record's order.
void render(PayloadWriter& w, const LineagePrincipal& r);
void render(PayloadWriter& w, const LineageResource& r);
void render(PayloadWriter& w, const ToolCallAction& r);
void render(PayloadWriter& w, const LineageCredential& r);
void render(PayloadWriter& w, const ContributingFeature& r);
void render(PayloadWriter& w, const EnforcementSource& r);
void render(PayloadWriter& w, const LabelsSeen& r);
void render(PayloadWriter& w, const EnforcementCorrelation& r);
void render(PayloadWriter& w, const EnforcementTarget& r);
void render(PayloadWriter& w, const NormalizedEnforcement& r);
void render(PayloadWriter& w, const SourceSignature& r);
void render(PayloadWriter& w, const EnforcementEvidence& r);
void render(PayloadWriter& w, const IngestInfo& r);
void render(PayloadWriter& w, const IngestWindow& r);
void render(PayloadWriter& w, const DroppedByReason& r);

void render(PayloadWriter& w, const ExecutionStarted& r);
void render(PayloadWriter& w, const ToolCallObserved& r);
void render(PayloadWriter& w, const ApiRequestObserved& r);
void render(PayloadWriter& w, const PolicyDecisionMade& r);
void render(PayloadWriter& w, const AgentSpawnObserved& r);
void render(PayloadWriter& w, const ExecutionCompleted& r);
void render(PayloadWriter& w, const ExecutionFailed& r);
void render(PayloadWriter& w, const PlanObserved& r);
void render(PayloadWriter& w, const TlsTerminateObserved& r);
void render(PayloadWriter& w, const TlsHandlingUnavailable& r);
void render(PayloadWriter& w, const CaChainRotated& r);
void render(PayloadWriter& w, const ExecutionQuarantined& r);
void render(PayloadWriter& w, const ExecutionResumed& r);
void render(PayloadWriter& w, const LlmCallInterrupted& r);
void render(PayloadWriter& w, const ConnectTunnelKilled& r);
void render(PayloadWriter& w, const IntentInferredObserved& r);
void render(PayloadWriter& w, const ScopeViolationObserved& r);
void render(PayloadWriter& w, const UngovernedRequestObserved& r);
void render(PayloadWriter& w, const AuditRecordObserved& r);
void render(PayloadWriter& w, const GovernanceNotice& r);
void render(PayloadWriter& w, const GovernanceScopeAttenuated& r);
void render(PayloadWriter& w, const GovernanceSubtreeSevered& r);
void render(PayloadWriter& w, const RunUnattributedObserved& r);
void render(PayloadWriter& w, const ExternalEnforcementObserved& r);
void render(PayloadWriter& w, const ExternalIngestGapObserved& r);

// ---- templates ----

template <Count T>
PayloadWriter& PayloadWriter::count(json::Name name, T value) {
  object_.member(name, value);
  return *this;
}

template <Count T>
PayloadWriter& PayloadWriter::count(json::Name name, const std::optional<T>& value) {
  return value ? count(name, *value) : *this;
}

template <class Enum>
PayloadWriter& PayloadWriter::enumeration(json::Name name, Enum value) {
  return text(name, wire_text(value));
}

template <class Enum>
PayloadWriter& PayloadWriter::enumeration(json::Name name, const std::optional<Enum>& value) {
  return value ? enumeration(name, *value) : *this;
}

template <class Enum>
PayloadWriter& PayloadWriter::enumerations(json::Name name, const std::vector<Enum>& values) {
  object_.array(name, values, [](std::string& out, Enum value) { json::append_string(out, wire_text(value)); });
  return *this;
}

template <class Record>
PayloadWriter& PayloadWriter::record(json::Name name, const Record& value) {
  object_.object(name, [&](json::ObjectWriter& inner) {
    PayloadWriter nested(inner, error_);
    render(nested, value);
  });
  return *this;
}

template <class Record>
PayloadWriter& PayloadWriter::record(json::Name name, const std::optional<Record>& value) {
  return value ? record(name, *value) : *this;
}

template <class Record>
PayloadWriter& PayloadWriter::records(json::Name name, const std::vector<Record>& values) {
  object_.objects(name, values, [this](json::ObjectWriter& element, const Record& value) {
    PayloadWriter nested(element, error_);
    render(nested, value);
  });
  return *this;
}

template <class Record>
PayloadWriter& PayloadWriter::records_if_not_empty(json::Name name, const std::vector<Record>& values) {
  return values.empty() ? *this : records(name, values);
}

}  // namespace halvern::lineage::internal
