// The payload of a lineage event, one record per event type, and its JSON
// rendering: the wire form that every publisher hands on.
//
// The alternative index of a LineagePayload IS its event type: alternative N
// belongs to LineageEventType N. GovernanceNotice serves three types (19, 20,
// 21), so it appears three times; build those with std::in_place_index or
// LineageEvent::governance_notice.
#pragma once

#include <expected>
#include <string>
#include <type_traits>
#include <variant>

#include "lineage/event_type.h"
#include "lineage/execution_payloads.h"
#include "lineage/governance_payloads.h"
#include "lineage/ingest_payloads.h"
#include "lineage/network_payloads.h"

namespace halvern::lineage {

using LineagePayload = std::variant<
    ExecutionStarted,             // 0
    ToolCallObserved,             // 1
    ApiRequestObserved,           // 2
    PolicyDecisionMade,           // 3
    AgentSpawnObserved,           // 4
    ExecutionCompleted,           // 5
    ExecutionFailed,              // 6
    PlanObserved,                 // 7
    TlsTerminateObserved,         // 8
    TlsHandlingUnavailable,       // 9
    CaChainRotated,               // 10
    ExecutionQuarantined,         // 11
    ExecutionResumed,             // 12
    LlmCallInterrupted,           // 13
    ConnectTunnelKilled,          // 14
    IntentInferredObserved,       // 15
    ScopeViolationObserved,       // 16
    UngovernedRequestObserved,    // 17
    AuditRecordObserved,          // 18
    GovernanceNotice,             // 19 agent_trust_revoke_requested
    GovernanceNotice,             // 20 governance_escalation_raised
    GovernanceNotice,             // 21 governance_policy_observed
    GovernanceScopeAttenuated,    // 22
    GovernanceSubtreeSevered,     // 23
    RunUnattributedObserved,      // 24
    ExternalEnforcementObserved,  // 25
    ExternalIngestGapObserved>;   // 26

static_assert(std::variant_size_v<LineagePayload> == kLineageEventTypeCount);

// Whether alternative `type` of LineagePayload is `Payload`: checked for
// every type below, so that a list put out of order fails to compile
// instead of giving events the wrong type.
template <LineageEventType type, typename Payload>
inline constexpr bool kPayloadOfType =
    std::is_same_v<std::variant_alternative_t<static_cast<std::size_t>(type), LineagePayload>, Payload>;

static_assert(kPayloadOfType<LineageEventType::ExecutionStarted, ExecutionStarted> &&
              kPayloadOfType<LineageEventType::ToolCallObserved, ToolCallObserved> &&
              kPayloadOfType<LineageEventType::ApiRequestObserved, ApiRequestObserved> &&
              kPayloadOfType<LineageEventType::PolicyDecisionMade, PolicyDecisionMade> &&
              kPayloadOfType<LineageEventType::AgentSpawnObserved, AgentSpawnObserved> &&
              kPayloadOfType<LineageEventType::ExecutionCompleted, ExecutionCompleted> &&
              kPayloadOfType<LineageEventType::ExecutionFailed, ExecutionFailed> &&
              kPayloadOfType<LineageEventType::PlanObserved, PlanObserved> &&
              kPayloadOfType<LineageEventType::TlsTerminateObserved, TlsTerminateObserved> &&
              kPayloadOfType<LineageEventType::TlsHandlingUnavailable, TlsHandlingUnavailable> &&
              kPayloadOfType<LineageEventType::CaChainRotated, CaChainRotated> &&
              kPayloadOfType<LineageEventType::ExecutionQuarantined, ExecutionQuarantined> &&
              kPayloadOfType<LineageEventType::ExecutionResumed, ExecutionResumed> &&
              kPayloadOfType<LineageEventType::LlmCallInterrupted, LlmCallInterrupted> &&
              kPayloadOfType<LineageEventType::ConnectTunnelKilled, ConnectTunnelKilled> &&
              kPayloadOfType<LineageEventType::IntentInferredObserved, IntentInferredObserved> &&
              kPayloadOfType<LineageEventType::ScopeViolationObserved, ScopeViolationObserved> &&
              kPayloadOfType<LineageEventType::UngovernedRequestObserved, UngovernedRequestObserved> &&
              kPayloadOfType<LineageEventType::AuditRecordObserved, AuditRecordObserved> &&
              kPayloadOfType<LineageEventType::AgentTrustRevokeRequested, GovernanceNotice> &&
              kPayloadOfType<LineageEventType::GovernanceEscalationRaised, GovernanceNotice> &&
              kPayloadOfType<LineageEventType::GovernancePolicyObserved, GovernanceNotice> &&
              kPayloadOfType<LineageEventType::GovernanceScopeAttenuated, GovernanceScopeAttenuated> &&
              kPayloadOfType<LineageEventType::GovernanceSubtreeSevered, GovernanceSubtreeSevered> &&
              kPayloadOfType<LineageEventType::RunUnattributedObserved, RunUnattributedObserved> &&
              kPayloadOfType<LineageEventType::ExternalEnforcementObserved, ExternalEnforcementObserved> &&
              kPayloadOfType<LineageEventType::ExternalIngestGapObserved, ExternalIngestGapObserved>,
              "alternative N of LineagePayload is the payload of LineageEventType N");

// The event type the payload belongs to.
[[nodiscard]] inline LineageEventType payload_event_type(const LineagePayload& payload) {
  return static_cast<LineageEventType>(payload.index());
}

// A payload of the given type with every member at its default: texts and
// lists empty, optionals absent, numbers zero. Precondition: `type` is one of
// the 27 values (an out-of-range cast yields an execution_started payload).
[[nodiscard]] LineagePayload default_payload(LineageEventType type);

struct RenderError {
  std::string message;

  friend bool operator==(const RenderError&, const RenderError&) = default;
};

// Appends the payload as one compact JSON object to `out`: keys in member
// order, absent optionals and the members whose rule is "if not empty" / "if
// not zero" left out, texts escaped, doubles in shortest round-trip form
// ("3.0", "0.1", "1e16", NaN as null), UUIDs lower-case hyphenated, times as
// RFC 3339 UTC ending in "Z" with a 0/3/6/9-digit fraction, JSON values as held.
//
// Fails only on a time it cannot write: nanoseconds beyond a second plus a
// leap second, a leap second anywhere but second 59 of a minute, or a year
// outside -262143..262142. On failure `out` is left exactly as it was passed
// in, never holding half an object. Thread-safe: reads only its arguments.
[[nodiscard]] std::expected<void, RenderError> serialize_lineage_payload(const LineagePayload& payload,
                                                                         std::string& out);

// Convenience: the rendering as a fresh string.
[[nodiscard]] std::expected<std::string, RenderError> render_lineage_payload(const LineagePayload& payload);

}  // namespace halvern::lineage
