/*
 * Carries out the effects that end a run and words the reason each outcome gives.
 * apply_terminal_effect picks one branch by effect, and the branch returns the outcome that holds
 * the policy id, decision and reason. Sever and revoke also act on what EffectParts carries: the
 * live run handles and the lineage publisher. Either can go without a handle store or a resolved
 * agent; the step that needs it is then skipped or recorded as a failure, and the outcome is
 * returned all the same. Order counts in both: sever resolves the agent before it invalidates
 * handles, and revoke writes the bar and announces it before it sweeps the agent's handles.
 */
#include "authz/effects/terminal_effects.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "authz/effects/effect_agent.h"
#include "authz/effects/effect_events.h"
#include "authz/internal/lineage_emission.h"
#include "platform/str_cat.h"

namespace halvern {

namespace {

TerminalEffectOutcome terminate(std::string policy_id) {
  // Built before policy_id is moved into the outcome, since a moved-from id could leave the text
  // without its policy. The other branches keep the same order.
  std::string reason = str_cat("Execution terminated by policy ", policy_id);
  return TerminalEffectOutcome{std::move(policy_id), Decision::Terminate, std::move(reason), std::nullopt, std::nullopt,
                               "policy_terminate", false, EnforcementEffect::Terminate};
}

// Turns each way a sever can end into a SeverDetail: a failure code is set exactly when severed is
// false, and the count is then 0, as consistent() demands. A missing store is tested ahead of a
// missing handle id, so a request that lacks both reports kNoRunHandleStore.
SeverDetail sever_presented_subtree(RunHandleStore* run_handles, const std::optional<Uuid>& handle_id) {
  if (run_handles == nullptr) return SeverDetail{kNoRunHandleStore, 0, handle_id, false};
  if (!handle_id) return SeverDetail{kNoRunHandleId, 0, std::nullopt, false};
  const SeverOutcome outcome = run_handles->invalidate_subtree(*handle_id);
  switch (outcome.kind) {
    case SeverOutcome::Kind::Severed: return SeverDetail{std::nullopt, outcome.descendants_severed, handle_id, true};
    case SeverOutcome::Kind::RootNotFound: return SeverDetail{kRunHandleNotFound, 0, handle_id, false};
    // Leaves the switch instead of returning, so a kind outside the named ones also ends as a
    // failure and not as a sever that took place.
    case SeverOutcome::Kind::LogWriteFailed: break;
  }
  return SeverDetail{kInvalidationLogWriteFailed, 0, handle_id, false};
}

// The payload's own consistency rules, beyond the limits every effect event has.
bool consistent(const lineage::GovernanceSubtreeSevered& payload) {
  // A failure code must be 1 to 128 bytes long; one of 129 bytes makes the payload inconsistent.
  if (payload.failure && (payload.failure->empty() || payload.failure->size() > 128)) return false;
  // A sever that succeeded needs its root's id and no failure code. Its count may be 0, as for a
  // root with no descendants.
  if (payload.severed) return !payload.failure && payload.root_run_handle_id.has_value();
  return payload.failure.has_value() && payload.descendants_severed == 0;
}

// A failed sever is announced as well, with severed false and its code, so readers of the event
// must look at that flag.
void emit_subtree_severed_event(const EffectParts& parts, const EffectRequest& on, const EffectAgent& agent,
                                const std::string& policy_id, const std::string& reason, const SeverDetail& sever) {
  lineage::GovernanceSubtreeSevered payload;
  payload.tenant_id = agent.tenant_id.to_string();
  payload.agent_id = agent.agent_id.to_string();
  payload.policy_id = policy_id;
  payload.reason = reason;
  if (sever.root_run_handle_id) payload.root_run_handle_id = sever.root_run_handle_id->to_string();
  if (sever.failure) payload.failure = std::string(*sever.failure);
  // Capped before it is narrowed to 32 bits: a bare cast would wrap 4294967296 to 0, while the cap
  // yields 4294967295.
  payload.descendants_severed = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(sever.descendants_severed, std::numeric_limits<std::uint32_t>::max()));
  payload.severed = sever.severed;
  // Both checks run before the payload is moved into the event. An event that fails either one is
  // dropped silently, and the caller's outcome stays as it is.
  if (!authz::internal::publishable(policy_id, reason) || !consistent(payload)) return;
  auto event = lineage::LineageEvent::governance_subtree_severed(
      on.execution_id, principal_agent_text(on), std::move(payload));
  authz::internal::set_effect_envelope(event, agent, on, lineage::EventSource::SeverSubtree);
  emit_lineage_event(parts.publisher, event);
}

TerminalEffectOutcome sever_subtree(const EffectParts& parts, const EffectRequest& on, std::string policy_id) {
  // The agent first: its tenant may be the presented handle's, which the
  // sever takes out of the live map.
  const std::optional<EffectAgent> agent = resolve_agent_for_principal(parts, on);
  // Works from the presented handle alone, so it runs even when no agent was resolved; only the
  // event below needs the agent. The decision stays SeverSubtree when the sever fails, and the
  // reason and detail tell the two cases apart.
  SeverDetail sever = sever_presented_subtree(parts.run_handles, on.facts.run_handle_id);
  std::string reason =
      sever.severed
          ? str_cat("Sub-agent spawn tree severed by policy ", policy_id, " (", sever.descendants_severed,
                    " descendant handle(s) invalidated)")
          : str_cat("Sub-agent spawn tree sever requested by policy ", policy_id, " but NOT performed server-side (",
                    sever.failure.value_or("unknown"), "); run denied and kill signal issued");
  // Must come before the return, which moves policy_id, reason and sever away.
  if (agent) emit_subtree_severed_event(parts, on, *agent, policy_id, reason, sever);
  return TerminalEffectOutcome{std::move(policy_id), Decision::SeverSubtree, std::move(reason), std::nullopt,
                               std::move(sever), "sever_subtree", false, EnforcementEffect::SeverSubtree};
}

// The revocation is the bar (agent_bar.h); the sweep of the agent's run
// trees needs only its id, so it runs whether or not a tenant is known.
TerminalEffectOutcome revoke(const EffectParts& parts, const EffectRequest& on, std::string policy_id) {
  const EffectPrincipal principal = resolve_effect_principal(parts, on);
  // The result picks the wording and is passed on in the outcome, but a bar that could not be
  // written stops neither the event nor the sweep below.
  const bool barred = bar_principal(parts, principal, BarKind::Revoked, policy_id);
  std::string reason =
      barred ? str_cat("Agent trust revoked by policy ", policy_id, " (enforcement_effect=revoke)")
             : str_cat("Agent trust revocation requested by policy ", policy_id,
                       " (enforcement_effect=revoke) \u2014 run ended, but the revocation could NOT be recorded: the "
                       "agent is NOT barred and there is nothing for an operator to lift");
  // The payload takes copies of policy_id and reason, which the outcome still needs. After a
  // failed bar the event therefore carries the same "NOT barred" text.
  if (const std::optional<EffectAgent> agent = principal.agent()) {
    // The revocation is announced before any run is severed.
    lineage::GovernanceNotice payload{agent->tenant_id.to_string(), agent->agent_id.to_string(), policy_id, reason};
    auto event = lineage::LineageEvent::governance_notice(lineage::GovernanceNoticeKind::TrustRevokeRequested,
                                                          on.execution_id, principal_agent_text(on),
                                                          std::move(payload));
    authz::internal::set_effect_envelope(event, *agent, on, lineage::EventSource::Revoke);
    emit_lineage_event(parts.publisher, event);
  }
  // The number of severs is discarded, as the outcome reports only on the bar.
  if (parts.run_handles != nullptr && principal.agent_id) {
    (void)sever_agent_subtrees(*parts.run_handles, *principal.agent_id);
  }
  return TerminalEffectOutcome{std::move(policy_id), Decision::Revoke, std::move(reason), std::nullopt, std::nullopt,
                               "revoke", barred, EnforcementEffect::Revoke};
}

}  // namespace

std::uint64_t sever_agent_subtrees(RunHandleStore& store, const Uuid& agent_id) {
  std::vector<Uuid> roots;
  // Ids are only gathered during the walk and severed after it, because severing takes handles out
  // of the map being walked.
  store.for_each_live_handle([&](const RunHandle& handle) {
    // One test covers both roles, so a handle that matches as owner and as parent is still listed
    // once.
    if (handle.agent_id == agent_id || handle.parent_agent_id == agent_id) roots.push_back(handle.run_handle_id);
  });
  // When one root lies below another, the first severed keeps the reason
  // and the record of the shared descendants: in id order, not the live
  // map's hash order, every process severs the same way.
  std::sort(roots.begin(), roots.end());
  return store.invalidate_subtrees(roots);
}

std::optional<TerminalEffectOutcome> apply_terminal_effect(const EffectParts& parts, const EffectRequest& on,
                                                           std::string policy_id, EnforcementEffect effect) {
  switch (effect) {
    case EnforcementEffect::Terminate: return terminate(std::move(policy_id));
    case EnforcementEffect::Quarantine: return apply_quarantine(parts, on, std::move(policy_id));
    case EnforcementEffect::SeverSubtree: return sever_subtree(parts, on, std::move(policy_id));
    case EnforcementEffect::Revoke: return revoke(parts, on, std::move(policy_id));
    // Listed by name with no default, so a compiler that warns about unhandled enumerators points
    // here when an effect is added.
    case EnforcementEffect::Escalate:
    case EnforcementEffect::RequireApproval:
    case EnforcementEffect::Observe:
    case EnforcementEffect::Attenuate:
    case EnforcementEffect::None: break;
  }
  return std::nullopt;
}

}  // namespace halvern
