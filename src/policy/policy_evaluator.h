// PolicyEvaluator: keeps the loaded policies, their analyses and the Cedar
// policy set, and decides authorization requests against them, fail-closed.
//
// A request's principal, action and resource are texts such as
// `Agent::"a1"` or a bare id; bare ids get the entity type that the most
// relevant pre-selected policy guessed. The principal entity's attributes
// come from the principal attribute object, the resource entity's from the
// evaluation context (request_entities.h), and both entities must conform to
// the vocabulary schema (vocabulary_schema.h).
//
// Fail-closed: an Allow becomes Deny when a forbid policy, or a policy
// without an analysis, fails to evaluate. On any Deny the erroring forbids
// (and unanalysed policies) are reported in `erroring_forbids`, so that no
// later step downgrades a Deny that a forbid might have caused. Every
// determining policy is among the results, whether the pre-filter selected
// it or not, so that the enforcement effects see each forbid that denied.
//
// Locking: one reader-writer lock guards the evaluator's state (the policy
// records, the analyses and the Cedar policy sets) as a whole
// (platform/fair_shared_mutex.h: served in arrival order, so a steady stream
// of evaluations cannot starve a writer). A snapshot (PolicyEvaluator::Snapshot)
// holds it shared for as long as it lives, so every query asked of it sees one
// unchanging state; each query of the evaluator itself is asked of a snapshot
// of its own. Adding and removing hold it exclusively, so each change is
// all-or-nothing to every reader and changes are serialized with each other.
// Every member may run concurrently from any thread; `evaluate` runs on many
// threads while policies are added. Results own what they hold: copies, and
// labels (PolicyLabel) shared immutably with the analyses, which outlive a
// policy's removal.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cedar/policy_set.h"
#include "cedar/schema.h"
#include "models/authz_error.h"
#include "models/decision.h"
#include "models/obligations.h"
#include "models/policy.h"
#include "platform/boxed_optional.h"
#include "platform/clock.h"
#include "platform/fair_shared_mutex.h"
#include "platform/json_value.h"
#include "platform/time.h"
#include "policy/enforcement_effect.h"
#include "policy/entity_ref.h"
#include "policy/internal/analysis_index.h"
#include "policy/internal/context_read_union.h"
#include "policy/policy_analysis.h"
#include "policy/request_entities.h"
#include "policy/policy_label.h"

namespace halvern {

// One Cedar decision.
struct CedarEvaluation {
  Decision decision = Decision::Deny;  // Allow or Deny
  // The engine's reasons (the satisfied permits of an Allow, the satisfied
  // forbids of a Deny, in policy insertion order); when the fail-closed rule
  // turned an Allow into Deny, the erroring forbids instead.
  std::vector<std::string> determining_policies{};
  // The Cedar policies determining_policies names, in order (see
  // AnalysisIndex::Entry::cedar_policy): valid while the set is unchanged.
  std::vector<cedar::PolicyRef> determining_refs{};
  // The forbid policies, and the policies without an analysis, that failed
  // to evaluate, in policy insertion order (filled whatever the decision).
  std::vector<std::string> erroring_forbids{};

  friend bool operator==(const CedarEvaluation&, const CedarEvaluation&) = default;
};

// One evaluated policy. `reason` views one of the fixed static reasons
// (kPolicyEvaluatedReason, ...), never a text that could go away.
struct PolicyResult {
  // The policy's id and its record's name (none when the record is not
  // loaded), shared with the analysis that reports the policy.
  PolicyLabel label{};
  bool applicable = false;                   // among the determining policies
  Decision decision = Decision::Deny;        // the overall decision: Allow or Deny
  EnforcementEffect enforcement_effect = EnforcementEffect::None;
  std::string_view reason{};
  std::uint64_t evaluation_time_ms = 0;      // the overall time shared out; 0 outside the pre-filter
  // Kept only on an applicable entry of an Allow, so mostly absent: boxed,
  // which keeps a result (written, read and destroyed once per reported
  // policy) small.
  BoxedOptional<Obligations> obligations{};
  // The policy's tool attenuation; absent when it declares none (kind
  // None), as most do. Boxed for the same reason: a result is one cache line.
  BoxedOptional<ToolAttenuation> attenuation{};

  [[nodiscard]] std::string_view policy_id() const { return label.id(); }
  [[nodiscard]] std::optional<std::string_view> policy_name() const { return label.name(); }

  // Compares labels by their texts, not by which analysis shares them.
  friend bool operator==(const PolicyResult& a, const PolicyResult& b);
};

// Thousands of results are made, read and destroyed per request: one cache
// line each.
static_assert(sizeof(PolicyResult) <= 64);

inline constexpr std::string_view kPolicyEvaluatedReason = "Policy evaluated";
inline constexpr std::string_view kOutsidePreFilterReason =
    "Policy evaluated (matched outside the selection pre-filter)";

// The answer of PolicyEvaluator::evaluate.
struct PolicyEvaluation {
  Decision decision = Decision::Deny;             // Allow or Deny
  std::vector<std::string> policies_evaluated{};  // the policy_id of each result, in order
  // The pre-selected policies in selection order, then the determining
  // policies the pre-filter had not selected (whatever the decision).
  std::vector<PolicyResult> policy_results{};
  std::uint64_t evaluation_time_ms = 0;  // from the start of evaluate to the end of the Cedar run
  UtcTime timestamp{};                   // when evaluate finished
  // CedarEvaluation::erroring_forbids of the Cedar run (empty when none ran).
  std::vector<std::string> erroring_forbids{};

  friend bool operator==(const PolicyEvaluation&, const PolicyEvaluation&) = default;
};

// The entity type names chosen for a request.
struct ResolvedEntityTypes {
  std::string principal_type{};
  std::string action_type{};
  std::string resource_type{};

  friend bool operator==(const ResolvedEntityTypes&, const ResolvedEntityTypes&) = default;
};

// A permit that grants a downgraded Allow, as the response reports it.
struct GrantingPermit {
  PolicyLabel label{};                      // its id and its record's name
  std::optional<Obligations> obligations{};  // none without an analysis or obligations
};

class PolicyEvaluator {
 public:
  class Snapshot;

  // Builds the vocabulary schema and an evaluator with no policies. Fails
  // only when the schema cannot be built (build_cedar_schema's error). The
  // clock times evaluations and stamps their results; it must outlive the
  // evaluator.
  [[nodiscard]] static AuthzResult<std::shared_ptr<PolicyEvaluator>> create(
      const Clock& clock = SystemClock::instance());

  ~PolicyEvaluator();
  PolicyEvaluator(const PolicyEvaluator&) = delete;
  PolicyEvaluator& operator=(const PolicyEvaluator&) = delete;

  // --- Loading ------------------------------------------------------------

  // Parses, analyses and loads the policy under its id (byte-exact). Fails
  // with AuthzErrorKind::PolicySyntax, leaving every store unchanged:
  // "Policy syntax error: {engine text}" for text that is not one static
  // Cedar policy; the analysis errors (annotations.h); "Failed to add policy
  // to set: {engine text}" for an id that is already loaded, active or not.
  // An inactive policy (`active` false) is checked alike but kept only as a
  // record (get_policy): it has no analysis and no Cedar policy, so it takes
  // no part in any decision, neither granting nor denying. Its record goes
  // in with one write, so no evaluation meets it half loaded; to switch it
  // on, remove it and add it again with `active` true.
  [[nodiscard]] AuthzResult<void> add_policy(Policy policy);

  // Takes the policy out of the analyses, the Cedar policy set and the
  // policies, in that order (the rollback of a load that the policy store
  // refused). An id that is not loaded is not an error. Never fails today;
  // the result leaves room for stores that can.
  [[nodiscard]] AuthzResult<void> remove_policy(std::string_view policy_id);

  // --- Queries ------------------------------------------------------------

  // The state as it stands now, unchanged for as long as the snapshot lives
  // (see Snapshot). Each query below is asked of a snapshot of its own.
  [[nodiscard]] Snapshot snapshot() const;

  // Decides the request against the whole policy set. With no active policy
  // loaded the answer is Deny and Cedar does not run. Fails with the Cedar
  // evaluation errors (AuthzErrorKind::CedarEntity or CedarEvaluation), for
  // example when the context is not a JSON object or an entity does not
  // conform to the vocabulary schema.
  [[nodiscard]] AuthzResult<PolicyEvaluation> evaluate(std::string_view principal, std::string_view action,
                                                       std::string_view resource, const json::Value& context,
                                                       const json::Value& principal_attributes) const;

  // The permits that grant the request when it is decided against the permit
  // policies alone (every active permit, no forbid): the determining policies
  // of that Allow, else empty. Same arguments and errors as evaluate; empty
  // when no active policy is loaded. The fail-closed rule applies: an erroring
  // permit without an analysis makes the answer empty.
  [[nodiscard]] AuthzResult<std::vector<std::string>> permit_only_policy_set(
      std::string_view principal, std::string_view action, std::string_view resource, const json::Value& context,
      const json::Value& principal_attributes) const;

  // A copy of the loaded policy record, active or not.
  [[nodiscard]] std::optional<Policy> get_policy(std::string_view policy_id) const;
  // A copy of the policy's obligations; none without an analysis or obligations.
  [[nodiscard]] std::optional<Obligations> get_obligations(std::string_view policy_id) const;
  // A copy of the policy's analysis; none for an inactive policy.
  [[nodiscard]] std::optional<PolicyAnalysis> get_analysis(std::string_view policy_id) const;
  // The ids in the Cedar policy set (the active policies), in insertion order.
  [[nodiscard]] std::vector<std::string> policy_set_ids() const;

  // --- Selection pre-filter -----------------------------------------------

  // The ids of the policies whose reference lists admit the three texts and,
  // for a permit with context attributes, whose every attribute is a key of
  // the context object; ordered by complexity, then id (byte order). It only
  // fixes which policies are reported and which one supplies entity types:
  // Cedar always decides against the whole set.
  [[nodiscard]] std::vector<std::string> select_applicable_policies(std::string_view principal,
                                                                    std::string_view action,
                                                                    std::string_view resource,
                                                                    const json::Value& context) const;

  // The defaults when `selected` is empty or its first id has no analysis;
  // otherwise, per slot, the default when the text holds "::", else the
  // first selected policy's guess.
  [[nodiscard]] ResolvedEntityTypes resolve_entity_types(std::string_view principal, std::string_view action,
                                                         std::string_view resource,
                                                         const ResolvedEntityTypes& defaults,
                                                         std::span<const std::string> selected) const;

  // The type a bare principal (a text without "::") is given when the
  // request is evaluated with these texts and context: the first selected
  // policy's principal_type, else "User".
  [[nodiscard]] std::string bare_principal_type(std::string_view principal, std::string_view action,
                                                std::string_view resource, const json::Value& context) const;

  // The vocabulary schema that request entities must conform to.
  [[nodiscard]] const cedar::Schema& schema() const { return schema_; }

 private:
  // The Cedar policy set and, kept in step with it, the same set without its
  // forbids (what permit_only_policy_set decides against), what the set reads
  // of the context (all a request's Cedar context needs to hold) and the
  // attribute names it reads of anything (all a request entity of a type that
  // always conforms needs to hold).
  struct CedarSets {
    cedar::PolicySet all;
    cedar::PolicySet permits;
    policy::internal::ContextReadUnion context_reads;
    policy::internal::ContextReadUnion attribute_reads;
  };
  struct SplitRequest;

  PolicyEvaluator(cedar::Schema schema, const Clock& clock);

  // The private members below run with state_mutex_ held by their caller
  // (a snapshot); the queries are Snapshot's.

  [[nodiscard]] AuthzResult<PolicyEvaluation> evaluate_held(std::string_view principal, std::string_view action,
                                                            std::string_view resource, const json::Value& context,
                                                            const json::Value& principal_attributes) const;
  [[nodiscard]] AuthzResult<std::vector<std::string>> permit_only_held(std::string_view principal,
                                                                       std::string_view action,
                                                                       std::string_view resource,
                                                                       const json::Value& context,
                                                                       const json::Value& principal_attributes) const;
  [[nodiscard]] std::vector<GrantingPermit> granting_permits_held(std::span<const std::string> permit_ids) const;

  // The request's entity types: the first selection by the texts' ids (with
  // the context's keys) and the type resolution.
  [[nodiscard]] ResolvedEntityTypes request_types(const SplitRequest& request,
                                                  const policy::internal::ContextKeys& keys) const;

  // Decides against policy_set, one of policy_set_'s sets: the Cedar
  // request built (cedar_request), then decided (decide_fail_closed).
  [[nodiscard]] AuthzResult<CedarEvaluation> evaluate_cedar(const SplitRequest& request,
                                                            const ResolvedEntityTypes& types,
                                                            const json::Value& context,
                                                            const json::Value& principal_attributes,
                                                            const cedar::PolicySet& policy_set) const;
  struct CedarRequest;
  // The Cedar request and its two entities, with the request's errors.
  [[nodiscard]] AuthzResult<CedarRequest> cedar_request(const SplitRequest& request, const ResolvedEntityTypes& types,
                                                        const json::Value& context,
                                                        const json::Value& principal_attributes) const;
  // Cedar's decision, an Allow turned Deny when a forbid (or a policy
  // without an analysis) failed to evaluate.
  [[nodiscard]] CedarEvaluation decide_fail_closed(const CedarRequest& request,
                                                   const cedar::PolicySet& policy_set) const;

  // Guards the three stores below as one (see the top of this file).
  mutable FairSharedMutex state_mutex_;
  // Every loaded policy's record, active or not (the other stores hold the
  // active ones only).
  TextMap<Policy> policies_;
  CedarSets policy_set_;
  // The analyses with what the pre-filter prepares from them.
  policy::internal::AnalysisIndex analyses_;

  const cedar::Schema schema_;
  // The types whose request entities need no check against schema_.
  const ConformingTypes conforming_types_;
  const Clock& clock_;
};

// One unchanging view of an evaluator's state: the policies, their analyses
// and the Cedar policy sets as they stood when it was taken. It holds the
// evaluator's lock shared for as long as it lives, so adding and removing
// policies wait for it: keep it for one request and no longer. A request
// decided, checked for granting permits and completed through one snapshot
// sees one policy set throughout. The lock is not recursive: while a thread
// holds a snapshot it must not query or change the evaluator other than
// through that snapshot, or it may wait forever on a writer that waits on
// it. Movable, not copyable; it must not outlive the evaluator. Its queries
// answer as the evaluator's own of the same name.
class PolicyEvaluator::Snapshot {
 public:
  [[nodiscard]] AuthzResult<PolicyEvaluation> evaluate(std::string_view principal, std::string_view action,
                                                       std::string_view resource, const json::Value& context,
                                                       const json::Value& principal_attributes) const {
    return evaluator_->evaluate_held(principal, action, resource, context, principal_attributes);
  }
  [[nodiscard]] AuthzResult<std::vector<std::string>> permit_only_policy_set(
      std::string_view principal, std::string_view action, std::string_view resource, const json::Value& context,
      const json::Value& principal_attributes) const {
    return evaluator_->permit_only_held(principal, action, resource, context, principal_attributes);
  }
  // Each permit's label and obligations, in the order given (an id not
  // loaded gets a label without a name and no obligations).
  [[nodiscard]] std::vector<GrantingPermit> granting_permits(std::span<const std::string> permit_ids) const {
    return evaluator_->granting_permits_held(permit_ids);
  }

 private:
  friend class PolicyEvaluator;
  explicit Snapshot(const PolicyEvaluator& evaluator) : evaluator_(&evaluator), lock_(evaluator.state_mutex_) {}

  const PolicyEvaluator* evaluator_;
  std::shared_lock<FairSharedMutex> lock_;
};

}  // namespace halvern
