// JSON members of the payloads this engine produces: the decision, the scope
// violation and the governance notices. Covered by
// tests/lineage/payload_rendering_test.cc.
#include "lineage/governance_payloads.h"
#include "lineage/internal/object_writer.h"

namespace halvern::lineage {

std::string_view wire_text(ScopeViolationReasonCode value) {
  switch (value) {
    case ScopeViolationReasonCode::DelegationDepthExceeded: return "DELEGATION_DEPTH_EXCEEDED";
    case ScopeViolationReasonCode::UnsatisfiableScope: return "UNSATISFIABLE_SCOPE";
  }
  return {};
}

std::string_view wire_text(ScopeViolationKind value) {
  switch (value) {
    case ScopeViolationKind::AllowedTools: return "allowed_tools";
    case ScopeViolationKind::AllowedResources: return "allowed_resources";
    case ScopeViolationKind::AllowedIntents: return "allowed_intents";
    case ScopeViolationKind::MaxDepth: return "max_depth";
    case ScopeViolationKind::TimeBudget: return "time_budget";
    case ScopeViolationKind::CrossTenant: return "cross_tenant";
  }
  return {};
}

namespace internal {

void render(ObjectWriter& w, const PolicyDecisionMade& r) {
  w.text("principal", r.principal)
      .text("action", r.action)
      .text("resource", r.resource)
      .text("decision", r.decision)
      .text("reason", r.reason)
      .texts_if_not_empty("policies_evaluated", r.policies_evaluated)
      .texts_if_not_empty("policies_matched", r.policies_matched)
      .text("determining_policy", r.determining_policy)
      .text("trust_state", r.trust_state)
      .text("delegation_chain_id", r.delegation_chain_id)
      .flag("intent_aligned", r.intent_aligned)
      .count("evaluation_ms", r.evaluation_ms)
      .text("enforcement_point", r.enforcement_point);
}

void render(ObjectWriter& w, const ScopeViolationObserved& r) {
  w.uuid("parent_agent_id", r.parent_agent_id)
      .uuid("child_agent_id", r.child_agent_id)
      .scope("attempted_scope", r.attempted_scope)
      .scope("parent_effective_scope", r.parent_effective_scope)
      .enumerations("violations", r.violations)
      .text("reason", r.reason)
      .enumeration("reason_code", r.reason_code)
      .count("observed_depth", r.observed_depth)
      .count("max_delegation_depth", r.max_delegation_depth);
}

void render(ObjectWriter& w, const GovernanceNotice& r) {
  w.text("tenant_id", r.tenant_id)
      .text("agent_id", r.agent_id)
      .text("policy_id", r.policy_id)
      .text("reason", r.reason);
}

void render(ObjectWriter& w, const GovernanceScopeAttenuated& r) {
  w.text("tenant_id", r.tenant_id)
      .text("agent_id", r.agent_id)
      .text("policy_id", r.policy_id)
      .text("run_handle_id", r.run_handle_id)
      .texts("narrowed_tools", r.narrowed_tools)
      .text("reason", r.reason);
}

void render(ObjectWriter& w, const GovernanceSubtreeSevered& r) {
  w.text("tenant_id", r.tenant_id)
      .text("agent_id", r.agent_id)
      .text("policy_id", r.policy_id)
      .text("root_run_handle_id", r.root_run_handle_id)
      .flag("severed", r.severed)
      .count("descendants_severed", r.descendants_severed)
      .text("failure", r.failure)
      .text("reason", r.reason);
}

}  // namespace internal
}  // namespace halvern::lineage
