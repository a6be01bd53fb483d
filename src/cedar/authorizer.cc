#include "cedar/authorizer.h"

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "cedar/internal/ast.h"
#include "cedar/internal/evaluator.h"
#include "platform/prefetch.h"
#include "platform/thread_kept.h"

namespace halvern::cedar {

namespace {

// Below this size scanning every scope is cheaper than the index lookups.
constexpr std::size_t kIndexThreshold = 16;

// A policy's tree lies apart on the heap, so the walk fetches ahead in stages
// (body, first condition, its operands), each reading only what the one
// before fetched, so that no fetch itself waits.
constexpr std::size_t kBodyFetchedAhead = 12;
constexpr std::size_t kConditionFetchedAhead = 8;
constexpr std::size_t kOperandsFetchedAhead = 4;

void fetch_body(const Policy& policy) { prefetch(&policy.body()); }

// The first condition's node (two lines).
void fetch_first_condition(const Policy& policy) {
  const std::vector<internal::Condition>& conditions = policy.body().conditions;
  if (!conditions.empty()) prefetch(conditions.data(), 2);
}

// Its operands: the first whole and the head of the second (three lines).
void fetch_first_operands(const Policy& policy) {
  const std::vector<internal::Condition>& conditions = policy.body().conditions;
  if (conditions.empty()) return;
  const std::vector<internal::Expr>& operands = conditions.front().expr.operands;
  if (!operands.empty()) prefetch(operands.data(), 3);
}

}  // namespace

Response is_authorized(const Request& request, const PolicySet& policies, const Entities& entities,
                       const AuthorizeOptions& options) {
  Response response;
  is_authorized(request, policies, entities, options, response);
  return response;
}

void is_authorized(const Request& request, const PolicySet& policies, const Entities& entities,
                   const AuthorizeOptions& options, Response& response) {
  internal::Evaluator evaluator(&request, entities);
  evaluator.describe_missing_members(options.missing_member_messages);
  response.reasons.clear();
  response.errors.clear();
  response.deciding.clear();
  // The satisfied policies, by effect; only the ids of the deciding effect
  // are copied into the response, once their number is known.
  thread_local ThreadKept<std::array<std::vector<const Policy*>, 2>> satisfied;
  std::vector<const Policy*>& satisfied_permits = satisfied.get()[0];
  std::vector<const Policy*>& satisfied_forbids = satisfied.get()[1];
  satisfied_permits.clear();
  satisfied_forbids.clear();

  auto evaluate_conditions = [&](const Policy& policy) {
    const internal::PolicyBody& body = policy.body();
    auto holds = evaluator.conditions_hold(body);
    if (!holds) {
      response.errors.push_back(PolicyError{policy.id(), std::move(holds.error().message), body.effect});
      return;
    }
    if (*holds) (body.effect == Effect::Forbid ? satisfied_forbids : satisfied_permits).push_back(&policy);
  };

  if (policies.size() <= kIndexThreshold) {
    for (const Policy& policy : policies.policies()) {
      if (evaluator.scope_matches(policy.body())) evaluate_conditions(policy);
    }
  } else {
    // Positions whose scope matches, each distinct scope checked once.
    thread_local ThreadKept<std::vector<std::uint32_t>> thread_matching;
    policies.matching(evaluator, thread_matching.get());
    const std::span<const std::uint32_t> matching = thread_matching.span();
    const std::size_t count = matching.size();
    for (std::size_t i = 0; i < count; ++i) {
      if (const std::uint32_t* ahead = item_ahead(matching, i, kBodyFetchedAhead)) {
        fetch_body(policies.at(*ahead));
      }
      if (const std::uint32_t* ahead = item_ahead(matching, i, kConditionFetchedAhead)) {
        fetch_first_condition(policies.at(*ahead));
      }
      if (const std::uint32_t* ahead = item_ahead(matching, i, kOperandsFetchedAhead)) {
        fetch_first_operands(policies.at(*ahead));
      }
      evaluate_conditions(policies.at(matching[i]));
    }
  }

  const bool allowed = satisfied_forbids.empty() && !satisfied_permits.empty();
  response.decision = allowed ? Decision::Allow : Decision::Deny;
  const std::vector<const Policy*>& deciding = allowed ? satisfied_permits : satisfied_forbids;
  response.reasons.reserve(deciding.size());
  for (const Policy* policy : deciding) response.reasons.push_back(policy->id());
  response.deciding.assign(deciding.begin(), deciding.end());
}

}  // namespace halvern::cedar
