// LineageEvent: one thing the authorization system decided or observed, as an
// envelope (identifiers, times, request context) plus one typed payload.
//
// The envelope has no external form; publishers render only the payload
// (payload.h). An event is a plain value: built, completed by its producer,
// handed to a publisher by reference, released by the producer. Nothing is
// shared or locked; constructors may run on any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lineage/event_type.h"
#include "lineage/payload.h"
#include "platform/json_value.h"
#include "platform/time.h"

namespace halvern::lineage {

// The emitting path, written as the single `source` entry of an event's details.
enum class EventSource : std::uint8_t {
  Authz,         // "ve-dera.authz": every decision and every early denial
  Escalate,      // "ve-dera.authz.escalate"
  Observe,       // "ve-dera.authz.observe"
  Attenuate,     // "ve-dera.authz.attenuate"
  SeverSubtree,  // "ve-dera.authz.sever_subtree"
  Revoke,        // "ve-dera.authz.revoke"
  SpawnHandler,  // "ve-dera.spawn_handler": scope violation of a sub-agent
};

[[nodiscard]] std::string_view source_text(EventSource source);

// The three event types that carry a GovernanceNotice.
enum class GovernanceNoticeKind : std::uint8_t {
  TrustRevokeRequested,  // agent_trust_revoke_requested
  EscalationRaised,      // governance_escalation_raised
  PolicyObserved,        // governance_policy_observed
};

struct LineageEvent {
  // A new envelope: event_id "evt_" + a fresh UUID v4 (40 characters),
  // occurred_at now, the two texts copied unchecked (empty allowed), every
  // optional member absent, and the type's payload with default members for
  // the producer to fill.
  // Throws InternalFault (platform/uuid.h) when the OS random source fails,
  // and std::bad_alloc when memory runs out; nothing else.
  LineageEvent(LineageEventType type, std::string_view execution_id, std::string_view agent_id);

  // policy_decision_made with the four texts; every other payload member
  // absent or empty, evaluation_ms included (a denial sets 0 itself).
  [[nodiscard]] static LineageEvent policy_decision_made(std::string_view execution_id, std::string_view agent_id,
                                                         std::string_view principal, std::string_view action,
                                                         std::string_view resource, std::string_view decision);
  // These three take the producer's payload unchanged.
  [[nodiscard]] static LineageEvent governance_scope_attenuated(std::string_view execution_id,
                                                                std::string_view agent_id,
                                                                GovernanceScopeAttenuated payload);
  [[nodiscard]] static LineageEvent governance_subtree_severed(std::string_view execution_id,
                                                               std::string_view agent_id,
                                                               GovernanceSubtreeSevered payload);
  [[nodiscard]] static LineageEvent governance_notice(GovernanceNoticeKind kind, std::string_view execution_id,
                                                      std::string_view agent_id, GovernanceNotice payload);

  // The type is the payload's alternative, so the two can never disagree.
  [[nodiscard]] LineageEventType event_type() const { return payload_event_type(payload); }

  // Replaces details with {"source": <text of source>}.
  void set_source(EventSource source);

  std::string event_id;
  // The request's execution id (or the generated one).
  std::string execution_id;
  // The acting agent: the id inside a principal Agent::"<id>"; for a scope
  // violation, the sub-agent that made the request.
  std::string agent_id;
  std::optional<std::string> parent_execution_id;
  std::optional<std::string> root_execution_id;
  std::optional<std::string> session_id;
  std::optional<std::string> tenant_id;
  std::optional<json::Object> details;
  UtcTime occurred_at;
  LineagePayload payload;

  friend bool operator==(const LineageEvent&, const LineageEvent&) = default;
};

}  // namespace halvern::lineage
