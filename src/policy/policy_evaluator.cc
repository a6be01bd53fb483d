// The evaluator: loading, the pre-filter, the Cedar run with its fail-closed
// rule, and the policy results. Tests: tests/policy/policy_evaluator_test.cc,
// policy_loading_test.cc, evaluator_concurrency_test.cc.
#include "policy/policy_evaluator.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "cedar/authorizer.h"
#include "cedar/entities.h"
#include "cedar/policy.h"
#include "cedar/request.h"
#include "cedar/schema_data.h"
#include "policy/request_entities.h"
#include "policy/vocabulary_schema.h"

namespace halvern {
namespace {

constexpr std::string_view kAllow = "Allow";
constexpr std::string_view kDeny = "Deny";

AuthzError policy_syntax(std::string_view detail, const cedar::Error& error) {
  return AuthzError(AuthzErrorKind::PolicySyntax, std::string(detail) + error.to_string());
}

// The engine's own refusal of a policy id that a set already holds.
cedar::Error duplicate_id_error(const cedar::Policy& policy) {
  cedar::PolicySet probe;
  (void)probe.add(policy);
  auto refused = probe.add(policy);
  return refused ? cedar::Error(cedar::ErrorKind::DuplicatePolicyId, "duplicate policy id") : refused.error();
}

std::uint64_t elapsed_ms(std::int64_t start_nanos, std::int64_t now_nanos) {
  return now_nanos < start_nanos ? 0 : static_cast<std::uint64_t>(now_nanos - start_nanos) / 1'000'000;
}

// Which ids of `ids` a policy id is among, answered in O(1) for long lists.
class IdSet {
 public:
  explicit IdSet(const std::vector<std::string>& ids) : ids_(ids) {
    if (ids.size() > 8) hashed_.insert(ids.begin(), ids.end());
  }
  [[nodiscard]] bool contains(std::string_view id) const {
    if (!hashed_.empty()) return hashed_.contains(id);
    return std::ranges::find(ids_, id) != ids_.end();
  }

 private:
  const std::vector<std::string>& ids_;
  std::unordered_set<std::string_view> hashed_;
};

}  // namespace

// The request texts split into entity references.
struct PolicyEvaluator::SplitRequest {
  std::string_view principal_text;
  std::string_view action_text;
  std::string_view resource_text;
  EntityRef principal;
  EntityRef action;
  EntityRef resource;

  SplitRequest(std::string_view principal_text, std::string_view action_text, std::string_view resource_text)
      : principal_text(principal_text),
        action_text(action_text),
        resource_text(resource_text),
        principal(parse_entity_ref(principal_text, "User")),
        action(parse_entity_ref(action_text, "Action")),
        resource(parse_entity_ref(resource_text, "Resource")) {}

  [[nodiscard]] policy_internal::SelectionTexts ids() const { return {principal.id, action.id, resource.id}; }
  [[nodiscard]] ResolvedEntityTypes default_types() const {
    return {principal.entity_type, action.entity_type, resource.entity_type};
  }
};

PolicyEvaluator::PolicyEvaluator(cedar::Schema schema, const Clock& clock)
    : schema_(std::move(schema)), clock_(clock) {}

PolicyEvaluator::~PolicyEvaluator() = default;

AuthzResult<std::shared_ptr<PolicyEvaluator>> PolicyEvaluator::create(const Clock& clock) {
  auto schema = build_cedar_schema();
  if (!schema) return std::unexpected(std::move(schema.error()));
  return std::shared_ptr<PolicyEvaluator>(new PolicyEvaluator(std::move(*schema), clock));
}

// --- Loading ------------------------------------------------------------------

AuthzResult<void> PolicyEvaluator::add_policy(Policy policy) {
  auto parsed = cedar::parse_policy(policy.id, policy.code);
  if (!parsed) return std::unexpected(policy_syntax("Policy syntax error: ", parsed.error()));
  auto analysis = analyze_policy(policy);
  if (!analysis) return std::unexpected(std::move(analysis.error()));

  std::lock_guard change(change_mutex_);
  {
    std::shared_lock lock(policy_set_mutex_);
    if (policy_set_.all.find(policy.id) != nullptr) {
      return std::unexpected(policy_syntax("Failed to add policy to set: ", duplicate_id_error(*parsed)));
    }
  }
  // The id is in none of the stores (changes are serialized), so undoing an
  // insertion restores the earlier state exactly.
  {
    std::unique_lock lock(analyses_mutex_);
    analyses_.insert(std::move(*analysis));
  }
  const std::string id = policy.id;
  {
    std::unique_lock lock(policies_mutex_);
    policies_.insert_or_assign(id, std::move(policy));
  }
  std::unique_lock lock(policy_set_mutex_);
  const bool is_permit = parsed->effect() == cedar::Effect::Permit;
  auto added = policy_set_.all.add(*parsed);
  if (added && is_permit) {
    added = policy_set_.permits.add(*parsed);
    if (!added) (void)policy_set_.all.remove(id);
  }
  if (added) return {};
  lock.unlock();
  {
    std::unique_lock undo(analyses_mutex_);
    analyses_.erase(id);
  }
  {
    std::unique_lock undo(policies_mutex_);
    policies_.erase(id);
  }
  return std::unexpected(policy_syntax("Failed to add policy to set: ", added.error()));
}

AuthzResult<void> PolicyEvaluator::remove_policy(std::string_view policy_id) {
  std::lock_guard change(change_mutex_);
  {
    std::unique_lock lock(analyses_mutex_);
    analyses_.erase(policy_id);
  }
  {
    std::unique_lock lock(policy_set_mutex_);
    (void)policy_set_.all.remove(policy_id);
    (void)policy_set_.permits.remove(policy_id);
  }
  std::unique_lock lock(policies_mutex_);
  if (const auto it = policies_.find(policy_id); it != policies_.end()) policies_.erase(it);
  return {};
}

// --- Selection ------------------------------------------------------------------

std::vector<std::string> PolicyEvaluator::select_applicable_policies(std::string_view principal,
                                                                     std::string_view action,
                                                                     std::string_view resource,
                                                                     const json::Value& context) const {
  std::shared_lock lock(analyses_mutex_);
  const policy_internal::ContextKeys keys = analyses_.context_keys(context);
  const policy_internal::SelectionTexts texts{principal, action, resource};
  std::vector<std::string> selected;
  for (const auto* entry : analyses_.ranked()) {
    if (entry->selected(texts, keys)) selected.push_back(entry->analysis.policy_id);
  }
  return selected;
}

namespace {

ResolvedEntityTypes types_from(const PolicyAnalysis* first_selected, std::string_view principal,
                               std::string_view action, std::string_view resource,
                               const ResolvedEntityTypes& defaults) {
  if (first_selected == nullptr) return defaults;
  const auto pick = [](std::string_view text, const std::string& fallback, const std::string& guess) {
    return text.find("::") != std::string_view::npos ? fallback : guess;
  };
  return {pick(principal, defaults.principal_type, first_selected->principal_type),
          pick(action, defaults.action_type, first_selected->action_type),
          pick(resource, defaults.resource_type, first_selected->resource_type)};
}

}  // namespace

ResolvedEntityTypes PolicyEvaluator::resolve_entity_types(std::string_view principal, std::string_view action,
                                                          std::string_view resource,
                                                          const ResolvedEntityTypes& defaults,
                                                          std::span<const std::string> selected) const {
  if (selected.empty()) return defaults;
  std::shared_lock lock(analyses_mutex_);
  const auto* entry = analyses_.find(selected.front());
  return types_from(entry ? &entry->analysis : nullptr, principal, action, resource, defaults);
}


ResolvedEntityTypes PolicyEvaluator::request_types(const SplitRequest& request, const json::Value& context) const {
  std::shared_lock lock(analyses_mutex_);
  const policy_internal::ContextKeys keys = analyses_.context_keys(context);
  const policy_internal::SelectionTexts ids = request.ids();
  const PolicyAnalysis* first = nullptr;
  for (const auto* entry : analyses_.ranked()) {
    if (entry->selected(ids, keys)) {
      first = &entry->analysis;
      break;
    }
  }
  return types_from(first, request.principal_text, request.action_text, request.resource_text,
                    request.default_types());
}

// --- Cedar evaluation -------------------------------------------------------------

AuthzResult<CedarEvaluation> PolicyEvaluator::evaluate_cedar(const SplitRequest& request,
                                                             const ResolvedEntityTypes& types,
                                                             const json::Value& context,
                                                             const json::Value& principal_attributes,
                                                             const cedar::PolicySet& policy_set) const {
  const auto nested = [](std::string_view detail, const AuthzError& inner) {
    return AuthzError(AuthzErrorKind::CedarEntity, std::string(detail) + inner.message());
  };
  auto principal = build_entity(request.principal.id, types.principal_type, principal_attributes);
  if (!principal) return std::unexpected(nested("Principal entity creation failed: ", principal.error()));
  auto resource = build_entity(request.resource.id, types.resource_type, context);
  if (!resource) return std::unexpected(nested("Resource entity creation failed: ", resource.error()));
  auto action_type = cedar::EntityType::parse(types.action_type);
  if (!action_type) {
    return std::unexpected(AuthzError(AuthzErrorKind::CedarEntity, "Invalid action type '" + types.action_type +
                                                                        "': " + action_type.error().to_string()));
  }
  const cedar::EntityUid action(*action_type, request.action.id);

  auto cedar_context = cedar::context_from_json(context);
  if (!cedar_context) {
    return std::unexpected(AuthzError(AuthzErrorKind::CedarEvaluation,
                                      "Context creation error: " + cedar_context.error().to_string()));
  }
  auto cedar_request =
      cedar::Request::make(principal->uid(), action, resource->uid(), std::move(*cedar_context));
  if (!cedar_request) {
    return std::unexpected(AuthzError(AuthzErrorKind::CedarEvaluation,
                                      "Request creation error: " + cedar_request.error().to_string()));
  }
  std::vector<cedar::Entity> two;
  two.reserve(2);
  two.push_back(std::move(*principal));
  two.push_back(std::move(*resource));
  auto entities = cedar::make_entities(std::move(two), schema_);
  if (!entities) {
    return std::unexpected(AuthzError(AuthzErrorKind::CedarEntity,
                                      "Failed to create entities collection: " + entities.error().to_string()));
  }

  cedar::Response response = cedar::is_authorized(*cedar_request, policy_set, *entities);
  CedarEvaluation evaluation;
  evaluation.decision = response.decision == cedar::Decision::Allow ? kAllow : kDeny;
  evaluation.determining_policies = std::move(response.reasons);
  if (!response.errors.empty()) {
    std::shared_lock lock(analyses_mutex_);
    for (const cedar::PolicyError& error : response.errors) {
      const auto* entry = analyses_.find(error.policy_id);
      if (entry == nullptr || entry->analysis.is_forbid) evaluation.erroring_forbids.push_back(error.policy_id);
    }
  }
  // Fail closed: a forbid that could not be evaluated might have denied.
  if (evaluation.decision == kAllow && !evaluation.erroring_forbids.empty()) {
    evaluation.decision = kDeny;
    evaluation.determining_policies = evaluation.erroring_forbids;
  }
  return evaluation;
}

// --- Queries ---------------------------------------------------------------------

AuthzResult<PolicyEvaluation> PolicyEvaluator::evaluate(std::string_view principal, std::string_view action,
                                                        std::string_view resource, const json::Value& context,
                                                        const json::Value& principal_attributes) const {
  const std::int64_t start = clock_.monotonic_nanos();
  const SplitRequest request(principal, action, resource);
  std::shared_lock policies_lock(policies_mutex_);

  CedarEvaluation cedar_evaluation{std::string(kDeny), {}, {}};
  if (!policies_.empty()) {
    const ResolvedEntityTypes types = request_types(request, context);
    std::shared_lock set_lock(policy_set_mutex_);
    auto evaluated = evaluate_cedar(request, types, context, principal_attributes, policy_set_.all);
    if (!evaluated) return std::unexpected(std::move(evaluated.error()));
    cedar_evaluation = std::move(*evaluated);
  }
  PolicyEvaluation evaluation;
  evaluation.evaluation_time_ms = elapsed_ms(start, clock_.monotonic_nanos());
  evaluation.decision = std::move(cedar_evaluation.decision);
  evaluation.erroring_forbids = std::move(cedar_evaluation.erroring_forbids);
  const bool allowed = evaluation.decision == kAllow;
  const std::vector<std::string>& determining = cedar_evaluation.determining_policies;
  const IdSet is_determining(determining);

  const auto policy_name = [&](const std::string& id) -> std::optional<std::string> {
    const auto it = policies_.find(id);
    return it == policies_.end() ? std::nullopt : std::optional<std::string>(it->second.name);
  };
  const auto add_result = [&](const std::string& id, const PolicyAnalysis* analysis, bool applicable,
                              std::string_view reason, std::uint64_t time_ms) {
    PolicyResult& result = evaluation.policy_results.emplace_back();
    result.policy_id = id;
    result.policy_name = policy_name(id);
    result.applicable = applicable;
    result.decision = evaluation.decision;
    result.reason = reason;
    result.evaluation_time_ms = time_ms;
    if (analysis != nullptr) {
      result.enforcement_effect = analysis->enforcement_effect;
      result.attenuation = analysis->attenuation;
      if (applicable && allowed) result.obligations = analysis->obligations;
    }
  };
  {
    std::shared_lock lock(analyses_mutex_);
    const policy_internal::ContextKeys keys = analyses_.context_keys(context);
    const policy_internal::SelectionTexts texts{principal, action, resource};
    std::vector<const policy_internal::AnalysisIndex::Entry*> selected;
    for (const auto* entry : analyses_.ranked()) {
      if (entry->selected(texts, keys)) selected.push_back(entry);
    }
    evaluation.policy_results.reserve(selected.size() + (allowed ? determining.size() : 0));
    const std::uint64_t share = selected.empty() ? 0 : evaluation.evaluation_time_ms / selected.size();
    for (const auto* entry : selected) {
      const std::string& id = entry->analysis.policy_id;
      add_result(id, &entry->analysis, is_determining.contains(id), kPolicyEvaluatedReason, share);
    }
    if (allowed) {
      // Granting permits the pre-filter did not select are reported too.
      std::unordered_set<std::string_view> listed;
      if (!determining.empty()) {
        for (const auto* entry : selected) listed.insert(entry->analysis.policy_id);
      }
      for (const std::string& id : determining) {
        if (!listed.insert(id).second) continue;
        const auto* entry = analyses_.find(id);
        add_result(id, entry ? &entry->analysis : nullptr, true, kOutsidePreFilterReason, 0);
      }
    }
  }
  evaluation.policies_evaluated.reserve(evaluation.policy_results.size());
  for (const PolicyResult& result : evaluation.policy_results) evaluation.policies_evaluated.push_back(result.policy_id);
  evaluation.timestamp = clock_.now();
  return evaluation;
}

AuthzResult<std::vector<std::string>> PolicyEvaluator::granting_permits(std::string_view principal,
                                                                        std::string_view action,
                                                                        std::string_view resource,
                                                                        const json::Value& context,
                                                                        const json::Value& principal_attributes) const {
  const SplitRequest request(principal, action, resource);
  std::shared_lock policies_lock(policies_mutex_);
  if (policies_.empty()) return std::vector<std::string>();
  const ResolvedEntityTypes types = request_types(request, context);
  std::shared_lock set_lock(policy_set_mutex_);
  policies_lock.unlock();
  auto evaluated = evaluate_cedar(request, types, context, principal_attributes, policy_set_.permits);
  if (!evaluated) return std::unexpected(std::move(evaluated.error()));
  if (evaluated->decision != kAllow) return std::vector<std::string>();
  return std::move(evaluated->determining_policies);
}

std::optional<Policy> PolicyEvaluator::get_policy(std::string_view policy_id) const {
  std::shared_lock lock(policies_mutex_);
  const auto it = policies_.find(policy_id);
  if (it == policies_.end()) return std::nullopt;
  return it->second;
}

std::optional<Obligations> PolicyEvaluator::get_obligations(std::string_view policy_id) const {
  std::shared_lock lock(analyses_mutex_);
  const auto* entry = analyses_.find(policy_id);
  if (entry == nullptr) return std::nullopt;
  return entry->analysis.obligations;
}

std::optional<PolicyAnalysis> PolicyEvaluator::get_analysis(std::string_view policy_id) const {
  std::shared_lock lock(analyses_mutex_);
  const auto* entry = analyses_.find(policy_id);
  if (entry == nullptr) return std::nullopt;
  return entry->analysis;
}

std::vector<std::string> PolicyEvaluator::policy_set_ids() const {
  std::shared_lock lock(policy_set_mutex_);
  std::vector<std::string> ids;
  ids.reserve(policy_set_.all.size());
  for (const cedar::Policy& policy : policy_set_.all.policies()) ids.push_back(policy.id());
  return ids;
}

}  // namespace halvern
