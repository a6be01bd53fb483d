// The evaluator: loading, the pre-filter, the Cedar run with its fail-closed
// rule, and the policy results. Tests: tests/policy/policy_evaluator_test.cc,
// policy_loading_test.cc, evaluator_concurrency_test.cc.
#include "policy/policy_evaluator.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <span>
#include <utility>

#include "cedar/authorizer.h"
#include "cedar/context_reads.h"
#include "cedar/entities.h"
#include "cedar/policy.h"
#include "cedar/request.h"
#include "cedar/schema_data.h"
#include "platform/result_macros.h"
#include "platform/thread_kept.h"
#include "policy/vocabulary_schema.h"

namespace halvern {
namespace {

AuthzError policy_syntax(std::string_view detail, const cedar::Error& error) {
  return AuthzError(AuthzErrorKind::PolicySyntax, std::string(detail) + error.to_string());
}

// What a result holds of its policy's attenuation: nothing when it declares none.
BoxedOptional<ToolAttenuation> declared_attenuation(const ToolAttenuation& attenuation) {
  if (attenuation.kind == ToolAttenuationKind::None) return {};
  return attenuation;
}

std::uint64_t elapsed_ms(std::int64_t start_nanos, std::int64_t now_nanos) {
  return now_nanos < start_nanos ? 0 : static_cast<std::uint64_t>(now_nanos - start_nanos) / 1'000'000;
}

using AnalysisEntry = policy::internal::AnalysisIndex::Entry;

// A new label for a policy id, with the name of its record when one is loaded.
PolicyLabel record_label(const TextMap<Policy>& policies, std::string_view id) {
  std::optional<std::string_view> name;
  if (const auto it = policies.find(id); it != policies.end()) name = it->second.name;
  return PolicyLabel::of(id, name);
}

// The engine's answer as a thread keeps it, sized by its list of erring
// policies: a list longer than kErrorsKept is let go after use.
constexpr std::size_t kErrorsKept = std::size_t{1} << 16;
struct KeptResponse : cedar::Response {
  [[nodiscard]] std::size_t capacity() const { return errors.capacity(); }
};

// The determining policies, so that each evaluated policy is checked
// against them: by its Cedar policy, which its entry keeps, so that no id is
// hashed or compared. A few are searched in turn; more through a table of
// their positions by PolicyRef, so that a Deny of thousands of erroring
// forbids stays linear.
class DeterminingPolicies {
 public:
  explicit DeterminingPolicies(std::span<const cedar::PolicyRef> policies)
      : policies_(policies), listed_(policies.size(), 0) {
    if (policies.size() <= kFew) return;
    slots_.assign(std::bit_ceil(2 * policies.size()), 0);
    shift_ = 64 - std::countr_zero(slots_.size());
    for (std::size_t i = 0; i < policies.size(); ++i) {
      std::size_t slot = slot_of(policies[i]);
      while (slots_[slot] != 0) slot = (slot + 1) & (slots_.size() - 1);
      slots_[slot] = static_cast<std::uint32_t>(i + 1);
    }
  }
  // Whether the entry's policy is among them; marks it as listed.
  [[nodiscard]] bool mark(const AnalysisEntry& entry) {
    const std::size_t place = find(entry.cedar_policy);
    if (place == kAbsent) return false;
    listed_[place] = 1;
    return true;
  }
  // Whether the i-th determining policy has been marked.
  [[nodiscard]] bool listed(std::size_t i) const { return i < listed_.size() && listed_[i] != 0; }

 private:
  static constexpr std::size_t kFew = 8;
  static constexpr std::size_t kAbsent = SIZE_MAX;

  [[nodiscard]] std::size_t slot_of(cedar::PolicyRef policy) const {
    return static_cast<std::size_t>(policy.hash() >> shift_);
  }
  [[nodiscard]] std::size_t find(cedar::PolicyRef policy) const {
    if (!policy) return kAbsent;
    if (slots_.empty()) {
      const auto it = std::ranges::find(policies_, policy);
      return it == policies_.end() ? kAbsent : static_cast<std::size_t>(it - policies_.begin());
    }
    for (std::size_t slot = slot_of(policy);; slot = (slot + 1) & (slots_.size() - 1)) {
      const std::uint32_t held = slots_[slot];
      if (held == 0) return kAbsent;
      if (policies_[held - 1] == policy) return held - 1;
    }
  }

  std::span<const cedar::PolicyRef> policies_;
  std::vector<char> listed_;
  std::vector<std::uint32_t> slots_;  // position + 1 of each policy; 0 is empty
  int shift_ = 64;
};

}  // namespace

bool operator==(const PolicyResult& a, const PolicyResult& b) {
  return a.policy_id() == b.policy_id() && a.policy_name() == b.policy_name() && a.applicable == b.applicable &&
         a.decision == b.decision && a.reason == b.reason && a.evaluation_time_ms == b.evaluation_time_ms &&
         a.enforcement_effect == b.enforcement_effect && a.obligations == b.obligations &&
         a.attenuation == b.attenuation;
}

// The request texts split into entity references (views of the texts,
// which outlive the call).
struct PolicyEvaluator::SplitRequest {
  std::string_view principal_text;
  std::string_view action_text;
  std::string_view resource_text;
  EntityRefView principal;
  EntityRefView action;
  EntityRefView resource;

  SplitRequest(std::string_view principal_text, std::string_view action_text, std::string_view resource_text)
      : principal_text(principal_text),
        action_text(action_text),
        resource_text(resource_text),
        principal(split_entity_ref(principal_text, "User")),
        action(split_entity_ref(action_text, "Action")),
        resource(split_entity_ref(resource_text, "Resource")) {}

  [[nodiscard]] policy::internal::SelectionTexts ids() const { return {principal.id, action.id, resource.id}; }
};

PolicyEvaluator::PolicyEvaluator(cedar::Schema schema, const Clock& clock)
    : schema_(std::move(schema)), conforming_types_(schema_), clock_(clock) {}

PolicyEvaluator::~PolicyEvaluator() = default;

AuthzResult<std::shared_ptr<PolicyEvaluator>> PolicyEvaluator::create(const Clock& clock) {
  HALVERN_ASSIGN_OR_RETURN(auto schema, build_cedar_schema());
  return std::shared_ptr<PolicyEvaluator>(new PolicyEvaluator(std::move(schema), clock));
}

// --- Loading ------------------------------------------------------------------

AuthzResult<void> PolicyEvaluator::add_policy(Policy policy) {
  auto parsed = cedar::parse_policy(policy.id, policy.code);
  if (!parsed) return std::unexpected(policy_syntax("Policy syntax error: ", parsed.error()));
  HALVERN_ASSIGN_OR_RETURN(auto analysis, analyze_policy(policy));
  const cedar::ContextReads context_reads = cedar::context_reads(*parsed);
  const cedar::ContextReads attribute_reads = cedar::attribute_reads(*parsed);

  std::unique_lock lock(state_mutex_);
  // Every loaded policy, active or not, has its record.
  if (policies_.contains(policy.id)) {
    return std::unexpected(policy_syntax("Failed to add policy to set: ", cedar::PolicySet::duplicate_id_error(policy.id)));
  }
  const std::string id = policy.id;
  if (!policy.active) {
    // Kept as a record only: no analysis, no Cedar policy, so it takes no
    // part in any decision.
    policies_.emplace(id, std::move(policy));
    return {};
  }
  // The id is in none of the stores, so undoing an insertion restores the
  // earlier state exactly.
  // The set's copies of the parsed policy share its body.
  analyses_.insert(std::move(analysis), policy.name, cedar::PolicyRef(*parsed));
  policies_.insert_or_assign(id, std::move(policy));
  const bool is_permit = parsed->effect() == cedar::Effect::Permit;
  auto added = policy_set_.all.add(*parsed);
  if (added && is_permit) {
    added = policy_set_.permits.add(*parsed);
    if (!added) (void)policy_set_.all.remove(id);
  }
  if (added) {
    policy_set_.context_reads.add(context_reads);
    policy_set_.attribute_reads.add(attribute_reads);
    return {};
  }
  analyses_.erase(id);
  policies_.erase(id);
  return std::unexpected(policy_syntax("Failed to add policy to set: ", added.error()));
}

AuthzResult<void> PolicyEvaluator::remove_policy(std::string_view policy_id) {
  std::unique_lock lock(state_mutex_);
  analyses_.erase(policy_id);
  if (const cedar::Policy* loaded = policy_set_.all.find(policy_id)) {
    policy_set_.context_reads.remove(cedar::context_reads(*loaded));
    policy_set_.attribute_reads.remove(cedar::attribute_reads(*loaded));
  }
  (void)policy_set_.all.remove(policy_id);
  (void)policy_set_.permits.remove(policy_id);
  if (const auto it = policies_.find(policy_id); it != policies_.end()) policies_.erase(it);
  return {};
}

// --- Selection ------------------------------------------------------------------

std::vector<std::string> PolicyEvaluator::select_applicable_policies(std::string_view principal,
                                                                     std::string_view action,
                                                                     std::string_view resource,
                                                                     const json::Value& context) const {
  std::shared_lock lock(state_mutex_);
  const policy::internal::ContextKeys keys = analyses_.context_keys(context);
  const policy::internal::SelectionTexts texts{principal, action, resource};
  std::vector<std::string> selected;
  analyses_.select(texts, keys, [&](const AnalysisEntry& entry) {
    selected.push_back(entry.analysis.policy_id);
    return true;
  });
  return selected;
}

namespace {

// The default types per slot, as views.
struct DefaultTypes {
  std::string_view principal;
  std::string_view action;
  std::string_view resource;
};

// An agent is one agent however a request spells its UUID: policies are
// asked about it under the canonical text (respelled_agent_id). None when the
// id stands as written.
std::optional<std::string> policy_facing_id(std::string_view id, std::string_view entity_type) {
  if (entity_type != "Agent") return std::nullopt;
  return respelled_agent_id(id);
}

ResolvedEntityTypes types_from(const PolicyAnalysis* first_selected, std::string_view principal,
                               std::string_view action, std::string_view resource, const DefaultTypes& defaults) {
  if (first_selected == nullptr) {
    return {std::string(defaults.principal), std::string(defaults.action), std::string(defaults.resource)};
  }
  const auto pick = [](std::string_view text, std::string_view fallback, const std::string& guess) {
    return text.find("::") != std::string_view::npos ? std::string(fallback) : guess;
  };
  return {pick(principal, defaults.principal, first_selected->principal_type),
          pick(action, defaults.action, first_selected->action_type),
          pick(resource, defaults.resource, first_selected->resource_type)};
}

}  // namespace

ResolvedEntityTypes PolicyEvaluator::resolve_entity_types(std::string_view principal, std::string_view action,
                                                          std::string_view resource,
                                                          const ResolvedEntityTypes& defaults,
                                                          std::span<const std::string> selected) const {
  if (selected.empty()) return defaults;
  std::shared_lock lock(state_mutex_);
  const auto* entry = analyses_.find(selected.front());
  return types_from(entry ? &entry->analysis : nullptr, principal, action, resource,
                    {defaults.principal_type, defaults.action_type, defaults.resource_type});
}


std::string PolicyEvaluator::bare_principal_type(std::string_view principal, std::string_view action,
                                                 std::string_view resource, const json::Value& context) const {
  const SplitRequest request(principal, action, resource);
  std::shared_lock lock(state_mutex_);
  return request_types(request, analyses_.context_keys(context)).principal_type;
}

ResolvedEntityTypes PolicyEvaluator::request_types(const SplitRequest& request,
                                                  const policy::internal::ContextKeys& keys) const {
  const policy::internal::SelectionTexts ids = request.ids();
  const PolicyAnalysis* first = nullptr;
  analyses_.select(ids, keys, [&](const AnalysisEntry& entry) {
    first = &entry.analysis;
    return false;
  });
  return types_from(first, request.principal_text, request.action_text, request.resource_text,
                    {request.principal.entity_type, request.action.entity_type, request.resource.entity_type});
}

// --- Cedar evaluation -------------------------------------------------------------

// A request's Cedar form: what the engine decides.
struct PolicyEvaluator::CedarRequest {
  cedar::Request request;
  cedar::Entities entities;
};

AuthzResult<CedarEvaluation> PolicyEvaluator::evaluate_cedar(const SplitRequest& request,
                                                             const ResolvedEntityTypes& types,
                                                             const json::Value& context,
                                                             const json::Value& principal_attributes,
                                                             const cedar::PolicySet& policy_set) const {
  HALVERN_ASSIGN_OR_RETURN(const CedarRequest& built,
                           cedar_request(request, types, context, principal_attributes));
  return decide_fail_closed(built, policy_set);
}

AuthzResult<PolicyEvaluator::CedarRequest> PolicyEvaluator::cedar_request(
    const SplitRequest& request, const ResolvedEntityTypes& types, const json::Value& context,
    const json::Value& principal_attributes) const {
  const auto nested = [](std::string_view detail, const AuthzError& inner) {
    return AuthzError(AuthzErrorKind::CedarEntity, std::string(detail) + inner.message());
  };
  // Entities of types that always conform need only the store's own checks,
  // and only the attributes some policy reads: no other could be seen.
  const bool conforming =
      conforming_types_.contains(types.principal_type) && conforming_types_.contains(types.resource_type);
  const cedar::ContextReadTable* read_attributes = conforming ? &policy_set_.attribute_reads.reads() : nullptr;
  const std::optional<std::string> principal_id = policy_facing_id(request.principal.id, types.principal_type);
  auto principal = build_entity(principal_id ? *principal_id : request.principal.id, types.principal_type,
                                principal_attributes, read_attributes);
  if (!principal) return std::unexpected(nested("Principal entity creation failed: ", principal.error()));
  const std::optional<std::string> resource_id = policy_facing_id(request.resource.id, types.resource_type);
  auto resource = build_entity(resource_id ? *resource_id : request.resource.id, types.resource_type, context,
                               read_attributes);
  if (!resource) return std::unexpected(nested("Resource entity creation failed: ", resource.error()));
  // As in build_entity: a type refused as EntityType::parse refuses it, a uid made before reused.
  auto action = cedar::EntityUid::make(types.action_type, request.action.id);
  if (!action) {
    return std::unexpected(AuthzError(AuthzErrorKind::CedarEntity, "Invalid action type '" + types.action_type +
                                                                        "': " + action.error().to_string()));
  }

  // Only what some policy reads: the rest of a large context is checked, not built.
  auto cedar_context = cedar::context_from_json(context, policy_set_.context_reads.reads());
  if (!cedar_context) {
    return std::unexpected(AuthzError(AuthzErrorKind::CedarEvaluation,
                                      "Context creation error: " + cedar_context.error().to_string()));
  }
  auto cedar_request =
      cedar::Request::make(principal->uid(), std::move(*action), resource->uid(), std::move(*cedar_context));
  if (!cedar_request) {
    return std::unexpected(AuthzError(AuthzErrorKind::CedarEvaluation,
                                      "Request creation error: " + cedar_request.error().to_string()));
  }
  std::vector<cedar::Entity> two;
  two.reserve(2);
  two.push_back(std::move(*principal));
  two.push_back(std::move(*resource));
  auto entities = conforming ? cedar::Entities::make(std::move(two)) : cedar::make_entities(std::move(two), schema_);
  if (!entities) {
    return std::unexpected(AuthzError(AuthzErrorKind::CedarEntity,
                                      "Failed to create entities collection: " + entities.error().to_string()));
  }
  return CedarRequest{std::move(*cedar_request), std::move(*entities)};
}

CedarEvaluation PolicyEvaluator::decide_fail_closed(const CedarRequest& request,
                                                    const cedar::PolicySet& policy_set) const {
  // Only the erring policies' ids and effects are read: a set whose
  // policies read what few requests hold errs on most of them, and each
  // message would be built only to be dropped. For the same sets the list
  // of erring policies runs to thousands: the thread keeps the engine's
  // answer, so the list's storage is reused, not allocated (and faulted
  // in) per request; an unusually long one is let go after use.
  thread_local ThreadKept<KeptResponse> kept_response(kErrorsKept);
  cedar::Response& response = kept_response.get();
  cedar::is_authorized(request.request, policy_set, request.entities, {.missing_member_messages = false}, response);
  CedarEvaluation evaluation;
  evaluation.decision = response.decision == cedar::Decision::Allow ? Decision::Allow : Decision::Deny;
  evaluation.determining_policies = std::move(response.reasons);
  evaluation.determining_refs.reserve(response.deciding.size());
  for (const cedar::Policy* policy : response.deciding) evaluation.determining_refs.emplace_back(*policy);
  if (!response.errors.empty()) {
    // The engine says each erring policy's effect. Every policy of the set
    // has its analysis (both change together under the lock); should their
    // numbers ever differ, an erring policy without one counts as a forbid
    // too, so each is looked up.
    const bool every_policy_analysed = analyses_.size() == policy_set_.all.size();
    for (const cedar::PolicyError& error : response.errors) {
      const bool counts_as_forbid = error.effect == cedar::Effect::Forbid ||
                                    (!every_policy_analysed && analyses_.find(error.policy_id) == nullptr);
      if (counts_as_forbid) evaluation.erroring_forbids.push_back(error.policy_id);
    }
  }
  kept_response.trim();
  // Fail closed: a forbid that could not be evaluated might have denied.
  if (evaluation.decision == Decision::Allow && !evaluation.erroring_forbids.empty()) {
    evaluation.decision = Decision::Deny;
    evaluation.determining_policies = evaluation.erroring_forbids;
    evaluation.determining_refs.clear();
    for (const std::string& id : evaluation.erroring_forbids) {
      const cedar::Policy* policy = policy_set.find(id);
      evaluation.determining_refs.push_back(policy != nullptr ? cedar::PolicyRef(*policy) : cedar::PolicyRef());
    }
  }
  return evaluation;
}

// --- Queries ---------------------------------------------------------------------

PolicyEvaluator::Snapshot PolicyEvaluator::snapshot() const { return Snapshot(*this); }

AuthzResult<PolicyEvaluation> PolicyEvaluator::evaluate(std::string_view principal, std::string_view action,
                                                        std::string_view resource, const json::Value& context,
                                                        const json::Value& principal_attributes) const {
  return snapshot().evaluate(principal, action, resource, context, principal_attributes);
}

AuthzResult<std::vector<std::string>> PolicyEvaluator::permit_only_policy_set(
    std::string_view principal, std::string_view action, std::string_view resource, const json::Value& context,
    const json::Value& principal_attributes) const {
  return snapshot().permit_only_policy_set(principal, action, resource, context, principal_attributes);
}

AuthzResult<PolicyEvaluation> PolicyEvaluator::evaluate_held(std::string_view principal, std::string_view action,
                                                             std::string_view resource, const json::Value& context,
                                                             const json::Value& principal_attributes) const {
  const std::int64_t start = clock_.monotonic_nanos();
  const SplitRequest request(principal, action, resource);
  // Taken once: the Cedar run's type resolution and the selection below use them.
  const policy::internal::ContextKeys keys = analyses_.context_keys(context);

  CedarEvaluation cedar_evaluation;  // Deny, the answer without an active policy
  if (!policy_set_.all.empty()) {
    const ResolvedEntityTypes types = request_types(request, keys);
    HALVERN_ASSIGN_OR_RETURN(
        cedar_evaluation,
        evaluate_cedar(request, types, context, principal_attributes, policy_set_.all));
  }
  PolicyEvaluation evaluation;
  evaluation.evaluation_time_ms = elapsed_ms(start, clock_.monotonic_nanos());
  evaluation.decision = cedar_evaluation.decision;
  evaluation.erroring_forbids = std::move(cedar_evaluation.erroring_forbids);
  const bool allowed = evaluation.decision == Decision::Allow;
  const std::vector<std::string>& determining = cedar_evaluation.determining_policies;

  // Each result is made in place from its fields, not made empty and then
  // assigned, and with no time: the selected ones get theirs once counted.
  const auto add_result = [&](const AnalysisEntry* entry, std::string_view id, bool applicable,
                              std::string_view reason) {
    evaluation.policies_evaluated.emplace_back(id);
    if (entry != nullptr) {
      const PolicyAnalysis& analysis = entry->analysis;
      evaluation.policy_results.emplace_back(
          entry->label, applicable, evaluation.decision, analysis.enforcement_effect, reason, 0,
          applicable && allowed ? BoxedOptional(analysis.obligations) : BoxedOptional<Obligations>(),
          declared_attenuation(analysis.attenuation));
      return;
    }
    evaluation.policy_results.emplace_back(record_label(policies_, id), applicable, evaluation.decision,
                                           EnforcementEffect::None, reason, 0);
  };
  // One pass over the selected policies makes their results while each
  // analysis entry is in cache from the selection's own reading of it (a
  // second pass found thousands of entries evicted by then). Room for every
  // policy is reserved: what is not used is never touched.
  evaluation.policy_results.reserve(analyses_.size() + determining.size());
  evaluation.policies_evaluated.reserve(analyses_.size() + determining.size());
  DeterminingPolicies determining_policies(cedar_evaluation.determining_refs);
  analyses_.select({principal, action, resource}, keys, [&](const AnalysisEntry& entry) {
    add_result(&entry, entry.analysis.policy_id, determining_policies.mark(entry), kPolicyEvaluatedReason);
    return true;
  });
  // The time is shared out once the selected policies are counted; under a
  // millisecond each share is 0, as every result was made.
  const std::size_t selected = evaluation.policy_results.size();
  if (const std::uint64_t share = selected == 0 ? 0 : evaluation.evaluation_time_ms / selected; share != 0) {
    for (PolicyResult& result : evaluation.policy_results) result.evaluation_time_ms = share;
  }
  // The determining policies the pre-filter did not select are reported
  // too, on a Deny as on an Allow: the pre-filter reads policy texts
  // loosely (a comment or a string can hide a forbid from it), yet every
  // forbid that denied must reach the enforcement effects, where it blocks
  // a downgrade or has its own effect.
  for (std::size_t i = 0; i < determining.size(); ++i) {
    if (determining_policies.listed(i)) continue;
    add_result(analyses_.find(determining[i]), determining[i], true, kOutsidePreFilterReason);
  }
  evaluation.timestamp = clock_.now();
  return evaluation;
}

AuthzResult<std::vector<std::string>> PolicyEvaluator::permit_only_held(std::string_view principal,
                                                                        std::string_view action,
                                                                        std::string_view resource,
                                                                        const json::Value& context,
                                                                        const json::Value& principal_attributes) const {
  const SplitRequest request(principal, action, resource);
  if (policy_set_.all.empty()) return std::vector<std::string>();
  const ResolvedEntityTypes types = request_types(request, analyses_.context_keys(context));
  HALVERN_ASSIGN_OR_RETURN(
      auto evaluated, evaluate_cedar(request, types, context, principal_attributes, policy_set_.permits));
  if (evaluated.decision != Decision::Allow) return std::vector<std::string>();
  return std::move(evaluated.determining_policies);
}

std::vector<GrantingPermit> PolicyEvaluator::granting_permits_held(std::span<const std::string> permit_ids) const {
  std::vector<GrantingPermit> permits;
  permits.reserve(permit_ids.size());
  for (const std::string& id : permit_ids) {
    const AnalysisEntry* entry = analyses_.find(id);
    permits.push_back(GrantingPermit{
        .label = record_label(policies_, id),
        .obligations = entry != nullptr ? entry->analysis.obligations : std::optional<Obligations>(),
    });
  }
  return permits;
}

std::optional<Policy> PolicyEvaluator::get_policy(std::string_view policy_id) const {
  std::shared_lock lock(state_mutex_);
  const auto it = policies_.find(policy_id);
  if (it == policies_.end()) return std::nullopt;
  return it->second;
}

std::optional<Obligations> PolicyEvaluator::get_obligations(std::string_view policy_id) const {
  std::shared_lock lock(state_mutex_);
  const auto* entry = analyses_.find(policy_id);
  if (entry == nullptr) return std::nullopt;
  return entry->analysis.obligations;
}

std::optional<PolicyAnalysis> PolicyEvaluator::get_analysis(std::string_view policy_id) const {
  std::shared_lock lock(state_mutex_);
  const auto* entry = analyses_.find(policy_id);
  if (entry == nullptr) return std::nullopt;
  return entry->analysis;
}

std::vector<std::string> PolicyEvaluator::policy_set_ids() const {
  std::shared_lock lock(state_mutex_);
  std::vector<std::string> ids;
  ids.reserve(policy_set_.all.size());
  for (const cedar::Policy& policy : policy_set_.all.policies()) ids.push_back(policy.id());
  return ids;
}

}  // namespace halvern
