// Tests: tests/authz/gates_agent_bar_authorize_test.cc.
#include "authz/gates/agent_bar.h"

#include "authz/internal/principal_text.h"

namespace halvern {

// The bar's kind alone picks the refusal. Finding no bar is an ordinary result: some other agent
// may be the barred one.
std::optional<GateRefusal> barred_principal_refusal(const BarredAgents& record, const PrincipalReading& principal) {
  const std::optional<AgentBar> bar = record.find(principal_bar_key(principal));
  if (!bar) return std::nullopt;
  return agent_barred(bar->kind);
}

}  // namespace halvern
