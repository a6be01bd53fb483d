// Payloads of the events this engine produces itself: the decision, the
// scope violation and the governance notices of enforcement effects.
// Member comments give each JSON presence rule; keys follow declaration order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "attenuation/scope.h"
#include "platform/uuid.h"

namespace halvern::lineage {

// policy_decision_made: one authorization decision.
struct PolicyDecisionMade {
  std::string principal{};
  std::string action{};
  std::string resource{};
  std::string decision{};
  std::optional<std::string> reason{};
  std::vector<std::string> policies_evaluated{};       // if not empty
  std::vector<std::string> policies_matched{};         // if not empty
  std::optional<std::string> determining_policy{};
  std::optional<std::string> trust_state{};
  std::optional<std::string> delegation_chain_id{};
  std::optional<bool> intent_aligned{};
  std::optional<std::uint64_t> evaluation_ms{};        // a present 0 is written
  std::optional<std::string> enforcement_point{};

  friend bool operator==(const PolicyDecisionMade&, const PolicyDecisionMade&) = default;
};

enum class ScopeViolationReasonCode : std::uint8_t {
  DelegationDepthExceeded = 0,  // "DELEGATION_DEPTH_EXCEEDED"
  UnsatisfiableScope = 1,       // "UNSATISFIABLE_SCOPE"
};

[[nodiscard]] std::string_view wire_text(ScopeViolationReasonCode value);
// "allowed_tools", "allowed_resources", "allowed_intents", "max_depth",
// "time_budget", "cross_tenant".
[[nodiscard]] std::string_view wire_text(ScopeViolationKind value);

// scope_violation_observed: a sub-agent asked for more than its parent holds.
struct ScopeViolationObserved {
  Uuid parent_agent_id{};
  std::optional<Uuid> child_agent_id{};
  RequestedScope attempted_scope{};
  GrantedScope parent_effective_scope{};
  std::vector<ScopeViolationKind> violations{};        // always, [] when empty
  std::string reason{};
  std::optional<ScopeViolationReasonCode> reason_code{};
  std::optional<std::uint32_t> observed_depth{};
  std::optional<std::uint32_t> max_delegation_depth{};

  friend bool operator==(const ScopeViolationObserved&, const ScopeViolationObserved&) = default;
};

// agent_trust_revoke_requested, governance_escalation_raised and
// governance_policy_observed: a policy acted on an agent. The three render
// alike; only the event's type tells them apart.
struct GovernanceNotice {
  std::string tenant_id{};
  std::string agent_id{};
  std::string policy_id{};
  std::string reason{};

  friend bool operator==(const GovernanceNotice&, const GovernanceNotice&) = default;
};

// governance_scope_attenuated: a policy narrowed a run's scope.
struct GovernanceScopeAttenuated {
  std::string tenant_id{};
  std::string agent_id{};
  std::string policy_id{};
  std::string run_handle_id{};
  std::vector<std::string> narrowed_tools{};           // always, [] when empty
  std::string reason{};

  friend bool operator==(const GovernanceScopeAttenuated&, const GovernanceScopeAttenuated&) = default;
};

// governance_subtree_severed: a policy severed a run-handle subtree.
struct GovernanceSubtreeSevered {
  std::string tenant_id{};
  std::string agent_id{};
  std::string policy_id{};
  std::optional<std::string> root_run_handle_id{};
  bool severed = false;
  std::uint32_t descendants_severed = 0;
  std::optional<std::string> failure{};
  std::string reason{};

  friend bool operator==(const GovernanceSubtreeSevered&, const GovernanceSubtreeSevered&) = default;
};

}  // namespace halvern::lineage
