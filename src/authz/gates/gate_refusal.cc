#include "authz/gates/gate_refusal.h"

#include <utility>

#include "authz/internal/pipeline_ids.h"
#include "authz/internal/refusal.h"

namespace halvern {

GateRefusal governance_state_unavailable() {
  return {std::string(kGovernanceStateUnavailableReason), std::string(kNotTrusted), kGovernanceStateUnavailable};
}

GateRefusal agent_not_resolved() {
  return {std::string(kAgentNotResolvedReason), std::string(kNotTrusted), kAgentNotResolved};
}

GateRefusal agent_not_trusted(std::string_view agent_id, AgentTrustState state) {
  return {agent_not_trusted_reason(agent_id, state), std::string(agent_trust_state_name(state)), kAgentNotTrusted};
}

GateRefusal delegation_chain_not_trusted() {
  return {std::string(kDelegationChainNotTrustedReason), std::string(kNotTrusted), kDelegationChainNotTrusted};
}

GateRefusal agent_barred(BarKind kind) {
  switch (kind) {
    case BarKind::Quarantined:
      return {std::string(kAgentQuarantinedReason), std::string(agent_trust_state_name(AgentTrustState::Quarantined)),
              kAgentQuarantined};
    case BarKind::Revoked: break;
  }
  return {std::string(kAgentTrustRevokedReason), std::string(agent_trust_state_name(AgentTrustState::Revoked)),
          kAgentTrustRevoked};
}

AuthorizationResponse answer_gate_refusal(const RefusalParts& parts, const AuthorizationRequest& request,
                                          const RequestFacts& facts, std::int64_t started_at_nanos,
                                          GateRefusal refusal) {
  AuthorizationResponse response =
      build_deny_response(parts.clock, request, started_at_nanos, std::move(refusal.reason),
                          std::move(refusal.agent_trust_state), refusal.code);
  record_denial_event(parts.publisher, request, facts, new_execution_id(request.execution_id), response.reason);
  return response;
}

}  // namespace halvern
