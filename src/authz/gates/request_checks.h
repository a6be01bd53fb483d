// The checks every authorization request passes before any trust gate.
#pragma once

#include <cstddef>

#include "authz/metrics_sink.h"
#include "models/authorization.h"
#include "models/authz_error.h"
#include "platform/json_reader.h"

namespace halvern {

// The deepest context accepted, in levels of containers (the context's own
// object or array is the first): what the request reader admits beneath the
// request's own object, so a context built in code is held to the same
// bound as one read from JSON.
inline constexpr std::size_t kMaxContextDepth = json::kDefaultMaxDepth - 2;

// In this order, the first failure deciding (nothing published):
//  1.-3. an empty principal, action or resource (zero length; blanks count):
//     InvalidRequest "Principal cannot be empty" / "Action ..." / "Resource ...";
//  4. a context object with "delegation_chain" set to anything but null:
//     InvalidRequest "context.delegation_chain is not accepted: delegation is
//     derived by the server";
//  5. refuse_caller_enforcement_point (counted; Forbidden);
//  6. a context nested deeper than kMaxContextDepth: InvalidRequest
//     "context nests deeper than 126 levels".
[[nodiscard]] AuthzResult<void> check_request(const AuthorizationRequest& request, const MetricsSink& metrics);

// Whether `value` holds containers more than `limit` levels deep (a scalar
// is 0 levels, [] is 1). Walks with an explicit stack and stops at the first
// container beyond the limit.
[[nodiscard]] bool nests_deeper_than(const json::Value& value, std::size_t limit);

}  // namespace halvern
