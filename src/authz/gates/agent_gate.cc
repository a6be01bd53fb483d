// Tests: tests/authz/gates_agent_gates_authorize_test.cc.
#include "authz/gates/agent_gate.h"

#include <string>
#include <utility>

#include "authz/internal/agent_resolution.h"
#include "authz/internal/principal_text.h"  // agent_lookup_id
#include "authz/internal/tenant_id.h"
#include "authz/internal/warn_throttle.h"

namespace halvern {

namespace {

using Kind = PrincipalLookup::Kind;

PrincipalLookup unresolved(std::shared_ptr<const Agent> agent = nullptr) {
  return PrincipalLookup{Kind::Unresolved, std::move(agent)};
}

PrincipalLookup unregistered() { return PrincipalLookup{Kind::Unregistered, nullptr}; }

PrincipalLookup found(std::shared_ptr<const Agent> agent) { return PrincipalLookup{Kind::Found, std::move(agent)}; }

// An agent with no tenant, or with a tenant text that does not parse, belongs to no tenant, since
// an empty optional never equals a Uuid.
bool belongs_to(const Agent& agent, const Uuid& tenant) {
  return agent.tenant_id && parse_tenant_id(*agent.tenant_id) == tenant;
}

// The agent `agent_id` names: the id of the strict form Agent::"<id>", or,
// in tolerant mode only, the one another agent-like principal names.
PrincipalLookup look_up_agent(const AgentStore& agents, bool strict, const AuthorizationRequest& request,
                              std::string_view agent_id) {
  // Stays empty in tolerant mode when the request names no tenant or one that does not parse; the
  // lookup then gets no tenant and the belongs_to check is skipped.
  std::optional<Uuid> tenant;
  if (request.request_tenant) {
    tenant = parse_tenant_id(*request.request_tenant);
    if (!tenant && strict) return unresolved();
  } else if (strict && !Uuid::parse(agent_id)) {
    // With no request tenant, strict mode refuses a name such as Agent::"builder" here, before the
    // store is asked.
    return unresolved();
  }
  auto agent = load_shared_agent_record(agents, agent_id, tenant);
  // Two levels of absence: an empty result means the lookup itself failed and is refused in both
  // modes, while a null agent inside it means none was found, which tolerant mode lets pass as
  // Unregistered.
  if (!agent) return unresolved();
  if (!*agent) return strict ? unresolved() : unregistered();
  // Applies in both modes. The agent goes along with the refusal so that the run-handle gate can
  // still check it.
  if (tenant && !belongs_to(**agent, *tenant)) return unresolved(std::move(*agent));
  return found(std::move(*agent));
}

// Notes the principal (the id inside Agent::"...", else the whole text)
// before an agent_not_resolved refusal.
std::unexpected<GateRefusal> refuse_unresolved(std::string_view principal, const PrincipalReading& reading) {
  note_throttled_warning(reading.quoted_agent_id ? std::string_view(*reading.quoted_agent_id) : principal);
  return std::unexpected(agent_not_resolved());
}

}  // namespace

PrincipalLookup look_up_principal_agent(const AgentStore& agents, bool allow_unregistered_agents,
                                        const AuthorizationRequest& request, const PrincipalReading& principal) {
  const bool strict = !allow_unregistered_agents;
  if (principal.form == PrincipalReading::Form::QuotedAgent) {
    return look_up_agent(agents, strict, request, principal.id);
  }
  // Strict mode asks the store about the quoted form only: any other agent-like principal is
  // refused unseen, and the rest are NotAnAgent, the default kind.
  if (strict && principal.counts_as_agent()) return unresolved();
  if (strict) return PrincipalLookup{};
  const std::optional<std::string_view> loose_id = agent_lookup_id(principal);
  if (!loose_id) return PrincipalLookup{};
  return look_up_agent(agents, /*strict=*/false, request, *loose_id);
}

std::expected<PrincipalAgent, GateRefusal> agent_gate(const AuthorizationRequest& request,
                                                      const PrincipalReading& principal, PrincipalLookup lookup) {
  switch (lookup.kind) {
    case Kind::NotAnAgent: return PrincipalAgent{};
    case Kind::Unresolved: return refuse_unresolved(request.principal, principal);
    case Kind::Unregistered:
      // Tested on the settled reading: a bare text of another type passes without a warning, while
      // one the policies read as an Agent is noted and marked Unregistered.
      if (principal.entity_type != "Agent") return PrincipalAgent{};
      note_throttled_warning(principal.id);
      return PrincipalAgent{PrincipalAgentKind::Unregistered, nullptr};
    case Kind::Found: break;
  }
  // Only Found gets this far, and look_up_agent returns Found only after its null test, so the
  // agent is set. Code that builds a Found lookup elsewhere must keep to that.
  if (lookup.agent->trust_state != AgentTrustState::Trusted) {
    return std::unexpected(agent_not_trusted(lookup.agent->id, lookup.agent->trust_state));
  }
  return PrincipalAgent{PrincipalAgentKind::Trusted, std::move(lookup.agent)};
}

}  // namespace halvern
