// The spawn-time check: a child run may be granted only what its parent
// holds. validate_strict_subset turns the parent's granted scope and a
// requested scope into the child's granted scope, or names every violation.
//
// Pure: it reads its arguments (and no clock: `now` is in the context),
// changes nothing and is thread-safe.
#pragma once

#include <cstdint>
#include <expected>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "attenuation/scope.h"

namespace halvern {

// No tenant ceiling on a child's time budget.
inline constexpr std::uint64_t kNoTenantTimeBudgetThreshold = std::numeric_limits<std::uint64_t>::max();

// The most offending entries quoted in one subset message.
inline constexpr std::size_t kViolationExampleLimit = 3;

// A parent list holding this entry admits every requested entry of that list.
inline constexpr std::string_view kScopeWildcard = "*";

// What the validator knows of the parent besides the request.
// `parent_scope` must outlive the call.
struct SpawnContext {
  std::string parent_run_handle_id;  // becomes the child's parent_run_handle_id
  const GrantedScope& parent_scope;
  std::string parent_tenant;
  std::string child_tenant;
  std::uint64_t tenant_time_budget_threshold_seconds = kNoTenantTimeBudgetThreshold;
  UtcTime now;  // the one clock reading every comparison uses
};

// Returns the child's GrantedScope, or a ScopeViolation:
//  - code Violation: every failed subset or bound check, kinds in the order
//    tools, resources, intents, depth, time budget, with the messages joined
//    by "; "; or a failed deadline resolution (kind TimeBudget);
//  - code Unsatisfiable: the resolved child could never make a call (zero
//    budget or a deadline not after `now`; kind TimeBudget).
// An empty requested list passes its subset check. An empty requested
// resource or intent list is granted the parent's list (empty reads as "no
// restriction" at call time, so the child never holds more than the parent);
// an empty requested tool list is granted as empty (no tool). Parent and
// child tenants are not compared (every caller passes one tenant).
[[nodiscard]] std::expected<GrantedScope, ScopeViolation> validate_strict_subset(
    const SpawnContext& context, const RequestedScope& requested);

// One rule of the satisfiability table that fired for a resolved child scope.
// Advisory findings only warn; the first blocking finding refuses the spawn.
struct ScopeFinding {
  std::string message;
  std::string_view rule_name;  // the scope field the rule looks at
  ScopeViolationKind kind;
  bool advisory;
};

// Every rule of the satisfiability table that fires for the resolved child
// scope, in table order: "time_budget_seconds" (blocking) when the budget is
// 0 or the deadline is absent or not after `now`; "allowed_tools" (advisory)
// when the child can call no tool.
[[nodiscard]] std::vector<ScopeFinding> scope_rule_findings(const GrantedScope& child,
                                                           const SpawnContext& context,
                                                           const RequestedScope& requested);

}  // namespace halvern
