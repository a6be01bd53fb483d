// The answer to a refusal made before any policy is evaluated (by a trust
// gate, or by the intent stage for approval): its Deny response, with the
// refusal codes and texts, and its policy_decision_made event.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "authz/request_facts.h"
#include "lineage/event.h"
#include "lineage/publisher.h"
#include "models/agent.h"
#include "models/authorization.h"
#include "platform/clock.h"

namespace halvern {

// What answering a refusal takes of the service: its clock (the elapsed time
// and the response's timestamp) and its publisher (the refusal's event).
struct RefusalParts {
  const Clock& clock;
  lineage::LineagePublisher& publisher;
};

// Refusal codes (details "denial_reason") and their reason texts.
inline constexpr std::string_view kGovernanceStateUnavailable = "agent_governance_state_unavailable";
inline constexpr std::string_view kGovernanceStateUnavailableReason =
    "Authorization denied: the agent's governance state could not be established";
inline constexpr std::string_view kAgentNotResolved = "agent_not_resolved";
inline constexpr std::string_view kAgentNotResolvedReason =
    "Authorization denied: the agent principal does not resolve to a registered agent";
inline constexpr std::string_view kAgentNotTrusted = "agent_not_trusted";
inline constexpr std::string_view kDelegationChainNotTrusted = "delegation_chain_not_trusted";
inline constexpr std::string_view kDelegationChainNotTrustedReason =
    "Delegated authority withdrawn: an agent in this run's delegation chain is not trusted";
// A quarantine or a revocation bars the agent until an operator lifts it
// (anomaly/barred_agents.h); these refusals carry the trust state
// "quarantined" or "revoked".
inline constexpr std::string_view kAgentQuarantined = "agent_quarantined";
inline constexpr std::string_view kAgentQuarantinedReason =
    "Authorization denied: the agent is quarantined until an operator lifts the quarantine";
inline constexpr std::string_view kAgentTrustRevoked = "agent_trust_revoked";
inline constexpr std::string_view kAgentTrustRevokedReason =
    "Authorization denied: the agent's trust has been revoked until an operator lifts the revocation";
// The agent_trust_state of every other refusal but agent_not_trusted.
inline constexpr std::string_view kNotTrusted = "not_trusted";

// "Agent '{agent_id}' has trust state '{state}' — only trusted agents may be
// authorized" (an em dash, U+2014).
[[nodiscard]] std::string agent_not_trusted_reason(std::string_view agent_id, AgentTrustState state);

// decision Deny; the reason; the request's request_id (an empty one kept)
// or a fresh UUID v4; timestamp = clock.now(); details {"principal",
// "action", "resource", "agent_trust_state", "evaluation_time_ms",
// "denial_reason"} in that order; no error, intent_validation or
// execution_id. Throws InternalFault only when the OS random source fails.
[[nodiscard]] AuthorizationResponse build_deny_response(const Clock& clock, const AuthorizationRequest& request,
                                                        std::int64_t started_at_nanos, std::string reason,
                                                        std::string agent_trust_state,
                                                        std::string_view denial_reason);

// The event: execution id as given; agent_id = the facts' principal.actor_id;
// the request's session_id and parent_execution_id; root_execution_id and
// tenant_id from the request's facts (its context's texts); details
// {"source": "ve-dera.authz"}; payload principal, action, resource, decision
// Deny, the reason, evaluation_ms 0, no policies, and the server's
// enforcement point when the request carries one. Throws InternalFault only
// when the OS random source fails (the event id).
[[nodiscard]] lineage::LineageEvent denial_event(const AuthorizationRequest& request, const RequestFacts& facts,
                                                 std::string_view execution_id, std::string_view reason);

// Publishes denial_event(...) best effort (emit_lineage_event).
void record_denial_event(lineage::LineagePublisher& publisher, const AuthorizationRequest& request,
                         const RequestFacts& facts, std::string_view execution_id, std::string_view reason);

// Writes the point's name ("gateway" or "secrets_broker") into the payload,
// replacing any earlier text; EnforcementPoint::None leaves it as it was.
void set_enforcement_point(lineage::PolicyDecisionMade& payload, EnforcementPoint point);

}  // namespace halvern
