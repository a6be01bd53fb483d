#include "cedar/authorizer.h"

#include "cedar/internal/ast.h"
#include "cedar/internal/evaluator.h"

namespace halvern::cedar {

namespace {

// Below this size scanning every scope is cheaper than the index lookups.
constexpr std::size_t kIndexThreshold = 16;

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
  // The satisfied policies, by effect; only the ids of the deciding effect
  // are copied into the response, once their number is known.
  thread_local std::vector<const Policy*> satisfied[2];
  std::vector<const Policy*>& satisfied_permits = satisfied[0];
  std::vector<const Policy*>& satisfied_forbids = satisfied[1];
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
    thread_local std::vector<std::uint32_t> matching;
    policies.matching(evaluator, matching);
    for (std::uint32_t position : matching) evaluate_conditions(policies.at(position));
  }

  const bool allowed = satisfied_forbids.empty() && !satisfied_permits.empty();
  response.decision = allowed ? Decision::Allow : Decision::Deny;
  const std::vector<const Policy*>& deciding = allowed ? satisfied_permits : satisfied_forbids;
  response.reasons.reserve(deciding.size());
  for (const Policy* policy : deciding) response.reasons.push_back(policy->id());
}

}  // namespace halvern::cedar
