// EnforcementOutcome: what the enforcement effects did to one request that
// Cedar denied, and apply_enforcement_effects, which produces it.
//
// After a Cedar Deny, the policies that decided it may declare an
// enforcement effect. apply_enforcement_effects applies those effects and
// reports, in one record, the notices it raised, the run scopes it narrowed,
// the terminal effect it applied, the approval gate it set, and whether the
// Deny may become Allow (a downgrade) or not (a refusal). The caller turns
// the outcome into the response, in this order of precedence: `terminal`
// (its decision and its reason), `approval_gate`
// (Deny, and an approval request is filed), `downgrade` (Allow, with the
// obligations of `granting_permits`), `downgrade_refused` (Deny with
// "Downgrade to Allow refused ({code}): {reason}"), else the Cedar decision.
//
// Invariants of an outcome the dispatcher returns:
//  - at most one of terminal, approval_gate and downgrade is present;
//  - downgrade and downgrade_refused are never both present;
//  - granting_permits is non-empty only when the permit check ran and found
//    a granting permit, and then downgrade_refused is absent;
//  - attenuations is empty whenever downgrade_refused is present.
//
// Every record is a plain value that owns its texts, except the fixed texts
// typed std::string_view, which always point at static strings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "authz/effects/effect_notice.h"
#include "authz/effects/effect_parts.h"
#include "lineage/execution_payloads.h"
#include "models/authorization.h"
#include "platform/json_value.h"
#include "platform/uuid.h"
#include "policy/enforcement_effect.h"
#include "policy/policy_evaluator.h"

namespace halvern {

// The refusal codes of a downgrade.
inline constexpr std::string_view kPermitsUndetermined = "permits_undetermined";
inline constexpr std::string_view kNoGrantingPermit = "no_granting_permit";

// Why a Cedar Deny was not turned into Allow.
struct DowngradeRefusal {
  std::string policy_id{};  // the observe or attenuate policy that was tested
  std::string reason{};     // the refusal message
  std::string_view code{};  // kPermitsUndetermined or kNoGrantingPermit
  EnforcementEffect effect = EnforcementEffect::None;  // the tested policy's: observe or attenuate

  friend bool operator==(const DowngradeRefusal&, const DowngradeRefusal&) = default;
};

// What the attenuate effect did for one attenuate policy.
struct AttenuationOutcome {
  std::string policy_id{};
  std::string reason{};                    // the success message or why nothing was narrowed
  std::uint64_t descendants_affected = 0;  // descendant handles re-narrowed; 0 unless narrowed
  bool narrowed = false;                   // the presented run handle was narrowed
  EnforcementEffect effect = EnforcementEffect::Attenuate;

  friend bool operator==(const AttenuationOutcome&, const AttenuationOutcome&) = default;
};

// One input of an anomaly score and how much it contributed.
using lineage::ContributingFeature;

// What the quarantine effect knew of the agent's anomaly state before it
// marked the agent.
struct QuarantineDetail {
  std::string reason{};  // "Quarantine forbid policy {id} fired"
  std::vector<ContributingFeature> contributing_features{};
  std::string policy_id{};
  double anomaly_score = 0.0;
  std::optional<Uuid> model_version{};

  friend bool operator==(const QuarantineDetail&, const QuarantineDetail&) = default;
};

// The sever failure codes.
inline constexpr std::string_view kNoRunHandleStore = "no_run_handle_store";
inline constexpr std::string_view kNoRunHandleId = "no_run_handle_id";
inline constexpr std::string_view kRunHandleNotFound = "run_handle_not_found";
inline constexpr std::string_view kInvalidationLogWriteFailed = "invalidation_log_write_failed";

// What the sever_subtree effect did to the presented run-handle tree.
struct SeverDetail {
  std::optional<std::string_view> failure{};     // one of the sever failure codes; absent when severed
  std::uint64_t descendants_severed = 0;         // 0 unless severed
  std::optional<Uuid> root_run_handle_id{};      // the presented handle, when the request named a UUID
  bool severed = false;

  friend bool operator==(const SeverDetail&, const SeverDetail&) = default;
};

// The one terminal effect (terminate, quarantine, sever_subtree, revoke)
// applied to a request: it ends the run, and its decision replaces the
// response's.
struct TerminalEffectOutcome {
  std::string policy_id{};
  Decision decision = Decision::Terminate;       // Terminate, Quarantine, SeverSubtree or Revoke
  std::string reason{};                          // the effect's message; the response's reason
  std::optional<QuarantineDetail> quarantine{};  // quarantine only
  std::optional<SeverDetail> sever{};            // sever_subtree only
  std::string_view deny_code{};                  // "policy_terminate", "quarantine", "sever_subtree" or "revoke"
  bool lift_required = false;                    // an operator has something to lift
  EnforcementEffect effect = EnforcementEffect::None;

  friend bool operator==(const TerminalEffectOutcome&, const TerminalEffectOutcome&) = default;
};

// The result of apply_enforcement_effects. A default-constructed outcome is
// the empty one (four empty lists, four absent parts): what a request that
// Cedar allowed gets.
struct EnforcementOutcome {
  std::optional<TerminalEffectOutcome> terminal{};  // the one terminal effect applied
  std::optional<EffectNotice> approval_gate{};      // the require_approval policy that gates the request
  std::optional<EffectNotice> downgrade{};          // the observe or attenuate policy that turns Deny into Allow
  std::optional<DowngradeRefusal> downgrade_refused{};
  std::vector<std::string> granting_permits{};      // permits that grant on their own, when the check passed
  std::vector<EffectNotice> escalations{};          // one per escalate policy, by policy id
  std::vector<EffectNotice> observations{};         // one per observe policy, by policy id
  std::vector<AttenuationOutcome> attenuations{};   // one per attenuate policy, by policy id

  friend bool operator==(const EnforcementOutcome&, const EnforcementOutcome&) = default;
};

// Applies the enforcement effects of the policies behind a Deny of the
// evaluation stage: a Cedar Deny, or a Cedar Allow that a failed intent
// validation overruled (call it for nothing else). Arguments:
//  - parts: the service's parts the effects use (effect_parts.h);
//  - policies: the snapshot of the policies the evaluation read, which the
//    permit check of a downgrade reads too;
//  - on: the request, its facts (the presented run handle, the root
//    execution id) and its execution id, the request's or the one the
//    pipeline made;
//  - evaluation: the policy evaluation, whose policy_results and
//    erroring_forbids are read;
//  - context: the evaluation context (the request context after the
//    pipeline's enrichment);
//  - principal_attributes: the principal attribute object the evaluation used;
//  - principal: the principal the evaluation asked about (the request's, or
//    the one it is asked about instead: principal_for_policies).
// Never fails: every failure inside ends up in a field of the outcome. It
// may narrow, invalidate or sever run handles, mark a quarantine and
// publish lineage events (best effort). Thread-safe; holds no lock across
// a call into another component.
[[nodiscard]] EnforcementOutcome apply_enforcement_effects(const EffectParts& parts,
                                                           const PolicyEvaluator::Snapshot& policies,
                                                           const EffectRequest& on,
                                                           const PolicyEvaluation& evaluation,
                                                           const json::Value& context,
                                                           const json::Value& principal_attributes,
                                                           std::string_view principal);

}  // namespace halvern
