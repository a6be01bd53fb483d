/*
 * Builds lineage events. Every factory goes through the one constructor, which stamps the id and
 * time and picks the payload alternative from the type; the factory then fills or replaces that
 * payload. Since event_type() is read back from the payload, a factory must keep the alternative
 * the constructor chose. set_source() is a separate step that the producer calls on the finished
 * event.
 */
#include "lineage/event.h"

#include <type_traits>
#include <utility>

#include "platform/clock.h"
#include "platform/uuid.h"

namespace halvern::lineage {
namespace {

constexpr std::string_view kEventIdPrefix = "evt_";

std::string new_event_id() { return Uuid::new_v4().to_string(kEventIdPrefix); }

// Maps a notice kind to the event type whose payload slot will hold it, for example
// EscalationRaised to GovernanceEscalationRaised, number 20. A value outside the three kinds falls
// through to GovernancePolicyObserved, so the result is always a type that carries a notice.
LineageEventType notice_event_type(GovernanceNoticeKind kind) {
  switch (kind) {
    case GovernanceNoticeKind::TrustRevokeRequested: return LineageEventType::AgentTrustRevokeRequested;
    case GovernanceNoticeKind::EscalationRaised: return LineageEventType::GovernanceEscalationRaised;
    case GovernanceNoticeKind::PolicyObserved: return LineageEventType::GovernancePolicyObserved;
  }
  return LineageEventType::GovernancePolicyObserved;
}

}  // namespace

// The views point at string literals, so they outlive any event. A value outside the enumerators
// yields an empty view.
std::string_view source_text(EventSource source) {
  switch (source) {
    case EventSource::Authz: return "ve-dera.authz";
    case EventSource::Escalate: return "ve-dera.authz.escalate";
    case EventSource::Observe: return "ve-dera.authz.observe";
    case EventSource::Attenuate: return "ve-dera.authz.attenuate";
    case EventSource::SeverSubtree: return "ve-dera.authz.sever_subtree";
    case EventSource::Revoke: return "ve-dera.authz.revoke";
    case EventSource::SpawnHandler: return "ve-dera.spawn_handler";
  }
  return {};
}

LineageEvent::LineageEvent(LineageEventType type, std::string_view execution_id, std::string_view agent_id)
    : event_id(new_event_id()),
      execution_id(execution_id),
      agent_id(agent_id),
      occurred_at(utc_now()),
      payload(default_payload(type)) {}

LineageEvent LineageEvent::policy_decision_made(std::string_view execution_id, std::string_view agent_id,
                                                std::string_view principal, std::string_view action,
                                                std::string_view resource, std::string_view decision) {
  LineageEvent event(LineageEventType::PolicyDecisionMade, execution_id, agent_id);
  // std::get throws if another alternative is active; it cannot here, because the constructor was
  // just given PolicyDecisionMade.
  auto& record = std::get<PolicyDecisionMade>(event.payload);
  record.principal = principal;
  record.action = action;
  record.resource = resource;
  record.decision = decision;
  return event;
}

LineageEvent LineageEvent::governance_scope_attenuated(std::string_view execution_id, std::string_view agent_id,
                                                       GovernanceScopeAttenuated payload) {
  LineageEvent event(LineageEventType::GovernanceScopeAttenuated, execution_id, agent_id);
  // Assigning by type selects the same alternative the constructor set up, so event_type() stays
  // GovernanceScopeAttenuated.
  event.payload = std::move(payload);
  return event;
}

LineageEvent LineageEvent::governance_subtree_severed(std::string_view execution_id, std::string_view agent_id,
                                                      GovernanceSubtreeSevered payload) {
  LineageEvent event(LineageEventType::GovernanceSubtreeSevered, execution_id, agent_id);
  event.payload = std::move(payload);
  return event;
}

LineageEvent LineageEvent::governance_notice(GovernanceNoticeKind kind, std::string_view execution_id,
                                             std::string_view agent_id, GovernanceNotice payload) {
  LineageEvent event(notice_event_type(kind), execution_id, agent_id);
  // The active alternative is the notice slot of `kind`; fill it in place.
  std::visit(
      [&payload]<class Record>(Record& record) {
        // Three event types share the GovernanceNotice record, so its C++ type alone cannot say
        // which slot is meant. Visiting writes into the slot already active and leaves its index,
        // and with it the event type, unchanged. The lambda is compiled for every alternative,
        // hence the compile-time test that discards the assignment for other records.
        if constexpr (std::is_same_v<Record, GovernanceNotice>) record = std::move(payload);
      },
      event.payload);
  return event;
}

// Built as its one entry: no lookup for the key and no growth of the list.
void LineageEvent::set_source(EventSource source) {
  json::Object::Entries entries;
  entries.reserve(1);
  entries.emplace_back(std::string_view("source"), source_text(source));
  // The caller vouches that the keys are distinct, which a single entry satisfies by itself.
  details = json::Object::from_distinct_entries(std::move(entries));
}

}  // namespace halvern::lineage
