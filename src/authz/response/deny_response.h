// The Deny responses of the refusals made before any policy is evaluated,
// with their codes and texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

}  // namespace halvern
