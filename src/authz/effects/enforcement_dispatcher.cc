// The enforcement-effect dispatcher. Its steps, in order:
//   1-2. escalate and observe notices (whatever is decided later);
//   3-4. when an observe or attenuate policy decided the Deny, the permit
//        check: may a permit alone grant the request? If not, or if that
//        cannot be determined, the downgrade is refused (fail-closed);
//   5.   the attenuate effect, unless the downgrade was refused;
//   6-7. the Deny is blocked from any gate or downgrade when a deciding
//        policy declares terminate..escalate, declares nothing, is an
//        attenuate policy that narrowed nothing, or is a forbid that failed
//        to evaluate (it might have denied: counted as declaring nothing);
//   8.   at most one terminal effect: the highest effect code, ties to the
//        smallest policy id;
//   9-11. unless blocked: a require_approval gate, else a downgrade to Allow.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "authz/effects/attenuate_effect.h"
#include "authz/effects/effect_notices.h"
#include "authz/effects/enforcement_outcome.h"
#include "authz/effects/terminal_effects.h"
#include "platform/str_cat.h"
#include "platform/text_map.h"

namespace halvern {

namespace {

struct DowngradeCandidate {
  std::string policy_id;
  EnforcementEffect effect = EnforcementEffect::None;
};

using Candidates = std::vector<DowngradeCandidate>;

// The effects' order carries meaning here: the terminal effects come first,
// then escalate, and among the terminal ones a higher code is the stronger.
static_assert(EnforcementEffect::Terminate < EnforcementEffect::Quarantine &&
              EnforcementEffect::Quarantine < EnforcementEffect::SeverSubtree &&
              EnforcementEffect::SeverSubtree < EnforcementEffect::Revoke &&
              EnforcementEffect::Revoke < EnforcementEffect::Escalate &&
              EnforcementEffect::Escalate < EnforcementEffect::RequireApproval &&
              EnforcementEffect::RequireApproval < EnforcementEffect::Observe &&
              EnforcementEffect::Observe < EnforcementEffect::Attenuate);

bool is_terminal(EnforcementEffect effect) { return effect <= EnforcementEffect::Revoke; }
bool may_downgrade(EnforcementEffect effect) {
  return effect == EnforcementEffect::Observe || effect == EnforcementEffect::Attenuate;
}

void sort_by_id(Candidates& candidates) { std::ranges::stable_sort(candidates, {}, &DowngradeCandidate::policy_id); }

// The deciding policies whose effect passes `keep`, in result order.
template <typename Keep>
Candidates deciding(std::span<const PolicyResult> results, Keep keep) {
  Candidates candidates;
  for (const PolicyResult& result : results) {
    if (decides_deny(result) && keep(result.enforcement_effect)) {
      candidates.push_back({std::string(result.policy_id()), result.enforcement_effect});
    }
  }
  return candidates;
}

// Runs the permit check for the tested candidate (the first attenuate one,
// else the first); fills granting_permits or downgrade_refused.
void check_permits(const PolicyEvaluator::Snapshot& policies, const Candidates& downgrade_candidates,
                   const json::Value& context, const json::Value& principal_attributes, std::string_view principal,
                   const AuthorizationRequest& request, EnforcementOutcome& outcome) {
  const auto attenuate = std::ranges::find(downgrade_candidates, EnforcementEffect::Attenuate,
                                           &DowngradeCandidate::effect);
  const DowngradeCandidate& tested = attenuate != downgrade_candidates.end() ? *attenuate : downgrade_candidates.front();
  auto permits =
      policies.permit_only_policy_set(principal, request.action, request.resource, context, principal_attributes);
  if (!permits) {
    outcome.downgrade_refused = DowngradeRefusal{
        tested.policy_id,
        str_cat("the permits that would have allowed could not be determined (", permits.error().message(),
                "), so their obligations cannot be attached; downgrade to Allow by policy ", tested.policy_id,
                " refused (fail-closed)"),
        kPermitsUndetermined, tested.effect};
  } else if (permits->empty()) {
    outcome.downgrade_refused = DowngradeRefusal{
        tested.policy_id,
        str_cat("no permit grants this request, so policy ", tested.policy_id,
                " is not the sole reason for the Cedar Deny; downgrade to Allow refused (fail-closed)"),
        kNoGrantingPermit, tested.effect};
  } else {
    outcome.granting_permits = std::move(*permits);
  }
}

bool blocks(const DowngradeCandidate& policy, const TextSet<>& failed_attenuations) {
  if (policy.effect <= EnforcementEffect::Escalate || policy.effect == EnforcementEffect::None) return true;
  return policy.effect == EnforcementEffect::Attenuate && failed_attenuations.contains(policy.policy_id);
}

// The terminal policy with the highest effect code; the smallest id among
// equals (the list is sorted by id, so the first one met).
const DowngradeCandidate* chosen_terminal(const Candidates& deciding_policies) {
  const DowngradeCandidate* chosen = nullptr;
  for (const DowngradeCandidate& policy : deciding_policies) {
    if (is_terminal(policy.effect) && (chosen == nullptr || policy.effect > chosen->effect)) chosen = &policy;
  }
  return chosen;
}

std::optional<EffectNotice> downgrade_for(const Candidates& deciding_policies,
                                          const TextSet<>& failed_attenuations) {
  for (const DowngradeCandidate& policy : deciding_policies) {
    if (policy.effect == EnforcementEffect::Attenuate && !failed_attenuations.contains(policy.policy_id)) {
      return EffectNotice{policy.policy_id,
                          str_cat("Cedar Deny downgraded to Allow (run scope narrowed) by policy ", policy.policy_id,
                                  " (enforcement_effect=attenuate)"),
                          EnforcementEffect::Attenuate};
    }
  }
  const auto observe = std::ranges::find_if(deciding_policies, [](const DowngradeCandidate& policy) {
    return may_downgrade(policy.effect);
  });
  if (observe == deciding_policies.end()) return std::nullopt;
  return EffectNotice{observe->policy_id,
                      str_cat("Cedar Deny downgraded to Allow (monitor mode) by policy ", observe->policy_id,
                              " (enforcement_effect=observe)"),
                      observe->effect};
}

}  // namespace

EnforcementOutcome apply_enforcement_effects(const EffectParts& parts, const PolicyEvaluator::Snapshot& policies,
                                             const EffectRequest& on,
                                             const PolicyEvaluation& evaluation, const json::Value& context,
                                             const json::Value& principal_attributes, std::string_view principal) {
  const std::span<const PolicyResult> results = evaluation.policy_results;
  EnforcementOutcome outcome;
  outcome.escalations = emit_escalate_notices(parts, on, results);
  outcome.observations = emit_observe_notices(parts, on, results);

  Candidates downgrade_candidates = deciding(results, may_downgrade);
  sort_by_id(downgrade_candidates);
  if (!downgrade_candidates.empty()) {
    check_permits(policies, downgrade_candidates, context, principal_attributes, principal, on.request,
                  outcome);
  }

  TextSet<> failed_attenuations;
  if (!outcome.downgrade_refused) {
    outcome.attenuations = apply_attenuate(parts, on, results);
    for (const AttenuationOutcome& attenuation : outcome.attenuations) {
      if (!attenuation.narrowed) failed_attenuations.insert(attenuation.policy_id);
    }
  }

  Candidates deciding_policies = deciding(results, [](EnforcementEffect) { return true; });
  // A forbid that failed to evaluate might have denied the request on its
  // own: it decides like a policy without an effect, which blocks any gate
  // or downgrade. Without this, an observe policy beside a broken forbid
  // would turn a fail-closed Deny into Allow.
  for (const std::string& policy_id : evaluation.erroring_forbids) {
    deciding_policies.push_back({policy_id, EnforcementEffect::None});
  }
  sort_by_id(deciding_policies);

  if (const DowngradeCandidate* terminal = chosen_terminal(deciding_policies)) {
    outcome.terminal = apply_terminal_effect(parts, on, terminal->policy_id, terminal->effect);
    return outcome;
  }
  if (std::ranges::any_of(deciding_policies, [&](const DowngradeCandidate& policy) {
        return blocks(policy, failed_attenuations);
      })) {
    return outcome;
  }
  const auto gate = std::ranges::find(deciding_policies, EnforcementEffect::RequireApproval,
                                      &DowngradeCandidate::effect);
  if (gate != deciding_policies.end()) {
    outcome.approval_gate = EffectNotice{gate->policy_id,
                                         str_cat("Action gated for human approval by policy ", gate->policy_id,
                                                 " (enforcement_effect=require_approval)"),
                                         EnforcementEffect::RequireApproval};
    return outcome;
  }
  if (!outcome.downgrade_refused) outcome.downgrade = downgrade_for(deciding_policies, failed_attenuations);
  return outcome;
}

}  // namespace halvern
