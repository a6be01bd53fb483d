// The per-call check: does one call of a sub-agent stay inside the scope its
// run handle grants? Pure and thread-safe; it reads its arguments only.
#pragma once

#include <optional>
#include <string_view>

#include "attenuation/scope.h"

namespace halvern {

// Checks, in this order, each failure adding its kind and message:
//  1. tools (AllowedTools): some allowed_tools entry equals the action, the
//     action name (inside Action::"..."), the resource, or the resource name
//     (after the first ::" up to a final quote). An empty list admits no
//     tool. Resources of type Conversation or Model ("Model::..." etc.) are
//     exempt. "action {action} not in granted.allowed_tools"
//  2. resources (AllowedResources): when the list is not empty, some matcher
//     equals the whole resource. "resource {resource} not in granted.allowed_resources"
//  3. intents (AllowedIntents): when the list is not empty and an intent was
//     declared, the objective or the category is listed.
//     "intent (objective={Some("..") | None}, category={..}) not in granted.allowed_intents"
//  4. deadline (TimeBudget): the scope must carry a deadline ("granted scope
//     missing canonical deadline") not earlier than `now` ("granted deadline
//     {deadline} expired (now = {now})", times as "2025-01-31 23:59:59 UTC").
//     A deadline equal to now passes.
// Entries compare as exact texts; "*" is not a wildcard. Returns nullopt when
// the call fits, else a violation with code Violation.
[[nodiscard]] std::optional<ScopeViolation> validate_call_in_scope(const GrantedScope& granted, UtcTime now,
                                                                   std::string_view action,
                                                                   std::string_view resource,
                                                                   std::optional<std::string_view> objective,
                                                                   std::optional<std::string_view> category);

// Step 4 alone, for a run whose tools, resources and intents are not
// checked (an unnarrowed root handle): its time still ends at its deadline.
[[nodiscard]] std::optional<ScopeViolation> validate_call_deadline(const GrantedScope& granted, UtcTime now);

}  // namespace halvern
