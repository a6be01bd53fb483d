// Tests: tests/authz/authorize_agent_gates_test.cc.
#include "authz/agent_gate.h"

#include <string>
#include <utility>

#include "authz/agent_identity.h"
#include "authz/agent_resolution.h"
#include "authz/entity_refs.h"
#include "authz/request_guards.h"
#include "authz/service.h"
#include "authz/tenant_id.h"
#include "authz/warn_throttle.h"

namespace halvern {

namespace {

using GateResult = std::expected<PrincipalAgent, GateRefusal>;

// Notes the principal (its loose-form id, else the whole text) before an
// agent_not_resolved refusal.
std::unexpected<GateRefusal> refuse_unresolved(std::string_view principal) {
  const std::optional<std::string> loose_id = strip_agent_uid(principal);
  note_throttled_warning(loose_id ? std::string_view(*loose_id) : principal);
  return std::unexpected(agent_not_resolved());
}

// `found` is an agent.
GateResult judge_trust(std::shared_ptr<const Agent>&& found) {
  if (found->trust_state != AgentTrustState::Trusted) {
    return std::unexpected(agent_not_trusted(found->id, found->trust_state));
  }
  return PrincipalAgent{PrincipalAgentKind::Trusted, std::move(found)};
}

// Admits the principal with a null agent, so whoever reads the result must check the kind before
// using the record. Both callers come here only when unregistered agents are allowed.
GateResult unregistered(std::string_view agent_id) {
  note_throttled_warning(agent_id);
  return PrincipalAgent{PrincipalAgentKind::Unregistered, nullptr};
}

// An agent with no tenant, or with one that does not parse, belongs to no tenant: an empty
// optional never equals a Uuid.
bool belongs_to(const Agent& agent, const Uuid& tenant) {
  return agent.tenant_id && parse_tenant_id(*agent.tenant_id) == tenant;
}

// The strict form Agent::"<id>".
GateResult resolve_plain_agent(const AuthzService& service, const AuthorizationRequest& request,
                               std::string_view agent_id) {
  const bool strict = !service.allow_unregistered_agents;
  std::optional<Uuid> tenant;
  if (request.request_tenant) {
    tenant = parse_tenant_id(*request.request_tenant);
    if (!tenant && strict) return refuse_unresolved(request.principal);
  } else if (strict && !Uuid::parse(agent_id)) {
    // Without a tenant, a name could be resolved only through the cache, so the answer would
    // depend on which agents earlier requests had found. Strict mode therefore takes only a UUID
    // here: Agent::"billing" is refused before any lookup.
    return refuse_unresolved(request.principal);
  }
  auto found = load_shared_agent_record(*service.storage.agent_store, agent_id, tenant);
  // The outer test is for a store error and the inner one for a miss. The error must come first:
  // it refuses in both modes, while a miss may pass as unregistered.
  if (!found) return refuse_unresolved(request.principal);
  if (!*found) return strict ? refuse_unresolved(request.principal) : unregistered(agent_id);
  // A lookup by id ignores the tenant, so it is compared here. A mismatch gets the same refusal as
  // an unknown agent.
  if (tenant && !belongs_to(**found, *tenant)) return refuse_unresolved(request.principal);
  return judge_trust(std::move(*found));
}

// Tolerant mode only: an agent-like principal outside the strict form, by the
// agent id the policy evaluator reads from it.
GateResult resolve_loose_agent(const AuthzService& service, const AuthorizationRequest& request,
                               std::string_view loose_id) {
  std::optional<Uuid> tenant;
  if (request.request_tenant) tenant = parse_tenant_id(*request.request_tenant);
  auto found = load_shared_agent_record(*service.storage.agent_store, loose_id, tenant);
  if (!found) return refuse_unresolved(request.principal);
  // No strict branch is needed, since agent_gate sends only tolerant services here.
  if (!*found) return unregistered(loose_id);
  return judge_trust(std::move(*found));
}

}  // namespace

// The strict form is tried first in both modes. After that, strict mode refuses anything else that
// looks like an agent, while tolerant mode tries to read an id from it. A principal that is no
// agent gets a default PrincipalAgent and passes this gate without a store lookup.
std::expected<PrincipalAgent, GateRefusal> agent_gate(const AuthzService& service,
                                                      const AuthorizationRequest& request) {
  if (const auto agent_id = plain_agent_id(request.principal)) return resolve_plain_agent(service, request, *agent_id);
  const bool strict = !service.allow_unregistered_agents;
  if (strict && is_agent_principal(request.principal)) return refuse_unresolved(request.principal);
  if (strict) return PrincipalAgent{};
  const std::optional<std::string_view> loose_id = principal_agent_reading(request.principal);
  if (!loose_id) return PrincipalAgent{};
  return resolve_loose_agent(service, request, *loose_id);
}

}  // namespace halvern
