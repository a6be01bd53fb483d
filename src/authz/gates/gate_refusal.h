// GateRefusal: why a trust gate refused a request (the governance, agent,
// agent-bar and delegation-chain gates and the anomaly-key check), and the
// Deny answer every such refusal gets.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "anomaly/barred_agents.h"
#include "authz/internal/refusal.h"
#include "authz/request_facts.h"
#include "models/agent.h"
#include "models/authorization.h"

namespace halvern {

struct GateRefusal {
  std::string reason{};
  std::string agent_trust_state{};
  std::string_view code{};  // details "denial_reason"

  friend bool operator==(const GateRefusal&, const GateRefusal&) = default;
};

// The refusals with fixed texts.
[[nodiscard]] GateRefusal governance_state_unavailable();
[[nodiscard]] GateRefusal agent_not_resolved();
[[nodiscard]] GateRefusal agent_not_trusted(std::string_view agent_id, AgentTrustState state);
[[nodiscard]] GateRefusal delegation_chain_not_trusted();
// agent_quarantined or agent_trust_revoked.
[[nodiscard]] GateRefusal agent_barred(BarKind kind);

// build_deny_response with the refusal, then its policy_decision_made event
// under the request's execution id, else a fresh "exec_" id that goes into
// the event only; the response has no execution_id.
[[nodiscard]] AuthorizationResponse answer_gate_refusal(const RefusalParts& parts, const AuthorizationRequest& request,
                                                        const RequestFacts& facts, std::int64_t started_at_nanos,
                                                        GateRefusal refusal);

}  // namespace halvern
