// The parts of the service each stage receives, taken from the service's
// fields in this one place: for the pipeline (authorize.cc) and for the
// tests that run one stage on a service.
#pragma once

#include "authz/context/context_enrichment.h"
#include "authz/context/execution_facts.h"
#include "authz/context/principal_attributes.h"
#include "authz/effects/effect_parts.h"
#include "authz/gates/delegation_chain_gate.h"
#include "authz/gates/run_handle_gate.h"
#include "authz/intent/intent_stage.h"
#include "authz/internal/refusal.h"
#include "authz/response/decision_completion.h"
#include "authz/service.h"

namespace halvern::authz::internal {

// Picks, for one stage at a time, the service fields it works with, so that a stage depends on a
// small parts value and not on the whole service. Required fields are dereferenced, which relies
// on build() having filled them; optional ones go as raw pointers that may be null. Those pointers
// share no ownership, so the service must outlive the parts. The braces fill the members by
// position and must follow each type's declaration order.
[[nodiscard]] inline RefusalParts refusal_parts(const AuthzService& service) {
  return {*service.clock, *service.publisher};
}

[[nodiscard]] inline RunHandleGateParts run_handle_gate_parts(const AuthzService& service) {
  // The run-handle store is null when the service was built without one.
  return {service.run_handles.get(), *service.clock, *service.publisher};
}

[[nodiscard]] inline DelegationChainParts delegation_chain_parts(const AuthzService& service) {
  return {service.run_handles.get(), *service.storage.agent_store, *service.barred_agents,
          service.anomaly_cache.get(), service.allow_unregistered_agents};
}

[[nodiscard]] inline IntentParts intent_parts(const AuthzService& service) {
  return {service.intent_policy, *service.clock, *service.approvals, *service.publisher};
}

[[nodiscard]] inline ExecutionFactsParts execution_facts_parts(const AuthzService& service) {
  // Both stores are present because build() refuses a bundle that lacks either.
  return {*service.storage.session_store, *service.storage.goal_store, *service.goal_cache};
}

[[nodiscard]] inline EnrichmentParts enrichment_parts(const AuthzService& service) {
  return {service.metrics, service.anomaly_cache.get(), service.run_handles.get()};
}

[[nodiscard]] inline UserLookup user_lookup(const AuthzService& service) {
  return {*service.user_cache, *service.storage.user_store};
}

[[nodiscard]] inline EffectParts effect_parts(const AuthzService& service) {
  // The same barred_agents record goes to delegation_chain_parts and is the one lift_agent_bar
  // clears, so a bar means the same to all of them.
  return {*service.storage.agent_store, service.run_handles.get(), service.anomaly_cache.get(),
          *service.barred_agents, *service.publisher, service.metrics};
}

[[nodiscard]] inline CompletionParts completion_parts(const AuthzService& service) {
  // Shares its approval map with intent_parts, so both stages work on the same approvals.
  return {*service.approvals, *service.clock, *service.publisher};
}

}  // namespace halvern::authz::internal
