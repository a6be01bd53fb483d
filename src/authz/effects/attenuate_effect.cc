/*
 * Narrows a run handle once for each denying policy that asks for it, and records every attempt as
 * an outcome, applied or refused. apply_attenuate picks and orders the policies; attenuate_one
 * checks one of them, works out the smaller tool list and passes it to attenuate_run_handle, which
 * reads the handle again before it writes. Policies affect one another through the store, so a
 * later one can be refused because an earlier one already took the same tools away. The event
 * follows the store change.
 */
#include "authz/effects/attenuate_effect.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "attenuation/scope_narrowing.h"
#include "authz/effects/effect_agent.h"
#include "authz/effects/effect_events.h"
#include "authz/effects/effect_notices.h"
#include "authz/internal/lineage_emission.h"
#include "authz/internal/principal_text.h"
#include "platform/str_cat.h"
#include "platform/text_map.h"

namespace halvern {

namespace {

constexpr std::string_view kNoTarget = "attenuate declared without a parseable narrowed-scope target";
constexpr std::string_view kNoHandle = "attenuate with no run handle to narrow";
constexpr std::string_view kNotOwner = "attenuate principal does not own the presented run handle";
// Given when attenuate_one's own read finds no handle; kDisappeared is for a handle gone by the
// second read, in attenuate_run_handle.
constexpr std::string_view kNotLive = "attenuate target run handle missing or invalidated";
constexpr std::string_view kDisappeared = "attenuate target run handle disappeared";
constexpr std::string_view kNotSubset = "attenuate narrowed scope would not be a strict subset";
constexpr std::string_view kNothingRemoved = "attenuate narrowed scope removes no authority (not a strict subset)";

// The most tools a scope_attenuated event may list.
constexpr std::size_t kNarrowedToolsMax = 256;

// Works on a copy of the scope and changes only its tools. With tools [a, b, c] and a list of [b],
// AllowTools leaves [b] and any other kind leaves [a, c]. None would fall under the second case,
// so attenuate_one turns it away beforehand. A listed tool the scope lacks is never added.
GrantedScope narrowed_scope(GrantedScope scope, const ToolAttenuation& attenuation) {
  const bool keep_listed = attenuation.kind == ToolAttenuationKind::AllowTools;
  // A set, so that long lists on both sides stay linear.
  const TextSet<std::string_view> listed(attenuation.tools.begin(), attenuation.tools.end());
  std::erase_if(scope.allowed_tools, [&](const std::string& tool) { return listed.contains(tool) != keep_listed; });
  return scope;
}

// Repeated items count once. The key must return a view into the item itself, not into a
// temporary, because the set holds these views until the count is taken.
template <typename T, typename Key>
std::size_t distinct_count(const std::vector<T>& items, Key key) {
  TextSet<std::string_view> seen;
  for (const T& item : items) seen.insert(key(item));
  return seen.size();
}

// Compares counts, not contents, so it relies on scope_is_subset having held: only then does a
// smaller count prove that an entry is gone. Dropping a repeat is no loss of authority: going from
// [a, a, b] to [a, b] compares 2 with 2.
bool removes_authority(const GrantedScope& narrowed, const GrantedScope& current) {
  const auto text = [](const std::string& s) -> std::string_view { return s; };
  const auto matcher = [](const ResourceMatcher& m) -> std::string_view { return m.matcher; };
  return distinct_count(narrowed.allowed_tools, text) < distinct_count(current.allowed_tools, text) ||
         distinct_count(narrowed.allowed_resources, matcher) < distinct_count(current.allowed_resources, matcher) ||
         distinct_count(narrowed.allowed_intents, text) < distinct_count(current.allowed_intents, text) ||
         narrowed.max_depth < current.max_depth || narrowed.time_budget_seconds < current.time_budget_seconds;
}

void emit_scope_attenuated_event(const EffectParts& parts, const EffectRequest& on, const std::string& policy_id,
                                 const Uuid& handle_id, const GrantedScope& scope, const std::string& reason) {
  const std::optional<EffectAgent> agent = resolve_agent_for_principal(parts, on);
  // With 257 tools left, no event is sent at all, rather than one with a shortened list.
  if (!agent || !authz::internal::publishable(policy_id, reason) ||
      scope.allowed_tools.size() > kNarrowedToolsMax) {
    return;
  }
  lineage::GovernanceScopeAttenuated payload{agent->tenant_id.to_string(), agent->agent_id.to_string(), policy_id,
                                             handle_id.to_string(), scope.allowed_tools, reason};
  auto event = lineage::LineageEvent::governance_scope_attenuated(
      on.execution_id, principal_agent_text(on), std::move(payload));
  authz::internal::set_effect_envelope(event, *agent, on, lineage::EventSource::Attenuate);
  emit_lineage_event(parts.publisher, event);
}

// The zero and the false say that no descendant changed and nothing was narrowed; every refusal
// happens before the store is written.
AttenuationOutcome refused(const std::string& policy_id, std::string_view reason) {
  return AttenuationOutcome{policy_id, std::string(reason), 0, false, EnforcementEffect::Attenuate};
}

std::string_view refusal_reason(AttenuateRunHandleResult::Kind kind) {
  switch (kind) {
    case AttenuateRunHandleResult::Kind::Disappeared: return kDisappeared;
    case AttenuateRunHandleResult::Kind::NotOwner: return kNotOwner;
    case AttenuateRunHandleResult::Kind::NotSubset: return kNotSubset;
    case AttenuateRunHandleResult::Kind::NoAuthorityRemoved: return kNothingRemoved;
    case AttenuateRunHandleResult::Kind::Narrowed: break;
  }
  return kNothingRemoved;  // not reached: Narrowed is no refusal
}

// What the request presents: its run handle and the principal's agent.
struct Presented {
  std::optional<Uuid> handle_id;
  std::optional<Uuid> agent_id;
};

AttenuationOutcome attenuate_one(const EffectParts& parts, const EffectRequest& on, const PolicyResult& candidate,
                                 const Presented& presented) {
  const std::string policy_id(candidate.policy_id());
  const BoxedOptional<ToolAttenuation>& attenuation = candidate.attenuation;
  // The order of the checks picks the reason when several fail: a policy without a target on a
  // request without a handle reports kNoTarget.
  if (!attenuation || attenuation->kind == ToolAttenuationKind::None) return refused(policy_id, kNoTarget);
  if (parts.run_handles == nullptr || !presented.handle_id) return refused(policy_id, kNoHandle);
  // An agent that did not resolve cannot be matched to the handle's owner, so it is reported like
  // a wrong owner.
  if (!presented.agent_id) return refused(policy_id, kNotOwner);
  RunHandleStore& store = *parts.run_handles;
  // Read afresh for each policy. If the first cuts [a, b, c] to [a, b], a second that allows [a,
  // b] removes nothing and is refused with kNothingRemoved.
  const RunHandleStatus status = store.run_handle_status(*presented.handle_id);
  const RunHandle* handle = status.handle();
  if (handle == nullptr) return refused(policy_id, kNotLive);
  if (handle->agent_id != *presented.agent_id) return refused(policy_id, kNotOwner);

  const GrantedScope narrowed = narrowed_scope(handle->scope, *attenuation);
  const AttenuateRunHandleResult result =
      attenuate_run_handle(store, *presented.handle_id, *presented.agent_id, narrowed);
  if (result.kind != AttenuateRunHandleResult::Kind::Narrowed) return refused(policy_id, refusal_reason(result.kind));

  std::string reason = str_cat("Run scope narrowed by policy ", policy_id,
                               " (enforcement_effect=attenuate); ", result.descendants_affected,
                               " descendant handle(s) re-narrowed/invalidated");
  emit_scope_attenuated_event(parts, on, policy_id, *presented.handle_id, result.scope, reason);
  return AttenuationOutcome{policy_id, std::move(reason), result.descendants_affected, true,
                            EnforcementEffect::Attenuate};
}

}  // namespace

AttenuateRunHandleResult attenuate_run_handle(RunHandleStore& store, const Uuid& handle_id, const Uuid& agent_id,
                                              const GrantedScope& narrowed) {
  using Kind = AttenuateRunHandleResult::Kind;
  const RunHandleStatus status = store.run_handle_status(handle_id);
  const RunHandle* handle = status.handle();
  if (handle == nullptr) return {Kind::Disappeared};
  if (handle->agent_id != agent_id) return {Kind::NotOwner};
  // This test must come before the counts: [x] against [a, b] is fewer tools, 1 against 2, yet it
  // would grant something new.
  if (!scope_is_subset(narrowed, handle->scope)) return {Kind::NotSubset};
  if (!removes_authority(narrowed, handle->scope)) return {Kind::NoAuthorityRemoved};
  store.narrow_run_handle(handle_id, narrowed);
  // The handle itself is already narrowed, so it starts out as visited.
  RunHandleIdSet visited{handle_id};
  const std::uint64_t affected = store.renarrow_descendants(handle_id, narrowed, visited);
  return {Kind::Narrowed, affected, narrowed};
}

std::vector<AttenuationOutcome> apply_attenuate(const EffectParts& parts, const EffectRequest& on,
                                                std::span<const PolicyResult> results) {
  // Pointers into the caller's results, so sorting copies no result and leaves the span in its own
  // order.
  std::vector<const PolicyResult*> candidates;
  for (const PolicyResult& result : results) {
    if (decides_deny(result) && result.enforcement_effect == EnforcementEffect::Attenuate) {
      candidates.push_back(&result);
    }
  }
  if (candidates.empty()) return {};
  std::ranges::stable_sort(candidates, {}, [](const PolicyResult* result) { return result->policy_id(); });

  // The owner to match is the agent the principal resolves to, by id or by
  // lookup name, as the run-handle gate found it; none when the agent store
  // fails, which refuses every narrowing.
  const Presented presented{on.facts.run_handle_id, on.facts.principal.agent_uuid};
  std::vector<AttenuationOutcome> outcomes;
  outcomes.reserve(candidates.size());
  for (const PolicyResult* candidate : candidates) {
    outcomes.push_back(attenuate_one(parts, on, *candidate, presented));
  }
  return outcomes;
}

}  // namespace halvern
