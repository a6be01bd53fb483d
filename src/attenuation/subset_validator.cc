// Strict-subset validation of a spawn request.
//
// What: every requested tool, resource and intent must be held by the parent
// (a parent "*" admits all), the requested depth must leave the parent a
// level, and the budget may not exceed the parent's. An empty requested
// resource or intent list is granted the parent's list, since empty means
// "no restriction" when a call is checked. How: all five checks run
// and collect their messages; only a request that passes them all is
// resolved (budget, deadline, depth) and put through the satisfiability
// rules. Tests: tests/attenuation/subset_validator_test.cc.
#include "attenuation/subset_validator.h"

#include <algorithm>
#include <array>

#include "attenuation/internal/entry_text.h"
#include "attenuation/internal/violation_collector.h"
#include "platform/debug_text.h"
#include "platform/str_cat.h"

namespace halvern {
namespace {

using attenuation::internal::entry_text;
using attenuation::internal::entry_texts;
using attenuation::internal::ViolationCollector;

// The requested entries the parent does not hold, in requested order,
// repeats counted. None when the parent holds "*" or nothing was requested.
template <typename Entry>
std::vector<std::string_view> offenders(const std::vector<Entry>& parent, const std::vector<Entry>& requested) {
  // Only the exact entry "*" on the parent's side is a wildcard. A requested "*" is looked up like
  // any other text, so under a parent that lists just "a" it comes back as an offender.
  const auto held = entry_texts(parent);
  if (held.contains(kScopeWildcard)) return {};
  std::vector<std::string_view> found;
  for (const Entry& entry : requested) {
    if (!held.contains(entry_text(entry))) found.push_back(entry_text(entry));
  }
  return found;
}

// "[\"a\", \"b\"]" with at most kViolationExampleLimit quoted entries.
std::string example_list(const std::vector<std::string_view>& entries) {
  std::string out = "[";
  // Only the quoting is capped, since the caller prints the full count beside it: with five
  // offenders the message says 5 and quotes the first three.
  const std::size_t shown = std::min(entries.size(), kViolationExampleLimit);
  for (std::size_t i = 0; i < shown; ++i) {
    if (i > 0) out += ", ";
    append_debug_quoted(out, entries[i]);
  }
  out += ']';
  return out;
}

// Adds at most one violation per list, however many entries fail. With parent tools a and b and
// requested tools a, c, d, c, the text is: 3 tool(s) not in parent.allowed_tools (e.g. ["c", "d",
// "c"]).
template <typename Entry>
void check_list(ViolationCollector& found, ScopeViolationKind kind, std::string_view noun,
                std::string_view field, const std::vector<Entry>& parent, const std::vector<Entry>& requested) {
  const std::vector<std::string_view> missing = offenders(parent, requested);
  if (missing.empty()) return;
  found.add(kind, str_cat(missing.size(), " ", noun, "(s) not in parent.", field, " (e.g. ",
                          example_list(missing), ")"));
}

void check_bounds(ViolationCollector& found, const GrantedScope& parent, const RequestedScope& requested) {
  // Zero is tested first because an unsigned 0 - 1 would wrap to the largest value and let any
  // depth pass. A parent at 3 admits a request for 2 and refuses 3; a parent at 0 refuses every
  // request, even one for 0.
  if (parent.max_depth == 0 || requested.max_depth > parent.max_depth - 1) {
    const std::uint32_t limit = parent.max_depth == 0 ? 0 : parent.max_depth - 1;
    found.add(ScopeViolationKind::MaxDepth,
              str_cat("max_depth ", requested.max_depth, " exceeds parent.max_depth - 1 = ", limit));
  }
  // Equal budgets pass. The tenant threshold plays no part here: exceeding it is no violation,
  // because resolve_time_budget later lowers the budget to it without an error.
  if (requested.time_budget_seconds > parent.time_budget_seconds) {
    found.add(ScopeViolationKind::TimeBudget,
              str_cat("time_budget_seconds ", requested.time_budget_seconds, " exceeds parent.time_budget_seconds ",
                      parent.time_budget_seconds));
  }
}

// A requested resource or intent list left empty asks for no restriction at
// all, which a restricted parent does not hold: the child inherits the
// parent's list instead. (Tools differ: an empty tool list means no tool.)
template <typename Entry>
std::vector<Entry> granted_restriction(const std::vector<Entry>& requested, const std::vector<Entry>& parent) {
  // This does no filtering of its own, so it must run after check_list has passed the same list.
  // When both lists are empty the child's stays empty, which means unrestricted like the parent's.
  return requested.empty() ? parent : requested;
}

std::uint32_t resolve_time_budget(const SpawnContext& context, const RequestedScope& requested) {
  // The threshold is 64 bits wide and defaults to the largest such value, so it is capped to the
  // 32-bit range first, which keeps the cast below lossless. Requested 600, parent 900 and
  // threshold 300 give 300; without a threshold the result is 600.
  const std::uint64_t ceiling = std::min<std::uint64_t>(context.tenant_time_budget_threshold_seconds,
                                                        std::numeric_limits<std::uint32_t>::max());
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>({requested.time_budget_seconds, context.parent_scope.time_budget_seconds, ceiling}));
}

// For failures found while resolving the deadline, after the collector has already come out empty.
// They carry the code Violation, not Unsatisfiable, which is kept for a child that resolved but
// could never act.
ScopeViolation time_budget_violation(std::string_view reason) {
  return ScopeViolation({ScopeViolationKind::TimeBudget}, reason, ScopeViolationCode::Violation);
}

// --- The satisfiability rules -------------------------------------------------

bool deadline_unsatisfiable(const GrantedScope& child, UtcTime now) {
  // A deadline equal to now already counts as passed. The test for a missing deadline must stay
  // ahead of the dereference; validate_strict_subset always sets one, but scope_rule_findings can
  // be called with a scope that has none.
  return child.time_budget_seconds == 0 || !child.deadline || *child.deadline <= now;
}

bool allowed_tools_empty(const GrantedScope& child, UtcTime) { return child.allowed_tools.empty(); }

// The zero budget is tested first because it also puts the deadline at or before now, and would
// otherwise be blamed on the parent. With a budget above zero, now plus budget lies after now, so
// in a scope resolved by validate_strict_subset only the parent's deadline can be the cause.
std::string unsatisfiable_scope_message(const GrantedScope& child, const SpawnContext& context,
                                        const RequestedScope& requested) {
  std::string cause;
  if (child.time_budget_seconds == 0) {
    cause = str_cat("the resolved time_budget_seconds is 0 \u2014 min(requested ", requested.time_budget_seconds,
                    ", parent ", context.parent_scope.time_budget_seconds, ", tenant threshold ",
                    context.tenant_time_budget_threshold_seconds,
                    ") \u2014 so the child's deadline would be its own spawn instant");
  } else {
    cause = str_cat("the parent is already at its deadline (",
                    child.deadline ? format_rfc3339_offset(*child.deadline) : std::string("unset"),
                    "), so the child's deadline would be in the past");
  }
  return str_cat(
      "unsatisfiable scope: ", cause,
      ". Every call it makes, tool calls and its own model turns alike, would be denied. "
      "Set time_budget_seconds on the spawn request, or raise subagent_time_budget_threshold_seconds on the "
      "agent or tenant record. This is a deployment configuration error, not a policy decision.");
}

std::string empty_allowed_tools_warning(const GrantedScope&, const SpawnContext&, const RequestedScope&) {
  return "granted allowed_tools is empty: this sub-agent can call no tool at all. It can still take model "
         "turns, so the spawn stands \u2014 but if the parent meant to pass tools through, set allowed_tools on "
         "the spawn request. This is a deployment configuration error, not a policy decision.";
}

// A rule is a test plus the text to show when it fires. Plain function pointers let the table be
// constexpr, and the names are string literals, so the rule_name view copied into a finding stays
// valid after the call.
struct ScopeRule {
  std::string_view name;
  bool (*fires)(const GrantedScope& child, UtcTime now);
  std::string (*message)(const GrantedScope& child, const SpawnContext& context, const RequestedScope& requested);
  ScopeViolationKind kind;
  bool advisory;
};

// Order matters: findings keep it, and validate_strict_subset reports the first blocking one. A
// new blocking rule placed above another hides the other's message whenever both fire.
constexpr std::array<ScopeRule, 2> kScopeRules{{
    {"time_budget_seconds", deadline_unsatisfiable, unsatisfiable_scope_message, ScopeViolationKind::TimeBudget,
     false},
    {"allowed_tools", allowed_tools_empty, empty_allowed_tools_warning, ScopeViolationKind::AllowedTools, true},
}};

}  // namespace

// Rules are independent, so a child with budget 0 and no tools yields two findings.
// validate_strict_subset drops the advisory ones, so a caller that wants the warning has to run
// this on the returned child.
std::vector<ScopeFinding> scope_rule_findings(const GrantedScope& child, const SpawnContext& context,
                                              const RequestedScope& requested) {
  std::vector<ScopeFinding> findings;
  for (const ScopeRule& rule : kScopeRules) {
    if (rule.fires(child, context.now)) {
      findings.push_back({rule.message(child, context, requested), rule.name, rule.kind, rule.advisory});
    }
  }
  return findings;
}

std::expected<GrantedScope, ScopeViolation> validate_strict_subset(const SpawnContext& context,
                                                                   const RequestedScope& requested) {
  const GrantedScope& parent = context.parent_scope;
  ViolationCollector found;
  check_list(found, ScopeViolationKind::AllowedTools, "tool", "allowed_tools", parent.allowed_tools,
             requested.allowed_tools);
  check_list(found, ScopeViolationKind::AllowedResources, "resource", "allowed_resources",
             parent.allowed_resources, requested.allowed_resources);
  check_list(found, ScopeViolationKind::AllowedIntents, "intent", "allowed_intents", parent.allowed_intents,
             requested.allowed_intents);
  check_bounds(found, parent, requested);
  if (!found.empty()) return std::unexpected(found.build(ScopeViolationCode::Violation));

  const std::uint32_t budget = resolve_time_budget(context, requested);
  // Empty when now plus the budget cannot be represented; such a request is refused, not clamped
  // to the parent's deadline.
  const std::optional<UtcTime> budget_end = add_seconds(context.now, budget);
  if (!budget_end) return std::unexpected(time_budget_violation("resolved time budget overflows wall-clock arithmetic"));
  // Without this refusal the child would be bounded by its own budget alone and could outlive its
  // parent.
  if (!parent.deadline) {
    return std::unexpected(
        time_budget_violation("parent RunHandle has no canonical deadline; cannot bound child deadline"));
  }

  // The deadline is the earlier of two instants, and the budget is not shortened to match. At
  // 12:00:00 with a budget of 600 and a parent deadline of 12:05:00, the child gets 12:05:00 but
  // keeps time_budget_seconds 600. The depth stops at the 32-bit maximum instead of wrapping to 0,
  // which would make a deep child look like a root.
  GrantedScope child{
      .allowed_tools = requested.allowed_tools,
      .allowed_resources = granted_restriction(requested.allowed_resources, parent.allowed_resources),
      .allowed_intents = granted_restriction(requested.allowed_intents, parent.allowed_intents),
      .max_depth = requested.max_depth,
      .time_budget_seconds = budget,
      .deadline = std::min(*parent.deadline, *budget_end),
      .parent_run_handle_id = context.parent_run_handle_id,
      .depth = parent.depth == std::numeric_limits<std::uint32_t>::max() ? parent.depth : parent.depth + 1,
  };
  for (const ScopeFinding& finding : scope_rule_findings(child, context, requested)) {
    if (!finding.advisory) {
      return std::unexpected(ScopeViolation({finding.kind}, finding.message, ScopeViolationCode::Unsatisfiable));
    }
  }
  return child;
}

}  // namespace halvern
