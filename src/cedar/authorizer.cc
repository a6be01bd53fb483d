#include "cedar/authorizer.h"

#include "cedar/internal/ast.h"
#include "cedar/internal/evaluator.h"

namespace halvern::cedar {

namespace {

// Below this size scanning every scope is cheaper than the index lookups.
constexpr std::size_t kIndexThreshold = 16;

}  // namespace

Response is_authorized(const Request& request, const PolicySet& policies, const Entities& entities) {
  internal::Evaluator evaluator(&request, entities);
  Response response;
  std::vector<std::string> satisfied_permits;

  auto evaluate = [&](const Policy& policy) {
    const internal::PolicyBody& body = policy.body();
    if (!evaluator.scope_matches(body)) return;
    auto satisfied = evaluator.conditions_hold(body);
    if (!satisfied) {
      response.errors.push_back(PolicyError{policy.id(), std::move(satisfied.error().message)});
      return;
    }
    if (!*satisfied) return;
    (body.effect == Effect::Forbid ? response.reasons : satisfied_permits).push_back(policy.id());
  };

  if (policies.size() <= kIndexThreshold) {
    for (const Policy& policy : policies.policies()) evaluate(policy);
  } else {
    thread_local std::vector<std::uint32_t> candidates;
    policies.candidates(request, evaluator.request_ancestors(), candidates);
    for (std::uint32_t position : candidates) evaluate(policies.at(position));
  }

  // response.reasons holds the satisfied forbids so far.
  if (response.reasons.empty() && !satisfied_permits.empty()) {
    response.decision = Decision::Allow;
    response.reasons = std::move(satisfied_permits);
  }
  return response;
}

}  // namespace halvern::cedar
