// The 27 kinds of lineage event and their names.
//
// The numeric values are part of the shared lineage vocabulary: they are the
// order of the payload alternatives (payload.h) and must never be renumbered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace halvern::lineage {

enum class LineageEventType : std::uint8_t {
  ExecutionStarted = 0,
  ToolCallObserved = 1,
  ApiRequestObserved = 2,
  PolicyDecisionMade = 3,
  AgentSpawnObserved = 4,
  ExecutionCompleted = 5,
  ExecutionFailed = 6,
  PlanObserved = 7,
  TlsTerminateObserved = 8,
  TlsHandlingUnavailable = 9,
  CaChainRotated = 10,
  ExecutionQuarantined = 11,
  ExecutionResumed = 12,
  LlmCallInterrupted = 13,
  ConnectTunnelKilled = 14,
  IntentInferredObserved = 15,
  ScopeViolationObserved = 16,
  UngovernedRequestObserved = 17,
  AuditRecordObserved = 18,
  AgentTrustRevokeRequested = 19,
  GovernanceEscalationRaised = 20,
  GovernancePolicyObserved = 21,
  GovernanceScopeAttenuated = 22,
  GovernanceSubtreeSevered = 23,
  RunUnattributedObserved = 24,
  ExternalEnforcementObserved = 25,
  ExternalIngestGapObserved = 26,
};

inline constexpr std::size_t kLineageEventTypeCount = 27;
static_assert(static_cast<std::size_t>(LineageEventType::ExternalIngestGapObserved) + 1 == kLineageEventTypeCount,
              "the types are numbered from 0 without gaps, and the count covers them");

// The snake_case name ("execution_started" ... "external_ingest_gap_observed"),
// the name of the type everywhere in the system. An out-of-range value (only
// reachable through a bad cast) yields an empty view.
[[nodiscard]] std::string_view event_type_name(LineageEventType type);

}  // namespace halvern::lineage
