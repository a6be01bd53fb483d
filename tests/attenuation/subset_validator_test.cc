// The spawn-time strict-subset check and the attenuate_scope entry point.
#include "attenuation/subset_validator.h"

#include <functional>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "attenuation/attenuate_scope.h"
#include "attenuation_test_support.h"

namespace halvern {
namespace {

using testing::at;
using testing::matchers;

// Checks the spawn-time rules at a fixed instant, first through validate_strict_subset, then
// scope_rule_findings, then attenuate_scope with JSON text. A spawn case starts from a parent and
// a request that fit together, applies its adjustments, and expects either an edited copy of the
// fitting child or an exact refusal. Deadlines in the expected values are worked out from this
// instant, so moving it means recomputing them.
const UtcTime kNow = at("2025-01-31T12:00:00Z");

// The limits leave room on both sides of the boundaries: a child may have max_depth up to 3 - 1 =
// 2 and a budget up to 600 seconds. Ten minutes ends well before the 13:00 deadline, so the budget
// decides the child's deadline unless a case moves the parent's.
GrantedScope parent_scope() {
  return GrantedScope{.allowed_tools = {"search", "fetch"},
                      .allowed_resources = matchers({"doc/a", "doc/b"}),
                      .allowed_intents = {"research"},
                      .max_depth = 3,
                      .time_budget_seconds = 600,
                      .deadline = at("2025-01-31T13:00:00Z"),
                      .parent_run_handle_id = "grand",
                      .depth = 1};
}

// Passes every check against parent_scope() unchanged, with max_depth already at the highest
// permitted value of 2. A refusal in a case therefore comes from what that case altered.
RequestedScope fitting_request() {
  return RequestedScope{.allowed_tools = {"search"},
                        .allowed_resources = matchers({"doc/a"}),
                        .allowed_intents = {"research"},
                        .max_depth = 2,
                        .time_budget_seconds = 60};
}

// The child the fitting request resolves to, before a case's adjustments.
GrantedScope fitting_child() {
  // The deadline is the earlier of now + 60 seconds and the parent's 13:00, giving 12:01:00. Depth
  // is the parent's 1 plus 1. The parent id is the handle in the SpawnContext, not the "grand"
  // that the parent scope carries for its own parent.
  return GrantedScope{.allowed_tools = {"search"},
                      .allowed_resources = matchers({"doc/a"}),
                      .allowed_intents = {"research"},
                      .max_depth = 2,
                      .time_budget_seconds = 60,
                      .deadline = at("2025-01-31T12:01:00Z"),
                      .parent_run_handle_id = "parent-handle",
                      .depth = 2};
}

struct Refusal {
  // Compared as an ordered vector, so the sequence of kinds is part of the expectation.
  std::vector<ScopeViolationKind> kinds;
  std::string reason;
  // Ordinary violations can leave this out; rows where the child could never make a call give
  // Unsatisfiable instead.
  ScopeViolationCode code = ScopeViolationCode::Violation;
};

// Threshold and clock come last with defaults, so a row spells them out just when they are what it
// varies.
struct SpawnCase {
  std::string name;
  std::function<void(GrantedScope& parent, RequestedScope& requested)> adjust;
  // The order of the alternatives matters, because the test picks them by index: 0 is a grant, 1
  // is a refusal.
  std::variant<std::function<void(GrantedScope& child)>, Refusal> expected;  // child adjustments, or the refusal
  // The default is the largest 64-bit value, as the zero-budget reason prints it, so it never
  // lowers the minimum. The row passing 1ull << 40 guards the conversion to 32 bits: cutting off
  // the high bits would leave 0 and refuse the spawn, whereas clamping leaves the requested 60 in
  // force.
  std::uint64_t threshold = kNoTenantTimeBudgetThreshold;
  // The calendar row sets this 30 seconds before the last supported second, so adding the
  // 60-second budget overflows by 30. The parent's 2025 deadline is long past by then, yet the
  // overflow is the reason expected, so that check has to come before the one for an expired
  // parent.
  UtcTime now = kNow;
};

using K = ScopeViolationKind;
constexpr auto kUnsatisfiable = ScopeViolationCode::Unsatisfiable;

// Quotes the three inputs of the minimum, so it holds just for a parent budget of 600 and no
// tenant threshold. The attenuate_scope table reuses it, which is why kParentJson must keep its
// budget at 600 too.
const std::string kZeroBudgetReason =
    "unsatisfiable scope: the resolved time_budget_seconds is 0 \u2014 min(requested 0, parent 600, tenant threshold "
    "18446744073709551615) \u2014 so the child's deadline would be its own spawn instant. Every call it makes, tool "
    "calls and its own model turns alike, would be denied. Set time_budget_seconds on the spawn request, or raise "
    "subagent_time_budget_threshold_seconds on the agent or tenant record. This is a deployment configuration "
    "error, not a policy decision.";

// Takes the deadline as the reason prints it: with a +00:00 offset, and with milliseconds when
// there is a fraction, so 11:59:59.5Z appears as 11:59:59.500+00:00. The granted JSON further down
// writes its deadlines with Z instead.
std::string at_deadline_reason(std::string_view deadline) {
  return "unsatisfiable scope: the parent is already at its deadline (" + std::string(deadline) +
         "), so the child's deadline would be in the past. Every call it makes, tool calls and its own model turns "
         "alike, would be denied. Set time_budget_seconds on the spawn request, or raise "
         "subagent_time_budget_threshold_seconds on the agent or tenant record. This is a deployment configuration "
         "error, not a policy decision.";
}

std::vector<SpawnCase> spawn_cases() {
  // For rows whose child is exactly fitting_child().
  const auto keep = [](GrantedScope&) {};
  // For rows that leave the scopes alone, either as the baseline or because they vary the
  // threshold or the clock.
  const auto as_is = [](GrantedScope&, RequestedScope&) {};
  return {
      {"fitting request", as_is, keep},
      {"parent wildcard admits any tools, child keeps the requested list",
       [](GrantedScope& p, RequestedScope& r) {
         // A "*" in the parent admits whatever is asked for, but it is not copied down. The child
         // gets the requested list as written, with its order and repeats, and a "*" in it remains
         // because it was requested.
         p.allowed_tools = {"*"};
         r.allowed_tools = {"x", "*", "x"};
       },
       [](GrantedScope& c) { c.allowed_tools = {"x", "*", "x"}; }},
      {"requested wildcard is an ordinary offender", [](GrantedScope&, RequestedScope& r) { r.allowed_tools = {"*"}; },
       Refusal{{K::AllowedTools}, R"(1 tool(s) not in parent.allowed_tools (e.g. ["*"]))"}},
      {"repeated offenders count twice",
       [](GrantedScope&, RequestedScope& r) { r.allowed_tools = {"x", "search", "x"}; },
       Refusal{{K::AllowedTools}, R"(2 tool(s) not in parent.allowed_tools (e.g. ["x", "x"]))"}},
      {"five offending intents quote three",
       [](GrantedScope&, RequestedScope& r) { r.allowed_intents = {"a", "b", "research", "c", "d", "e"}; },
       Refusal{{K::AllowedIntents}, R"(5 intent(s) not in parent.allowed_intents (e.g. ["a", "b", "c"]))"}},
      {"resource matcher outside the parent",
       [](GrantedScope&, RequestedScope& r) { r.allowed_resources = matchers({"doc/*"}); },
       Refusal{{K::AllowedResources}, R"(1 resource(s) not in parent.allowed_resources (e.g. ["doc/*"]))"}},
      {"unprintable and quoting characters escaped in examples",
       [](GrantedScope&, RequestedScope& r) { r.allowed_tools = {"a\"b\\c\td\n\r" + std::string(1, '\0') + "\x01\u00e9\u200b\x7f "}; },
       Refusal{{K::AllowedTools},
               "1 tool(s) not in parent.allowed_tools (e.g. [\"a\\\"b\\\\c\\td\\n\\r\\0\\u{1}\u00e9\\u{200b}\\u{7f} \"])"}},
      {"empty requested lists under restricted parent lists: no tool, the parent's resources and intents",
       [](GrantedScope&, RequestedScope& r) {
         // Clearing all three lists at once shows the difference in meaning. No tools stays no
         // tools, but empty resources and intents would mean unrestricted, so the child takes the
         // parent's lists instead of gaining more than the parent has.
         r.allowed_tools.clear();
         r.allowed_resources.clear();
         r.allowed_intents.clear();
       },
       [](GrantedScope& c) {
         c.allowed_tools.clear();
         c.allowed_resources = matchers({"doc/a", "doc/b"});
         c.allowed_intents = {"research"};
       }},
      {"empty requested lists under unrestricted parent lists stay empty",
       [](GrantedScope& p, RequestedScope& r) {
         // With nothing to inherit, the empty lists pass through and the child is as unrestricted
         // as its parent.
         p.allowed_resources.clear();
         p.allowed_intents.clear();
         r.allowed_resources.clear();
         r.allowed_intents.clear();
       },
       [](GrantedScope& c) {
         c.allowed_resources.clear();
         c.allowed_intents.clear();
       }},
      {"parent max_depth 0 refuses even depth 0",
       [](GrantedScope& p, RequestedScope& r) {
         // The subtraction stops at 0 instead of wrapping around, so 0 is compared with a limit of
         // 0. That alone would pass; a parent with no depth left has to be refused in its own
         // right, hence a message that says 0 exceeds 0.
         p.max_depth = 0;
         r.max_depth = 0;
       },
       Refusal{{K::MaxDepth}, "max_depth 0 exceeds parent.max_depth - 1 = 0"}},
      {"depth equal to parent's minus one passes", [](GrantedScope&, RequestedScope& r) { r.max_depth = 2; }, keep},
      {"depth equal to parent's is refused", [](GrantedScope&, RequestedScope& r) { r.max_depth = 3; },
       Refusal{{K::MaxDepth}, "max_depth 3 exceeds parent.max_depth - 1 = 2"}},
      {"budget equal to parent's passes", [](GrantedScope&, RequestedScope& r) { r.time_budget_seconds = 600; },
       [](GrantedScope& c) {
         // The full ten minutes still end before the parent's 13:00, so the deadline is now + 600
         // seconds.
         c.time_budget_seconds = 600;
         c.deadline = at("2025-01-31T12:10:00Z");
       }},
      {"budget above parent's", [](GrantedScope&, RequestedScope& r) { r.time_budget_seconds = 601; },
       Refusal{{K::TimeBudget}, "time_budget_seconds 601 exceeds parent.time_budget_seconds 600"}},
      {"every check reports, in order",
       [](GrantedScope&, RequestedScope& r) {
         // Breaks all five rules to show that checking goes on after the first violation. The
         // kinds and the parts of the reason, joined by "; ", follow the same order: tools,
         // resources, intents, depth, budget.
         r = RequestedScope{.allowed_tools = {"t"}, .allowed_resources = matchers({"r"}), .allowed_intents = {"i"},
                            .max_depth = 9, .time_budget_seconds = 9999};
       },
       Refusal{{K::AllowedTools, K::AllowedResources, K::AllowedIntents, K::MaxDepth, K::TimeBudget},
               R"(1 tool(s) not in parent.allowed_tools (e.g. ["t"]); 1 resource(s) not in parent.allowed_resources )"
               R"((e.g. ["r"]); 1 intent(s) not in parent.allowed_intents (e.g. ["i"]); max_depth 9 exceeds )"
               R"(parent.max_depth - 1 = 2; time_budget_seconds 9999 exceeds parent.time_budget_seconds 600)"}},
      {"zero budget is unsatisfiable", [](GrantedScope&, RequestedScope& r) { r.time_budget_seconds = 0; },
       Refusal{{K::TimeBudget}, kZeroBudgetReason, kUnsatisfiable}},
      {"zero budget with no tools names only the budget",
       [](GrantedScope&, RequestedScope& r) {
         // An empty tool list is no violation, so it must not add a second kind or change the
         // reason.
         r.time_budget_seconds = 0;
         r.allowed_tools.clear();
       },
       Refusal{{K::TimeBudget}, kZeroBudgetReason, kUnsatisfiable}},
      {"parent past its deadline", [](GrantedScope& p, RequestedScope&) { p.deadline = at("2025-01-31T11:59:59.5Z"); },
       Refusal{{K::TimeBudget}, at_deadline_reason("2025-01-31T11:59:59.500+00:00"), kUnsatisfiable}},
      {"parent deadline equal to now is refused at spawn",
       [](GrantedScope& p, RequestedScope&) { p.deadline = kNow; },
       Refusal{{K::TimeBudget}, at_deadline_reason("2025-01-31T12:00:00+00:00"), kUnsatisfiable}},
      {"earlier parent deadline bounds the child",
       [](GrantedScope& p, RequestedScope&) { p.deadline = at("2025-01-31T12:00:30Z"); },
       [](GrantedScope& c) { c.deadline = at("2025-01-31T12:00:30Z"); }},
      {"parent without deadline", [](GrantedScope& p, RequestedScope&) { p.deadline.reset(); },
       Refusal{{K::TimeBudget}, "parent RunHandle has no canonical deadline; cannot bound child deadline"}},
      {"depth saturates at the largest value",
       [](GrantedScope& p, RequestedScope&) { p.depth = 4294967295u; },
       [](GrantedScope& c) { c.depth = 4294967295u; }},
      {"tenant threshold caps the budget", as_is,
       [](GrantedScope& c) {
         // The threshold of 30 is below the requested 60, and the cap is applied silently rather
         // than refused. The deadline is computed from the capped budget, so it moves to 12:00:30
         // as well.
         c.time_budget_seconds = 30;
         c.deadline = at("2025-01-31T12:00:30Z");
       },
       30},
      {"threshold above 32 bits counts as the largest 32-bit value", as_is, keep, 1ull << 40},
      {"deadline beyond the calendar", as_is,
       Refusal{{K::TimeBudget}, "resolved time budget overflows wall-clock arithmetic"},
       kNoTenantTimeBudgetThreshold, UtcTime{kMaxSupportedSeconds - 30, 0}},
  };
}

TEST(ValidateStrictSubset, GrantsOrNamesEveryViolation) {
  for (const SpawnCase& c : spawn_cases()) {
    // Built anew for each row, since adjust edits both in place and a change must not leak into
    // the next row.
    GrantedScope parent = parent_scope();
    RequestedScope requested = fitting_request();
    // Has to run before the context is built, so that the context is made from the adjusted
    // parent.
    c.adjust(parent, requested);
    const SpawnContext context{.parent_run_handle_id = "parent-handle",
                               .parent_scope = parent,
                               .parent_tenant = "t",
                               .child_tenant = "t",
                               .tenant_time_budget_threshold_seconds = c.threshold,
                               .now = c.now};
    // Gets the two tenants as equal in every row; these cases do not exercise a tenant mismatch.
    const auto result = validate_strict_subset(context, requested);
    if (const auto* adjust_child = std::get_if<0>(&c.expected)) {
      GrantedScope expected = fitting_child();
      (*adjust_child)(expected);
      // ASSERT, because the next line dereferences the result. The text after it is evaluated only
      // on failure, so error() is not called on a grant. A failed ASSERT ends the whole test and
      // the remaining rows do not run, while a failed EXPECT lets them continue.
      ASSERT_TRUE(result.has_value()) << c.name << ": " << result.error().reason();
      EXPECT_EQ(*result, expected) << c.name;
    } else {
      const Refusal& refusal = std::get<1>(c.expected);
      ASSERT_FALSE(result.has_value()) << c.name;
      EXPECT_EQ(result.error().violations(), refusal.kinds) << c.name;
      EXPECT_EQ(result.error().reason(), refusal.reason) << c.name;
      EXPECT_EQ(result.error().code(), refusal.code) << c.name;
    }
  }
}

TEST(ValidateStrictSubset, LongOffendersCutTheReasonAtACharacterBoundary) {
  GrantedScope parent = parent_scope();
  RequestedScope requested = fitting_request();
  // Two names of 300 bytes make the quoted examples alone 600 bytes long, enough to force the
  // reason to be cut.
  requested.allowed_tools = {std::string(300, 'x'), std::string(300, 'y')};
  requested.allowed_intents = {"\u00e9"};  // a two-byte character lands across byte 512
  const SpawnContext context{.parent_run_handle_id = "h", .parent_scope = parent, .parent_tenant = "t",
                             .child_tenant = "t", .now = kNow};
  const auto result = validate_strict_subset(context, requested);
  ASSERT_FALSE(result.has_value());
  EXPECT_LE(result.error().reason().size(), kMaxViolationReasonBytes);
  // The start of the reason survives, so the cut is made at the end.
  EXPECT_TRUE(result.error().reason().starts_with("2 tool(s) not in parent.allowed_tools (e.g. [\"xxx"));
  // Shortening the text must not shorten the list of kinds: AllowedIntents is reported although
  // its wording comes after the long tool names.
  EXPECT_EQ(result.error().violations(), (std::vector<K>{K::AllowedTools, K::AllowedIntents}));
}

// Follows the order of a real spawn: the request is validated first, and the findings are then
// drawn from the granted child. An empty tool list passes the first step and yields a warning in
// the second.
TEST(ScopeRuleFindings, EmptyToolsOnlyWarns) {
  GrantedScope parent = parent_scope();
  RequestedScope requested = fitting_request();
  requested.allowed_tools.clear();
  const SpawnContext context{.parent_run_handle_id = "h", .parent_scope = parent, .parent_tenant = "t",
                             .child_tenant = "t", .now = kNow};
  auto child = validate_strict_subset(context, requested);
  ASSERT_TRUE(child.has_value());
  const std::vector<ScopeFinding> findings = scope_rule_findings(*child, context, requested);
  // ASSERT guards the indexing below. A count of one also shows that the rest of the fitting
  // request produces no finding.
  ASSERT_EQ(findings.size(), 1u);
  // Marks the finding as a warning that does not stop the spawn, in line with the message's "so
  // the spawn stands".
  EXPECT_TRUE(findings[0].advisory);
  EXPECT_EQ(findings[0].rule_name, "allowed_tools");
  EXPECT_EQ(findings[0].kind, K::AllowedTools);
  EXPECT_EQ(findings[0].message,
            "granted allowed_tools is empty: this sub-agent can call no tool at all. It can still take model turns, "
            "so the spawn stands \u2014 but if the parent meant to pass tools through, set allowed_tools on the "
            "spawn request. This is a deployment configuration error, not a policy decision.");
}

// --- attenuate_scope ------------------------------------------------------------

constexpr std::string_view kParentJson =
    R"({"allowed_tools":["search"],"allowed_resources":[],"allowed_intents":[],"max_depth":2,)"
    R"("time_budget_seconds":600,"depth":0})";

// Inputs are raw JSON text. A scope request may be an object with named fields or an array with
// the values in field order, and the rows use both forms.
struct AttenuateCase {
  std::string name;
  std::string parent;
  std::string requested;
  std::string expected;  // the result text, or the input error's message
  // Separates text that could not be read from a Deny. A Deny is a successful answer whose JSON
  // carries the decision.
  bool input_error = false;
};

TEST(AttenuateScope, AnswersAllowDenyOrAnInputError) {
  // Results are compared as exact text, so field order and spacing count. A parent without a
  // deadline is accepted here, unlike in validate_strict_subset, and the child ends at 12:01:00.
  // In the second row the parent ends half a second after now: the budget stays 600 while the
  // deadline becomes 12:00:00.500Z. Error columns count from 1, so the stray x after the
  // 23-character array and a space is at column 25.
  const AttenuateCase cases[] = {
      {"parent without deadline or id gets now + budget and de-root", std::string(kParentJson),
       R"([["search"],[],[],1,60])",
       R"({"decision":"Allow","granted_scope":{"allowed_tools":["search"],"allowed_resources":[],)"
       R"("allowed_intents":[],"max_depth":1,"time_budget_seconds":60,"deadline":"2025-01-31T12:01:00Z",)"
       R"("parent_run_handle_id":"de-root","depth":1}})"},
      {"parent id carried to the child",
       R"({"allowed_tools":["*"],"allowed_resources":[],"allowed_intents":[],"max_depth":2,)"
       R"("time_budget_seconds":600,"deadline":"2025-01-31T12:00:00.5Z","parent_run_handle_id":"p-1","depth":4})",
       R"({"allowed_tools":[],"allowed_resources":[],"allowed_intents":[],"max_depth":0,"time_budget_seconds":600})",
       R"({"decision":"Allow","granted_scope":{"allowed_tools":[],"allowed_resources":[],"allowed_intents":[],)"
       R"("max_depth":0,"time_budget_seconds":600,"deadline":"2025-01-31T12:00:00.500Z",)"
       R"("parent_run_handle_id":"p-1","depth":5}})"},
      {"empty requested resources and intents inherit the restricted parent's",
       R"({"allowed_tools":["t"],"allowed_resources":[{"matcher":"doc/a"}],"allowed_intents":["r"],"max_depth":2,)"
       R"("time_budget_seconds":600,"depth":0})",
       R"({"allowed_tools":[],"allowed_resources":[],"allowed_intents":[],"max_depth":1,"time_budget_seconds":60})",
       R"({"decision":"Allow","granted_scope":{"allowed_tools":[],"allowed_resources":[{"matcher":"doc/a"}],)"
       R"("allowed_intents":["r"],"max_depth":1,"time_budget_seconds":60,"deadline":"2025-01-31T12:01:00Z",)"
       R"("parent_run_handle_id":"de-root","depth":1}})"},
      {"deny lists the kinds by name", std::string(kParentJson), R"([["search","rm"],[],[],2,60])",
       R"({"decision":"Deny","reason":"1 tool(s) not in parent.allowed_tools (e.g. [\"rm\"]); max_depth 2 exceeds )"
       R"(parent.max_depth - 1 = 1","violations":["AllowedTools","MaxDepth"]})"},
      {"unsatisfiable deny keeps the em dash as UTF-8", std::string(kParentJson), R"([["search"],[],[],1,0])",
       R"({"decision":"Deny","reason":")" + kZeroBudgetReason + R"(","violations":["TimeBudget"]})"},
      {"malformed parent", R"({"depth":0})", "[]",
       "invalid parent scope JSON: missing field `allowed_tools` at line 1 column 11", true},
      {"both malformed reports the parent only", "[", "{",
       "invalid parent scope JSON: EOF while parsing a list at line 1 column 1", true},
      {"malformed request", std::string(kParentJson), R"([["search"],[],[],1,60] x)",
       "invalid requested scope JSON: trailing characters at line 1 column 25", true},
  };
  for (const AttenuateCase& c : cases) {
    const auto result = attenuate_scope(c.parent, c.requested, kNow);
    // The two branches read different halves of the result, so each asserts which half is present
    // before using it.
    if (c.input_error) {
      ASSERT_FALSE(result.has_value()) << c.name;
      EXPECT_EQ(result.error().message, c.expected) << c.name;
    } else {
      ASSERT_TRUE(result.has_value()) << c.name << ": " << result.error().message;
      EXPECT_EQ(*result, c.expected) << c.name;
    }
  }
}

}  // namespace
}  // namespace halvern
