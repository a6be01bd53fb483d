// The checks every authorization request passes before any trust gate, and
// the reading of the facts later stages need of its context (RequestFacts),
// in the same one pass over the context's members.
#pragma once

#include <cstddef>
#include <string_view>

#include "authz/metrics_sink.h"
#include "authz/request_facts.h"
#include "models/authorization.h"
#include "models/authz_error.h"
#include "platform/json_reader.h"

namespace halvern {

// The deepest context accepted, in levels of containers (the context's own
// object or array is the first): what the request reader admits beneath the
// request's own object, so a context built in code is held to the same
// bound as one read from JSON.
inline constexpr std::size_t kMaxContextDepth = json::kDefaultMaxDepth - 2;

inline constexpr std::string_view kEnforcementPointKey = "enforcement_point";

// Only the server says where a decision is enforced. A request whose own
// enforcement_point member is set (JSON null included) is refused with the
// field "body"; otherwise one whose context is an object with a top-level
// "enforcement_point" key (any value) with the field "context". A refusal
// counts kEnforcementPointRefusedCounter once, labelled {"field", <field>}
// with the target kAuthzMetricsTarget, and fails with AuthzError::Forbidden
// "enforcement_point_not_caller_settable".
// Nothing else changes. Thread-safe.
[[nodiscard]] AuthzResult<void> refuse_caller_enforcement_point(const AuthorizationRequest& request,
                                                                const MetricsSink& metrics);
// The same for a caller that has looked at the context already:
// `context_sets_it` says whether it is an object with a top-level
// kEnforcementPointKey.
[[nodiscard]] AuthzResult<void> refuse_caller_enforcement_point(const AuthorizationRequest& request,
                                                                bool context_sets_it, const MetricsSink& metrics);

// In this order, the first failure deciding (nothing published):
//  1.-3. an empty principal, action or resource (zero length; blanks count):
//     InvalidRequest "Principal cannot be empty" / "Action ..." / "Resource ...";
//  4. a context object with "delegation_chain" set to anything but null:
//     InvalidRequest "context.delegation_chain is not accepted: delegation is
//     derived by the server";
//  5. refuse_caller_enforcement_point (counted; Forbidden);
//  6. a context nested deeper than kMaxContextDepth: InvalidRequest
//     "context nests deeper than 126 levels".
// A request that passes gets its RequestFacts, read from an object context
// (a context of another kind has none) and its principal (read_principal,
// the one reading of the principal's text), into `facts`, which must be fresh
// (default-constructed): they are filled in place, since facts returned by
// value would be moved whole (four texts) twice more on their way into the
// pipeline's record. After a failure `facts` holds what was read, for
// nothing to use.
[[nodiscard]] AuthzResult<void> check_request(const AuthorizationRequest& request, const MetricsSink& metrics,
                                              RequestFacts& facts);

// The facts of a context alone, read as check_request reads them; none for a
// context that is not an object. For a caller with no request to check.
[[nodiscard]] RequestFacts read_request_facts(const json::Value& context);

// Whether `value` holds containers more than `limit` levels deep (a scalar
// is 0 levels, [] is 1). Walks with an explicit stack and stops at the first
// container beyond the limit.
[[nodiscard]] bool nests_deeper_than(const json::Value& value, std::size_t limit);

}  // namespace halvern
