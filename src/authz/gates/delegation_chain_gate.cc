// Tests: tests/authz/gates_agent_gates_authorize_test.cc.
#include "authz/gates/delegation_chain_gate.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "authz/internal/agent_resolution.h"
#include "authz/internal/principal_text.h"
#include "authz/internal/tenant_id.h"

namespace halvern {

namespace {

// One spawning agent of the chain, with the tenant of the handle it came from.
struct DelegationLink {
  std::string tenant_text;
  std::optional<Uuid> tenant_id;
  Uuid agent_id;
};

// The spawning agents up from `start`, each once; none when the store cannot
// answer for a handle on the way.
std::optional<std::vector<DelegationLink>> collect_chain(const RunHandleStore& store, const Uuid& start) {
  std::vector<DelegationLink> chain;
  std::unordered_set<Uuid, UuidHash> visited{start};
  Uuid current = start;
  for (std::size_t lookup = 0; lookup < kMaxDelegationHops; ++lookup) {
    const RunHandleStatus status = store.get_run_handle(current);
    if (status.kind() == RunHandleStatus::Kind::Unavailable) return std::nullopt;
    const RunHandle* handle = status.handle();
    if (handle == nullptr || store.run_handle_index_contains(current)) break;
    const bool known = std::ranges::any_of(
        chain, [&](const DelegationLink& link) { return link.agent_id == handle->parent_agent_id; });
    if (!known) chain.push_back({handle->tenant_id, handle->tenant_uuid, handle->parent_agent_id});
    if (!visited.insert(handle->parent_run_handle_id).second) break;
    current = handle->parent_run_handle_id;
  }
  return chain;
}

bool quarantined_or_unknown(const AnomalyCache& cache, const DelegationLink& link) {
  if (!cache.ready()) return true;
  const std::optional<Uuid> tenant =
      parse_tenant_id(link.tenant_id ? link.tenant_id->to_string() : link.tenant_text);
  if (!tenant) return true;
  const auto entry = cache.lookup(AnomalyKey{*tenant, link.agent_id});
  return entry && entry->quarantined;
}

bool barred(const BarredAgents& record, const DelegationLink& link) {
  return !record.empty() && record.find(agent_bar_key(link.agent_id)).has_value();
}

bool link_trusted(const DelegationChainParts& parts, const DelegationLink& link) {
  if (barred(parts.barred_agents, link)) return false;
  auto found = load_shared_agent_record(parts.agents, link.agent_id.to_string(), std::nullopt);
  if (!found) return false;
  if (!*found) {
    if (!parts.allow_unregistered_agents) return false;
  } else if ((*found)->trust_state != AgentTrustState::Trusted) {
    return false;
  }
  return parts.anomaly_cache == nullptr || !quarantined_or_unknown(*parts.anomaly_cache, link);
}

}  // namespace

std::optional<GateRefusal> delegation_chain_gate(const DelegationChainParts& parts,
                                                 const std::optional<Uuid>& presented_handle) {
  if (parts.run_handles == nullptr || !presented_handle) return std::nullopt;
  const auto chain = collect_chain(*parts.run_handles, *presented_handle);
  if (!chain) return delegation_chain_not_trusted();
  for (const DelegationLink& link : *chain) {
    if (!link_trusted(parts, link)) return delegation_chain_not_trusted();
  }
  return std::nullopt;
}

}  // namespace halvern
