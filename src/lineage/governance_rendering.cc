// JSON members of the payloads this engine produces: the decision, the scope
// violation and the governance notices. Covered by
// tests/lineage/payload_rendering_test.cc.
#include "lineage/governance_payloads.h"
#include "lineage/internal/payload_writer.h"

namespace halvern::lineage {

// The switch has no default, so a compiler with enum warnings on can point out an enumerator added
// without its text. A value outside the enumerators falls through to the empty view, and the
// member that carries it is then still written, with an empty string as its value.
std::string_view wire_text(ScopeViolationReasonCode value) {
  switch (value) {
    case ScopeViolationReasonCode::DelegationDepthExceeded: return "DELEGATION_DEPTH_EXCEEDED";
    case ScopeViolationReasonCode::UnsatisfiableScope: return "UNSATISFIABLE_SCOPE";
  }
  return {};
}

// Reached once per entry of the violations list, through the writer's enumerations call, so these
// texts become array elements.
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

using namespace json::literals;

// The order of the chained calls is the order of the keys in the JSON, because each call appends
// to the same buffer. The two policy lists drop their key when empty, so a reader meets no
// "policies_matched" at all rather than an empty array.
void render(PayloadWriter& w, const PolicyDecisionMade& r) {
  w.text("principal"_name, r.principal)
      .text("action"_name, r.action)
      .text("resource"_name, r.resource)
      .text("decision"_name, r.decision)
      .text("reason"_name, r.reason)
      .texts_if_not_empty("policies_evaluated"_name, r.policies_evaluated)
      .texts_if_not_empty("policies_matched"_name, r.policies_matched)
      .text("determining_policy"_name, r.determining_policy)
      .text("trust_state"_name, r.trust_state)
      .text("delegation_chain_id"_name, r.delegation_chain_id)
      .flag("intent_aligned"_name, r.intent_aligned)
      .count("evaluation_ms"_name, r.evaluation_ms)
      .text("enforcement_point"_name, r.enforcement_point);
}

// The violations keep their list order and any duplicates: MaxDepth followed by CrossTenant gives
// ["max_depth","cross_tenant"], and an empty list gives []. A scope whose deadline has no text
// form makes the whole payload fail.
void render(PayloadWriter& w, const ScopeViolationObserved& r) {
  w.uuid("parent_agent_id"_name, r.parent_agent_id)
      .uuid("child_agent_id"_name, r.child_agent_id)
      .scope("attempted_scope"_name, r.attempted_scope)
      .scope("parent_effective_scope"_name, r.parent_effective_scope)
      .enumerations("violations"_name, r.violations)
      .text("reason"_name, r.reason)
      .enumeration("reason_code"_name, r.reason_code)
      .count("observed_depth"_name, r.observed_depth)
      .count("max_delegation_depth"_name, r.max_delegation_depth);
}

void render(PayloadWriter& w, const GovernanceNotice& r) {
  w.text("tenant_id"_name, r.tenant_id)
      .text("agent_id"_name, r.agent_id)
      .text("policy_id"_name, r.policy_id)
      .text("reason"_name, r.reason);
}

// Unlike the policy lists of a decision, narrowed_tools goes through texts, so an empty list is
// still written, as [].
void render(PayloadWriter& w, const GovernanceScopeAttenuated& r) {
  w.text("tenant_id"_name, r.tenant_id)
      .text("agent_id"_name, r.agent_id)
      .text("policy_id"_name, r.policy_id)
      .text("run_handle_id"_name, r.run_handle_id)
      .texts("narrowed_tools"_name, r.narrowed_tools)
      .text("reason"_name, r.reason);
}

// A descendants_severed of 0 is written as 0, since count skips no zeros.
void render(PayloadWriter& w, const GovernanceSubtreeSevered& r) {
  w.text("tenant_id"_name, r.tenant_id)
      .text("agent_id"_name, r.agent_id)
      .text("policy_id"_name, r.policy_id)
      .text("root_run_handle_id"_name, r.root_run_handle_id)
      .flag("severed"_name, r.severed)
      .count("descendants_severed"_name, r.descendants_severed)
      .text("failure"_name, r.failure)
      .text("reason"_name, r.reason);
}

}  // namespace internal
}  // namespace halvern::lineage
