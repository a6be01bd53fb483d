// The run-handle gate: a sub-agent presents the run handle it was spawned
// under (context "run_handle_id"), and each of its calls must stay inside
// the scope that handle grants. A call outside the scope invalidates the
// handle for good, is announced as scope_violation_observed, and is refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "attenuation/run_handle_store.h"
#include "attenuation/scope.h"
#include "authz/internal/refusal.h"
#include "authz/request_facts.h"
#include "lineage/publisher.h"
#include "models/agent.h"
#include "models/authorization.h"
#include "platform/clock.h"
#include "platform/uuid.h"

namespace halvern {

// Why the gate refused. The reason is itself the machine-readable code:
// "run_handle_unavailable", "run_handle_not_found",
// "subagent_run_handle_required", "run_handle_principal_unresolved",
// "run_handle_principal_mismatch", "run_handle_invalidated (<reason name>)"
// or "scope_attenuation_violation (<violation reason>)".
struct PipelineRefusal {
  std::string reason{};
  std::vector<ScopeViolationKind> violations{};  // of a per-call violation; else empty
  bool invalidated = false;                    // the presented handle is (now) invalidated

  friend bool operator==(const PipelineRefusal&, const PipelineRefusal&) = default;
};

// What the gate takes of the service.
struct RunHandleGateParts {
  RunHandleStore* run_handles;           // null: every request passes
  const Clock& clock;                    // the scopes' deadlines
  lineage::LineagePublisher& publisher;  // the scope_violation_observed event
};

// Checks the agent the settled principal stands for, by its agent_uuid (the
// registered agent's, else the one its text names; facts.principal),
// against the handle the request presents (its facts' run_handle_id). Passes every request without a
// run-handle store. Otherwise, for a presented handle: refused when the store cannot answer for it, when
// it is invalidated or unknown, when the principal is not the agent holding
// it, or when the call leaves its scope (the handle is then invalidated
// with time_budget_exceeded when the deadline alone was missed, else
// out_of_scope_tool_call, and the scope_violation_observed event is
// published). A live root handle held by the principal and never narrowed
// skips the per-call check, all but its deadline: a root run past its
// deadline (or without one) is refused and invalidated like any other.
// Without a presented handle, an agent the store knows as a sub-agent is
// refused. The violation event's tenant is the facts' tenant text, else the
// handle's. Never fails.
[[nodiscard]] std::optional<PipelineRefusal> run_handle_gate(const RunHandleGateParts& parts,
                                                             const AuthorizationRequest& request,
                                                             const RequestFacts& facts);

// The refusal's Deny: its policy_decision_made event (under the request's
// execution id, else a fresh "exec_" one), then the response with the
// reason, details {"scope_violation": {"violations": [kind names],
// "invalidated"}, "evaluation_time_ms"} and the request's own execution_id
// (absent when it has none).
[[nodiscard]] AuthorizationResponse answer_run_handle_refusal(const RefusalParts& parts,
                                                              const AuthorizationRequest& request,
                                                              const RequestFacts& facts, std::int64_t started_at_nanos,
                                                              const PipelineRefusal& refusal);

}  // namespace halvern
