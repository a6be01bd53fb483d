// Tests: tests/authz/gates_run_handle_authorize_test.cc.
#include "authz/gates/run_handle_gate.h"

#include <algorithm>
#include <utility>

#include "attenuation/call_scope_check.h"
#include "authz/gates/spawn_scope_violation.h"
#include "authz/internal/evaluation_time.h"
#include "authz/internal/object_of.h"
#include "authz/internal/pipeline_ids.h"
#include "authz/internal/refusal.h"
#include "lineage/governance_payloads.h"
#include "platform/str_cat.h"

namespace halvern {

namespace {

PipelineRefusal refused(std::string reason) { return PipelineRefusal{std::move(reason), {}, false}; }

// A time-budget violation alone ends the run's time; anything else is a call
// the run was never granted.
InvalidationReason invalidation_reason_for(const ScopeViolation& violation) {
  const auto& kinds = violation.violations();
  const bool only_time = !kinds.empty() && std::ranges::all_of(kinds, [](ScopeViolationKind kind) {
    return kind == ScopeViolationKind::TimeBudget;
  });
  return only_time ? InvalidationReason::TimeBudgetExceeded : InvalidationReason::OutOfScopeToolCall;
}

// The scope-violation event goes to the publisher's publish itself, not
// through try_publish like every other event; the refusal does not depend on
// it, so a publisher that throws loses only the event.
void publish_directly(lineage::LineagePublisher& publisher, const lineage::LineageEvent& event) noexcept {
  try {
    publisher.publish(event);
  } catch (...) {
  }
}

// Invalidates the handle, announces the violation and words the refusal.
PipelineRefusal refuse_violation(const RunHandleGateParts& parts, const AuthorizationRequest& request,
                                 const RequestFacts& facts, const RunHandle& handle, const ScopeViolation& violation) {
  parts.run_handles->invalidate_run_handle(handle.run_handle_id, invalidation_reason_for(violation));
  const std::string_view execution_id = request.execution_id ? std::string_view(*request.execution_id)
                                                             : kUnknownExecutionId;
  publish_directly(parts.publisher, observe_spawn_scope_violation(handle, attempted_scope_of(request), violation,
                                                                 facts.tenant_id, execution_id));
  return PipelineRefusal{str_cat("scope_attenuation_violation (", violation.reason(), ")"), violation.violations(),
                         true};
}

// The per-call check of a presented handle, on a fresh read of its status.
std::optional<PipelineRefusal> check_call(const RunHandleGateParts& parts, const AuthorizationRequest& request,
                                          const RequestFacts& facts, const Uuid& handle_id,
                                          const std::optional<Uuid>& agent_id) {
  const RunHandleStatus status = parts.run_handles->run_handle_status(handle_id);
  switch (status.kind()) {
    case RunHandleStatus::Kind::Invalidated:
      return PipelineRefusal{
          str_cat("run_handle_invalidated (", invalidation_reason_name(status.invalidation()->reason), ")"), {},
          true};
    case RunHandleStatus::Kind::Unavailable: return refused("run_handle_unavailable");
    case RunHandleStatus::Kind::NotFound: return refused("run_handle_not_found");
    case RunHandleStatus::Kind::Live: break;
  }
  const RunHandle& handle = *status.handle();
  if (!agent_id) return refused("run_handle_principal_unresolved");
  if (*agent_id != handle.agent_id) return refused("run_handle_principal_mismatch");

  std::optional<std::string_view> objective;
  std::optional<std::string> category;
  if (request.intent) {
    if (!request.intent->objective.empty()) objective = request.intent->objective;
    category = display_intent_category(request.intent->category);
  }
  const auto violation = validate_call_in_scope(handle.scope, parts.clock.now(), request.action, request.resource,
                                                objective, category);
  if (!violation) return std::nullopt;
  return refuse_violation(parts, request, facts, handle, *violation);
}

// A live root handle held by the principal and never narrowed: its run is
// checked against its deadline only. Null for any other handle.
std::optional<RunHandle> unnarrowed_own_root(const RunHandleStore& store, const Uuid& handle_id,
                                             const std::optional<Uuid>& agent_id) {
  if (!agent_id || !store.run_handle_index_contains(handle_id) || store.run_handle_map_contains(handle_id)) {
    return std::nullopt;
  }
  const RunHandleStatus status = store.run_handle_status(handle_id);
  const RunHandle* handle = status.handle();
  if (handle == nullptr || handle->agent_id != *agent_id) return std::nullopt;
  return *handle;
}

}  // namespace

std::optional<PipelineRefusal> run_handle_gate(const RunHandleGateParts& parts, const AuthorizationRequest& request,
                                               const RequestFacts& facts) {
  if (parts.run_handles == nullptr) return std::nullopt;
  const RunHandleStore& store = *parts.run_handles;
  const std::optional<Uuid>& agent_id = facts.principal.agent_uuid;
  const std::optional<Uuid>& handle_id = facts.run_handle_id;

  if (!handle_id) {
    if (agent_id && store.is_known_sub_agent(*agent_id)) return refused("subagent_run_handle_required");
    return std::nullopt;
  }
  if (store.get_run_handle(*handle_id).kind() == RunHandleStatus::Kind::Unavailable) {
    return refused("run_handle_unavailable");
  }
  if (const std::optional<RunHandle> root = unnarrowed_own_root(store, *handle_id, agent_id)) {
    const auto late = validate_call_deadline(root->scope, parts.clock.now());
    if (!late) return std::nullopt;
    return refuse_violation(parts, request, facts, *root, *late);
  }
  return check_call(parts, request, facts, *handle_id, agent_id);
}

AuthorizationResponse answer_run_handle_refusal(const RefusalParts& parts, const AuthorizationRequest& request,
                                                const RequestFacts& facts, std::int64_t started_at_nanos,
                                                const PipelineRefusal& refusal) {
  const std::uint64_t elapsed_ms = evaluation_time_ms(parts.clock, started_at_nanos);
  std::string request_id = new_uuid_string(request.request_id);
  record_denial_event(parts.publisher, request, facts, new_execution_id(request.execution_id), refusal.reason);

  json::Array kinds;
  kinds.reserve(refusal.violations.size());
  for (const ScopeViolationKind kind : refusal.violations) kinds.emplace_back(lineage::wire_text(kind));
  json::Value scope_violation(authz::internal::object_of({
      {"violations", json::Value(std::move(kinds))},
      {"invalidated", json::Value(refusal.invalidated)},
  }));
  return AuthorizationResponse{
      .decision = decision_text(Decision::Deny),
      .reason = refusal.reason,
      .request_id = std::move(request_id),
      .timestamp = parts.clock.now(),
      .details = json::Value(authz::internal::object_of({
          {"scope_violation", std::move(scope_violation)},
          {"evaluation_time_ms", json::Value(elapsed_ms)},
      })),
      .execution_id = request.execution_id,
  };
}

}  // namespace halvern
