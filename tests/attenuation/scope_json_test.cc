// Scope records: JSON reading (both forms, every error family), writing, and
// the bounded violation reason.
#include "attenuation/scope_json.h"

#include <string>

#include <gtest/gtest.h>

#include "attenuation_test_support.h"

namespace halvern {
namespace {

using testing::at;
using testing::matchers;

// Checks scope records as text in both directions, along with the limit on a violation's reason.
// Reading accepts an object with named keys or an array with fixed positions, and both must give
// the same record. Valid object inputs are mostly assembled from the list text here and compared
// with base_scope(), so the two have to be changed together. Refusals are compared as whole
// messages, so editing a malformed input usually moves the column it expects.
constexpr std::string_view kLists = R"("allowed_tools":["search"],"allowed_resources":[{"matcher":"doc/*"}],)"
                                    R"("allowed_intents":["research"],)";

// The tail must hold at least one key, because the fixed part ends in a comma. It normally
// supplies depth, which is required and deliberately not included here.
std::string granted_json(std::string_view tail) {
  return "{" + std::string(kLists) + R"("max_depth":2,"time_budget_seconds":60,)" + std::string(tail) + "}";
}

std::string written(const GrantedScope& scope) {
  std::string out;
  write_granted_scope(out, scope);
  return out;
}

// Deadline and parent id stay unset. Depth is 1, so the matching text needs "depth":1 in its tail.
GrantedScope base_scope() {
  return GrantedScope{.allowed_tools = {"search"},
                      .allowed_resources = matchers({"doc/*"}),
                      .allowed_intents = {"research"},
                      .max_depth = 2,
                      .time_budget_seconds = 60,
                      .depth = 1};
}

struct ReadCase {
  std::string name;
  std::string text;
  GrantedScope expected;
};

GrantedScope with_deadline(std::string_view deadline) {
  GrantedScope scope = base_scope();
  scope.deadline = at(deadline);
  return scope;
}

// An empty string still counts as a parent id that is present, which differs from leaving the
// field unset.
GrantedScope with_parent(std::string parent) {
  GrantedScope scope = base_scope();
  scope.parent_run_handle_id = std::move(parent);
  return scope;
}

TEST(GrantedScopeReader, ReadsObjectAndArrayForms) {
  // 4294967295 is 2^32 - 1, the largest count that fits; one more is refused in the error table
  // below.
  GrantedScope max_bounds = base_scope();
  max_bounds.max_depth = 4294967295u;
  GrantedScope two_matchers = base_scope();
  two_matchers.allowed_resources = matchers({"doc/*", "doc/x"});
  // Array positions are tools, resources, intents, max_depth, time budget, deadline, parent id and
  // depth, with null for an absent optional. A matcher may itself be an object or a one-element
  // array. Deadlines are normalised to UTC, so 01:00 on 1 February at +02:00 becomes 23:00 on 31
  // January.
  const ReadCase cases[] = {
      {"optional keys missing", granted_json(R"("depth":1)"), base_scope()},
      {"optional keys null", granted_json(R"("deadline":null,"parent_run_handle_id":null,"depth":1)"), base_scope()},
      {"deadline and parent", granted_json(R"("deadline":"2025-01-31T23:59:59Z","parent_run_handle_id":"p","depth":1)"),
       [] {
         GrantedScope s = with_deadline("2025-01-31T23:59:59Z");
         s.parent_run_handle_id = "p";
         return s;
       }()},
      {"empty parent id kept", granted_json(R"("parent_run_handle_id":"","depth":1)"), with_parent("")},
      {"offset deadline stored in UTC", granted_json(R"("deadline":"2025-02-01T01:00:00+02:00","depth":1)"),
       with_deadline("2025-01-31T23:00:00Z")},
      {"largest u32", R"({"allowed_tools":["search"],"allowed_resources":[{"matcher":"doc/*"}],"allowed_intents":)"
                      R"(["research"],"max_depth":4294967295,"time_budget_seconds":60,"depth":1})",
       max_bounds},
      {"unknown keys with nested values skipped",
       granted_json(R"("note":{"a":[1,{"b":null}]},"extra":[[]],"depth":1)"), base_scope()},
      {"matcher array elements", R"({"allowed_tools":["search"],"allowed_resources":[{"matcher":"doc/*"},["doc/x"]],)"
                                 R"("allowed_intents":["research"],"max_depth":2,"time_budget_seconds":60,"depth":1})",
       two_matchers},
      {"array form, eight elements", R"([["search"],[{"matcher":"doc/*"}],["research"],2,60,null,"p",1])",
       with_parent("p")},
      {"array form, blank-separated", " [ [\"search\"] , [[\"doc/*\"]] , [\"research\"] , 2 , 60 , null , null , 1 ] ",
       base_scope()},
  };
  for (const ReadCase& c : cases) {
    auto scope = parse_granted_scope(c.text);
    // The streamed error() is evaluated only when the assertion fails, which matters because it
    // must not be called on a successful result.
    ASSERT_TRUE(scope.has_value()) << c.name << ": " << scope.error().to_string();
    EXPECT_EQ(*scope, c.expected) << c.name;
  }
}

struct ErrorCase {
  std::string name;
  std::string text;
  std::string message;
};

TEST(GrantedScopeReader, RefusesMalformedInputWithPositions) {
  // Five elements are reported as length 7, just like seven: running out at the optional deadline
  // and parent id is tolerated, and only the missing depth is an error. Column 17 is the closing
  // bracket.
  const std::string short_array = R"([["a"],[],[],1,2])";
  // Columns point at the last byte read. In {"depth":1,"depth":2} that is 18, the closing quote of
  // the repeated key, and a missing field is reported at the closing brace. When several fields
  // are missing, the first in field order is named. The offset rows cross the year limits: 00:00
  // at +00:30 in year 0000 falls in the year before, and 23:59:59 at -00:01 in 9999 falls in year
  // 10000.
  const ErrorCase cases[] = {
      {"missing depth", granted_json(R"("deadline":null)"),
       "missing field `depth` at line 1 column " + std::to_string(granted_json(R"("deadline":null)").size())},
      {"missing first required key", R"({"depth":1})", "missing field `allowed_tools` at line 1 column 11"},
      {"duplicate key", R"({"depth":1,"depth":2})", "duplicate field `depth` at line 1 column 18"},
      {"negative count", R"({"max_depth":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 15"},
      {"count above u32", R"({"max_depth":4294967296})",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 23"},
      {"five elements", short_array,
       "invalid length 7, expected struct GrantedScope with 8 elements at line 1 column 17"},
      {"seven elements", R"([[],[],[],1,2,null,null])",
       "invalid length 7, expected struct GrantedScope with 8 elements at line 1 column 24"},
      {"nine elements", R"([[],[],[],1,2,null,null,3,4])", "trailing characters at line 1 column 27"},
      {"not a record", "5", "invalid type: integer `5`, expected struct GrantedScope at line 1 column 1"},
      {"null record", "null", "invalid type: null, expected struct GrantedScope at line 1 column 4"},
      {"tools not a list", R"({"allowed_tools":"x"})",
       "invalid type: string \"x\", expected a sequence at line 1 column 20"},
      {"tool not a text", R"({"allowed_tools":[1]})", "invalid type: integer `1`, expected a string at line 1 column 19"},
      {"resources null", R"({"allowed_resources":null})",
       "invalid type: null, expected a sequence at line 1 column 25"},
      {"malformed deadline", R"({"deadline":"2025-13-01T00:00:00Z"})",
       "input is out of range at line 1 column 34"},
      {"deadline offset moves it before year 0000", R"({"deadline":"0000-01-01T00:00:00+00:30"})",
       "date and time out of range: its UTC year is outside 0000-9999 at line 1 column 39"},
      {"deadline offset moves it past year 9999", R"({"deadline":"9999-12-31T23:59:59-00:01"})",
       "date and time out of range: its UTC year is outside 0000-9999 at line 1 column 39"},
      {"deadline not a text", R"({"deadline":5})",
       "invalid type: integer `5`, expected an RFC 3339 formatted date and time string at line 1 column 13"},
      {"trailing text", granted_json(R"("depth":1)") + " x",
       "trailing characters at line 1 column " + std::to_string(granted_json(R"("depth":1)").size() + 2)},
      {"empty text", "", "EOF while parsing a value at line 1 column 0"},
  };
  for (const ErrorCase& c : cases) {
    auto scope = parse_granted_scope(c.text);
    // Fatal, because error() may not be called on a result that holds a value.
    ASSERT_FALSE(scope.has_value()) << c.name;
    EXPECT_EQ(scope.error().to_string(), c.message) << c.name;
  }
}

TEST(GrantedScopeReader, DeeplyNestedUnknownKeyIsAnErrorNotACrash) {
  // Even a value that is only being skipped has to respect a nesting limit, or 100,000 open
  // brackets could exhaust the stack.
  const std::string deep = R"({"unknown":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
  auto scope = parse_granted_scope(deep);
  ASSERT_FALSE(scope.has_value());
  // Only the start of the message is compared, so the position at which the limit is hit is not
  // fixed by this test.
  EXPECT_TRUE(scope.error().message.starts_with("recursion limit exceeded")) << scope.error().to_string();
}

TEST(RequestedScopeReader, ReadsBothFormsAndNamesItsRecord) {
  const RequestedScope expected{.allowed_tools = {"a"},
                                .allowed_resources = matchers({"r"}),
                                .allowed_intents = {},
                                .max_depth = 1,
                                .time_budget_seconds = 30};
  // Two texts, not three: the first two literals join into one object. Its "depth":9 is ignored as
  // an unknown key, since a requested scope has no depth.
  for (const std::string text :
       {R"({"allowed_tools":["a"],"allowed_resources":[{"matcher":"r"}],"allowed_intents":[],"max_depth":1,)"
        R"("time_budget_seconds":30,"depth":9})",
        R"([["a"],[["r"]],[],1,30])"}) {
    auto scope = parse_requested_scope(text);
    ASSERT_TRUE(scope.has_value()) << text << ": " << scope.error().to_string();
    EXPECT_EQ(*scope, expected);
  }
  // With no optional positions in this record, a short array reports its true length, 4, unlike
  // the granted form.
  const ErrorCase errors[] = {
      {"four elements", R"([[],[],[],1])", "invalid length 4, expected struct RequestedScope with 5 elements at line 1 column 12"},
      {"missing budget", R"({"allowed_tools":[],"allowed_resources":[],"allowed_intents":[],"max_depth":1})",
       "missing field `time_budget_seconds` at line 1 column 78"},
      {"string record", R"("x")", "invalid type: string \"x\", expected struct RequestedScope at line 1 column 3"},
  };
  for (const ErrorCase& c : errors) {
    auto scope = parse_requested_scope(c.text);
    ASSERT_FALSE(scope.has_value()) << c.name;
    EXPECT_EQ(scope.error().to_string(), c.message) << c.name;
  }
}

TEST(ScopeWriter, WritesKeysInFieldOrderAndOptionalsOnlyWhenPresent) {
  // Unset optionals are left out altogether instead of being written as null.
  EXPECT_EQ(written(base_scope()), R"({"allowed_tools":["search"],"allowed_resources":[{"matcher":"doc/*"}],)"
                                   R"("allowed_intents":["research"],"max_depth":2,"time_budget_seconds":60,"depth":1})");
  // The fraction survives the move to UTC: 01:00:00.250 at +02:00 is written as 23:00:00.250Z on
  // the day before.
  GrantedScope full = with_deadline("2025-02-01T01:00:00.250+02:00");
  full.parent_run_handle_id = "de-root";
  EXPECT_EQ(written(full), R"({"allowed_tools":["search"],"allowed_resources":[{"matcher":"doc/*"}],)"
                           R"("allowed_intents":["research"],"max_depth":2,"time_budget_seconds":60,)"
                           R"("deadline":"2025-01-31T23:00:00.250Z","parent_run_handle_id":"de-root","depth":1})");
  std::string requested;
  // Fields left at their defaults are still written, as empty lists and a zero depth limit, and
  // the quote inside the tool name has to be escaped.
  write_requested_scope(requested, RequestedScope{.allowed_tools = {"q\"t"}, .time_budget_seconds = 5});
  EXPECT_EQ(requested, R"({"allowed_tools":["q\"t"],"allowed_resources":[],"allowed_intents":[],"max_depth":0,)"
                       R"("time_budget_seconds":5})");
}

TEST(ScopeWriter, RoundTripsThroughTheReader) {
  // These sit on the edges of the permitted range and use full nanoseconds. The last is 00:30 at
  // +00:30, exactly the first instant of year 0000 in UTC, so it must be accepted where 00:00 at
  // that offset is refused.
  for (std::string_view deadline : {"2025-01-31T23:59:59.123456789Z", "0000-01-01T00:00:00Z",
                                    "9999-12-31T23:59:59.999999999Z", "0000-01-01T00:30:00+00:30"}) {
    GrantedScope scope = with_deadline(deadline);
    // A non-ASCII letter checks that text outside plain ASCII survives both writing and reading.
    scope.parent_run_handle_id = "p\u00e9re";
    auto read_back = parse_granted_scope(written(scope));
    ASSERT_TRUE(read_back.has_value()) << deadline << ": " << read_back.error().to_string();
    EXPECT_EQ(*read_back, scope) << deadline;
  }
}

TEST(ScopeViolation, CutsTheReasonOnACharacterBoundary) {
  struct Case {
    std::string name;
    std::string reason;
    std::size_t kept;
  };
  // The limit is 512 bytes, not characters. In the third row the two-byte letter takes bytes 512
  // and 513 counted from one, so a cut at 512 would split it; the whole letter is dropped and 511
  // bytes remain.
  const Case cases[] = {
      {"exactly 512 bytes", std::string(512, 'a'), 512},
      {"513 ASCII bytes", std::string(513, 'a'), 512},
      {"two-byte character on bytes 511 and 512", std::string(511, 'a') + "\u00e9", 511},
      {"short", "short", 5},
  };
  for (const Case& c : cases) {
    const ScopeViolation violation({ScopeViolationKind::MaxDepth}, c.reason, ScopeViolationCode::Violation);
    EXPECT_EQ(violation.reason(), c.reason.substr(0, c.kept)) << c.name;
  }
}

TEST(ScopeViolation, KindNamesMatchTheEnumerators) {
  // Enumerators are checked only if listed here, so a new kind needs its own row.
  const std::pair<ScopeViolationKind, std::string_view> names[] = {
      {ScopeViolationKind::AllowedTools, "AllowedTools"}, {ScopeViolationKind::AllowedResources, "AllowedResources"},
      {ScopeViolationKind::AllowedIntents, "AllowedIntents"}, {ScopeViolationKind::MaxDepth, "MaxDepth"},
      {ScopeViolationKind::TimeBudget, "TimeBudget"}, {ScopeViolationKind::CrossTenant, "CrossTenant"},
  };
  for (const auto& [kind, name] : names) EXPECT_EQ(scope_violation_kind_name(kind), name);
}

}  // namespace
}  // namespace halvern
