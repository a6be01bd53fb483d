// Cedar's authorizer: decides a request against a policy set and entities.
//
// Every policy whose scope matches is evaluated: it is satisfied when all its
// `when` conditions are true and all its `unless` conditions false. A policy
// whose evaluation fails is skipped and reported with its id and message.
// The decision is Allow when some permit is satisfied and no forbid is.
// Reasons are the satisfied forbids if there are any, else the satisfied
// permits; reasons and errors follow the set's insertion order.
//
// Thread-safety: is_authorized only reads its arguments; any number of calls
// may run at once on shared arguments.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cedar/entities.h"
#include "cedar/policy_set.h"
#include "cedar/request.h"

namespace halvern::cedar {

enum class Decision : std::uint8_t { Allow, Deny };

struct PolicyError {
  std::string policy_id;
  std::string message;
  Effect effect = Effect::Forbid;  // the erring policy's

  friend bool operator==(const PolicyError&, const PolicyError&) = default;
};

struct Response {
  Decision decision = Decision::Deny;
  std::vector<std::string> reasons;
  std::vector<PolicyError> errors;
  // The policies `reasons` names, in the same order, as the set holds them:
  // valid while the set is unchanged. A caller that keeps facts per policy
  // finds them from these without looking each id up.
  std::vector<const Policy*> deciding;
};

// What is_authorized reports beyond the decision.
struct AuthorizeOptions {
  // When false, an error for an attribute or tag that is not there (what
  // policies meet most, in a set whose policies read what few requests
  // hold) comes with an empty message: its policy id and effect only, with
  // no message built per erring policy. Other errors keep their messages.
  bool missing_member_messages = true;
};

[[nodiscard]] Response is_authorized(const Request& request, const PolicySet& policies, const Entities& entities,
                                     const AuthorizeOptions& options = {});
// The same answer written into `response`, whose lists are cleared and
// reused: a caller deciding many requests keeps one response, and its
// storage, instead of allocating the lists per request.
void is_authorized(const Request& request, const PolicySet& policies, const Entities& entities,
                   const AuthorizeOptions& options, Response& response);

}  // namespace halvern::cedar
