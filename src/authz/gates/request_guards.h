// The guards at the entry of the authorize pipeline: the refusal of a
// caller-set enforcement point, and the two tests of an agent principal.
#pragma once

#include <optional>
#include <string_view>

#include "authz/metrics_sink.h"
#include "models/authorization.h"
#include "models/authz_error.h"

namespace halvern {

inline constexpr std::string_view kEnforcementPointKey = "enforcement_point";

// Only the server says where a decision is enforced. A request whose own
// enforcement_point member is set (JSON null included) is refused with the
// field "body"; otherwise one whose context is an object with a top-level
// "enforcement_point" key (any value) with the field "context". A refusal
// counts kEnforcementPointRefusedCounter once, labelled {"field", <field>}
// with the target kAuthzMetricsTarget, and fails with AuthzError::Forbidden "enforcement_point_not_caller_settable".
// Nothing else changes. Thread-safe.
[[nodiscard]] AuthzResult<void> refuse_caller_enforcement_point(const AuthorizationRequest& request,
                                                                const MetricsSink& metrics);
// The same for a caller that has looked at the context already:
// `context_sets_it` says whether it is an object with a top-level
// kEnforcementPointKey.
[[nodiscard]] AuthzResult<void> refuse_caller_enforcement_point(const AuthorizationRequest& request,
                                                                bool context_sets_it, const MetricsSink& metrics);

// The id of a principal in the strict agent form Agent::"<id>": at least 10
// bytes, a non-empty id without double quote, backslash or control
// character (U+0000..U+001F, U+007F..U+009F). A view into `principal`;
// none otherwise, so an id that would need escaping is never returned.
[[nodiscard]] std::optional<std::string_view> plain_agent_id(std::string_view principal);

// Whether the principal counts as an agent: the strict form; or a text whose
// part before the first "::", with every Unicode white-space character
// removed, is exactly "Agent"; or a text without any "::" (a bare name,
// the empty text included).
[[nodiscard]] bool is_agent_principal(std::string_view principal);

}  // namespace halvern
