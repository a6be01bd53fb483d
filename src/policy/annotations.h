// Readers of the annotations that extend a Cedar decision:
// - @enforcement_effect("...") names the effect a deciding policy triggers;
// - @attenuate_allow_tools / @attenuate_drop_tools / @attenuate_to narrow the
//   run's tools, for the attenuate effect only;
// - @obligate_* attach obligations to the Allow a permit grants.
//
// The effect and attenuation readers are lenient (an unknown value means no
// effect or no narrowing); the obligation reader is strict: a malformed
// obligation refuses the whole policy, never silently dropped.
//
// Each reader takes a parsed policy; the text overloads parse the text first
// and give the lenient result (None, no attenuation, no obligations) when it
// does not parse.
//
// Thread-safety: pure functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cedar/policy.h"
#include "models/authz_error.h"
#include "models/obligations.h"
#include "policy/enforcement_effect.h"

namespace halvern {

[[nodiscard]] EnforcementEffect read_enforcement_effect(const cedar::Policy& policy);
[[nodiscard]] EnforcementEffect read_enforcement_effect(std::string_view policy_text);

// None unless the effect is Attenuate. @attenuate_allow_tools wins over
// @attenuate_drop_tools, which wins over @attenuate_to("read_only").
[[nodiscard]] ToolAttenuation read_tool_attenuation(const cedar::Policy& policy, EnforcementEffect effect);
[[nodiscard]] ToolAttenuation read_tool_attenuation(std::string_view policy_text, EnforcementEffect effect);

// Splits at ",", trims Unicode white space, drops empty pieces and repeats
// (the first keeps its place); nullopt when nothing remains.
[[nodiscard]] std::optional<std::vector<std::string>> parse_name_list(std::string_view value);

// The obligations of the policy's obligate_* annotations, read in name order;
// nullopt when it has none. A malformed one fails with
// AuthzErrorKind::PolicySyntax carrying "policy {id} rejected: malformed
// @{name}(\"{value}\"): expected {form} (a malformed obligation is never
// silently dropped)".
[[nodiscard]] AuthzResult<std::optional<Obligations>> read_obligations(const cedar::Policy& policy,
                                                                        std::string_view policy_id);
[[nodiscard]] AuthzResult<std::optional<Obligations>> read_obligations(std::string_view policy_text,
                                                                        std::string_view policy_id);

// The refusal of obligations on a forbid: AuthzErrorKind::PolicySyntax with
// "policy {id} rejected: @obligate_* annotations are only valid on a permit;
// a forbid can never produce an Allow to obligate".
[[nodiscard]] AuthzError obligations_on_forbid_error(std::string_view policy_id);

}  // namespace halvern
