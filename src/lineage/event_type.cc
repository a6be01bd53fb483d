/*
 * Turns an event type into its snake_case name through one switch over the 27 enumerators. The
 * returned views refer to string literals, so nothing is allocated and they stay valid for the
 * whole run.
 */
#include "lineage/event_type.h"

namespace halvern::lineage {

std::string_view event_type_name(LineageEventType type) {
  using enum LineageEventType;
  // There is no default label, so a compiler that warns about unhandled enumerators can point out
  // a type added without a name. A new type also needs the next number, a higher
  // kLineageEventTypeCount and a payload alternative at the matching position.
  switch (type) {
    case ExecutionStarted: return "execution_started";
    case ToolCallObserved: return "tool_call_observed";
    case ApiRequestObserved: return "api_request_observed";
    case PolicyDecisionMade: return "policy_decision_made";
    case AgentSpawnObserved: return "agent_spawn_observed";
    case ExecutionCompleted: return "execution_completed";
    case ExecutionFailed: return "execution_failed";
    case PlanObserved: return "plan_observed";
    case TlsTerminateObserved: return "tls_terminate_observed";
    case TlsHandlingUnavailable: return "tls_handling_unavailable";
    case CaChainRotated: return "ca_chain_rotated";
    case ExecutionQuarantined: return "execution_quarantined";
    case ExecutionResumed: return "execution_resumed";
    case LlmCallInterrupted: return "llm_call_interrupted";
    case ConnectTunnelKilled: return "connect_tunnel_killed";
    case IntentInferredObserved: return "intent_inferred_observed";
    case ScopeViolationObserved: return "scope_violation_observed";
    case UngovernedRequestObserved: return "ungoverned_request_observed";
    case AuditRecordObserved: return "audit_record_observed";
    case AgentTrustRevokeRequested: return "agent_trust_revoke_requested";
    case GovernanceEscalationRaised: return "governance_escalation_raised";
    case GovernancePolicyObserved: return "governance_policy_observed";
    case GovernanceScopeAttenuated: return "governance_scope_attenuated";
    case GovernanceSubtreeSevered: return "governance_subtree_severed";
    case RunUnattributedObserved: return "run_unattributed_observed";
    case ExternalEnforcementObserved: return "external_enforcement_observed";
    case ExternalIngestGapObserved: return "external_ingest_gap_observed";
  }
  // Reached only by a value that matches no case, such as 27 cast to the enum.
  return {};
}

}  // namespace halvern::lineage
