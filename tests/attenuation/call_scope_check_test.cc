// The per-call check of one request against a granted scope.
#include "attenuation/call_scope_check.h"

#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "attenuation_test_support.h"

namespace halvern {
namespace {

using testing::at;
using testing::matchers;
using K = ScopeViolationKind;

// Runs validate_call_in_scope over a table of cases, each pairing an adjusted scope with a call
// and the expected outcome. The unadjusted scope and the default call fit each other, so a case
// states only what it changes. A failing case fixes both the violation kinds and the exact reason
// text, including their order. A separate test covers the length limit on the reason.
const UtcTime kNow = at("2025-01-31T23:59:59Z");
constexpr std::string_view kInvoke = R"(Action::"invoke")";
constexpr std::string_view kSearch = R"(Tool::"search")";

// The defaults form a call that the base scope admits. The setters work on temporaries only,
// because each moves the object out into its result; a named Call cannot be emptied by accident.
struct Call {
  std::string action = std::string(kInvoke);
  std::string resource = std::string(kSearch);
  std::optional<std::string> objective;
  std::optional<std::string> category;
  UtcTime now = kNow;

  Call on(std::string text) && {
    resource = std::move(text);
    return std::move(*this);
  }
  Call doing(std::string text) && {
    action = std::move(text);
    return std::move(*this);
  }
  // Replaces both parts of the intent, so passing nullopt leaves that part undeclared.
  Call intending(std::optional<std::string> new_objective, std::optional<std::string> new_category) && {
    objective = std::move(new_objective);
    category = std::move(new_category);
    return std::move(*this);
  }
  Call at_time(UtcTime instant) && {
    now = instant;
    return std::move(*this);
  }
};

// The kinds are compared as a vector, so they must be listed in the order the checks report them.
struct Failure {
  std::vector<K> kinds;
  std::string reason;
};

struct CallCase {
  std::string name;
  std::function<void(GrantedScope&)> adjust;
  Call call;
  std::optional<Failure> expected;  // nullopt: the call fits
};

// The deadline equals the default call time, which puts unadjusted cases exactly on the inclusive
// limit: one nanosecond later fails. Resources and intents stay empty, which restricts nothing,
// whereas an empty tool list admits no ordinary tool call.
GrantedScope granted() {
  return GrantedScope{.allowed_tools = {"search"}, .time_budget_seconds = 60, .deadline = kNow, .depth = 1};
}

// The list is captured by value since the returned function runs long after the parameter is gone.
auto tools(std::vector<std::string> list) {
  return [list](GrantedScope& s) { s.allowed_tools = list; };
}
// The matchers are built before the lambda because an initializer_list does not own its elements;
// capturing the list itself would leave it dangling once the case is built.
auto resources(std::initializer_list<std::string_view> list) {
  auto built = matchers(list);
  return [built](GrantedScope& s) { s.allowed_resources = built; };
}
auto intents(std::vector<std::string> list) {
  return [list](GrantedScope& s) { s.allowed_intents = list; };
}
const auto kAsGranted = [](GrantedScope&) {};

// Quotes the action even when the case changes only the resource, so cases with different
// resources share this text.
const std::string kToolFailure = R"(action Action::"invoke" not in granted.allowed_tools)";

// A tool entry may match the quoted name or the whole text, of either the action or the resource:
// search, invoke and Tool::"search" all admit the default call. A text without the closing quote
// has no name to extract and matches only as a whole.
std::vector<CallCase> call_cases() {
  return {
      // Tools.
      {"resource name", tools({"search"}), {}, std::nullopt},
      {"action name", tools({"invoke"}), {}, std::nullopt},
      {"whole resource", tools({R"(Tool::"search")"}), {}, std::nullopt},
      {"whole action", tools({R"(Action::"invoke")"}), {}, std::nullopt},
      {"case matters", tools({"Search"}), {}, Failure{{K::AllowedTools}, kToolFailure}},
      {"wildcard is an ordinary text", tools({"*"}), {}, Failure{{K::AllowedTools}, kToolFailure}},
      {"empty tools admit nothing", tools({}), {}, Failure{{K::AllowedTools}, kToolFailure}},
      {"Model resource is exempt", tools({}), Call{}.on(R"(Model::"m1")"), std::nullopt},
      {"Conversation resource is exempt", tools({}), Call{}.on(R"(Conversation::"c1")"), std::nullopt},
      {"bare Model is not exempt", tools({}), Call{}.on("Model"), Failure{{K::AllowedTools}, kToolFailure}},
      {"unquoted action is used whole", tools({"invoke"}), Call{}.doing("invoke").on("x"), std::nullopt},
      {"resource without closing quote is used whole", tools({"search"}), Call{}.on(R"(Tool::"search)"),
       Failure{{K::AllowedTools}, kToolFailure}},
      // Resources.
      {"listed resource", resources({R"(Tool::"search")"}), {}, std::nullopt},
      {"wildcard matcher admits only the text *", resources({"*"}), {},
       Failure{{K::AllowedResources}, R"(resource Tool::"search" not in granted.allowed_resources)"}},
      {"empty resources admit every resource", resources({}), {}, std::nullopt},
      // Intents.
      {"no intent declared passes", intents({"research"}), {}, std::nullopt},
      {"listed category with unlisted objective passes", intents({"research"}),
       Call{}.intending("other", "research"), std::nullopt},
      {"listed objective passes", intents({"summarise"}), Call{}.intending("summarise", "x"), std::nullopt},
      {"unlisted intent", intents({"research"}), Call{}.intending("say \"hi\"\n", std::nullopt),
       Failure{{K::AllowedIntents},
               R"(intent (objective=Some("say \"hi\"\n"), category=None) not in granted.allowed_intents)"}},
      {"empty intents admit every intent", intents({}), Call{}.intending("x", "y"), std::nullopt},
      // Deadline.
      {"deadline equal to now passes", kAsGranted, {}, std::nullopt},
      {"deadline a nanosecond past", kAsGranted, Call{}.at_time(UtcTime{kNow.seconds, 1}),
       Failure{{K::TimeBudget},
               "granted deadline 2025-01-31 23:59:59 UTC expired (now = 2025-01-31 23:59:59.000000001 UTC)"}},
      {"quarter-second now", kAsGranted, Call{}.at_time(at("2025-02-01T00:00:00.25Z")),
       Failure{{K::TimeBudget}, "granted deadline 2025-01-31 23:59:59 UTC expired (now = 2025-02-01 00:00:00.250 UTC)"}},
      {"no deadline", [](GrantedScope& s) { s.deadline.reset(); }, {},
       Failure{{K::TimeBudget}, "granted scope missing canonical deadline"}},
      // Everything at once.
      {"four failures in check order",
       [](GrantedScope& s) {
         s.allowed_tools.clear();
         // The list has to be non-empty to cause a failure, and so does the intent list below;
         // clearing them would lift the restriction.
         s.allowed_resources = matchers({"r"});
         s.allowed_intents = {"i"};
       },
       Call{}.intending(std::nullopt, "c\u0001").at_time(at("2025-02-01T00:00:00Z")),
       Failure{{K::AllowedTools, K::AllowedResources, K::AllowedIntents, K::TimeBudget},
               kToolFailure + R"(; resource Tool::"search" not in granted.allowed_resources; )"
                              R"(intent (objective=None, category=Some("c\u{1}")) not in granted.allowed_intents; )"
                              "granted deadline 2025-01-31 23:59:59 UTC expired (now = 2025-02-01 00:00:00 UTC)"}},
  };
}

// The view points into the caller's string, so the case must outlive the check. An absent text
// stays absent and does not become an empty one.
std::optional<std::string_view> view(const std::optional<std::string>& text) {
  return text ? std::optional<std::string_view>(*text) : std::nullopt;
}

TEST(ValidateCallInScope, AdmitsOrNamesEveryBrokenCheck) {
  for (const CallCase& c : call_cases()) {
    // A fresh scope for each case keeps one adjustment from leaking into the next.
    GrantedScope scope = granted();
    c.adjust(scope);
    const auto violation = validate_call_in_scope(scope, c.call.now, c.call.action, c.call.resource,
                                                  view(c.call.objective), view(c.call.category));
    if (!c.expected) {
      // The streamed message is evaluated only when the expectation fails, so reason() is reached
      // only if a violation exists.
      EXPECT_FALSE(violation.has_value()) << c.name << ": " << violation->reason();
      continue;
    }
    // Stops the whole test, including the remaining cases, because the lines below dereference the
    // violation.
    ASSERT_TRUE(violation.has_value()) << c.name;
    EXPECT_EQ(violation->violations(), c.expected->kinds) << c.name;
    EXPECT_EQ(violation->reason(), c.expected->reason) << c.name;
    EXPECT_EQ(violation->code(), ScopeViolationCode::Violation) << c.name;
  }
}

TEST(ValidateCallInScope, LongReasonIsCutAt512Bytes) {
  GrantedScope scope = granted();
  scope.allowed_tools.clear();
  // Adds the second failure that pushes the text over the limit. The tool failure alone takes 346
  // bytes: 7 for "action ", 310 for the action and 29 for the rest. The 300-byte resource then
  // takes it past 512.
  scope.allowed_resources = matchers({"r"});
  const std::string action = "Action::\"" + std::string(300, 'a') + "\"";
  const std::string resource = std::string(300, 'b');
  const auto violation = validate_call_in_scope(scope, kNow, action, resource, std::nullopt, std::nullopt);
  ASSERT_TRUE(violation.has_value());
  EXPECT_EQ(violation->reason().size(), kMaxViolationReasonBytes);
  // The action ends at byte 317, so it must survive whole; the cut shortens the end of the reason.
  EXPECT_TRUE(violation->reason().starts_with("action " + action));
}

}  // namespace
}  // namespace halvern
