// Seeded mutation testing of the untrusted scope texts: whatever bytes come
// in, attenuate_scope answers a well-formed result or an input error, never a
// crash, and a granted child always lies within its parent.
#include <algorithm>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "attenuation/attenuate_scope.h"
#include "attenuation/scope_json.h"
#include "attenuation/scope_narrowing.h"
#include "attenuation_test_support.h"
#include "models/json_mutation.h"
#include "platform/json_reader.h"

namespace halvern {
namespace {

constexpr std::size_t kMaxInputBytes = 4096;
constexpr int kRounds = 20'000;

const std::string kParents[] = {
    R"({"allowed_tools":["search","*","\u00e9\n"],"allowed_resources":[{"matcher":"doc/a"},["doc/b"]],"allowed_intents":["r"],)"
    R"("max_depth":3,"time_budget_seconds":600,"deadline":"2025-01-31T13:00:00.5+01:00","parent_run_handle_id":"p",)"
    R"("depth":1})",
    R"([["search"],[],["r","s"],2,60,null,null,0])",
};
const std::string kRequests[] = {
    R"({"allowed_tools":["search"],"allowed_resources":[{"matcher":"doc/a","x":[1,{}]}],"allowed_intents":[],)"
    R"("max_depth":1,"time_budget_seconds":30})",
    R"([["search"],[],["r"],0,10])",
};

// Tokens of the scope records, spliced in besides the generic ones.
constexpr std::string_view kScopeTokens[] = {"\"deadline\":", "\"depth\":"};

void mutate(std::string& text, std::mt19937_64& random) {
  testing_support::mutate_json_text(text, random, kMaxInputBytes, kScopeTokens);
}

std::string_view text_of(const std::string& entry) { return entry; }
std::string_view text_of(const ResourceMatcher& entry) { return entry.matcher; }

// Every child entry is held by the parent, or the parent holds the wildcard.
template <typename Entry>
bool within(const std::vector<Entry>& child, const std::vector<Entry>& parent) {
  const auto holds = [&](std::string_view text) {
    return std::any_of(parent.begin(), parent.end(), [&](const Entry& e) { return text_of(e) == text; });
  };
  return holds("*") || std::all_of(child.begin(), child.end(), [&](const Entry& e) { return holds(text_of(e)); });
}

// The same for a resource or intent list, where empty means "no restriction":
// an empty child list lies only within an empty parent list.
template <typename Entry>
bool restriction_within(const std::vector<Entry>& child, const std::vector<Entry>& parent) {
  return parent.empty() || (!child.empty() && within(child, parent));
}

bool holds_wildcard(const GrantedScope& scope) {
  const auto is_wildcard = [](const auto& entry) { return text_of(entry) == "*"; };
  return std::ranges::any_of(scope.allowed_tools, is_wildcard) ||
         std::ranges::any_of(scope.allowed_resources, is_wildcard) ||
         std::ranges::any_of(scope.allowed_intents, is_wildcard);
}

// The granted_scope object of an Allow result, read back.
GrantedScope granted_scope_of(const std::string& result) {
  json::Reader reader(result);
  EXPECT_TRUE(reader.begin_object("result"));
  GrantedScope child;
  while (auto key = reader.next_key()) {
    if (!key->has_value()) break;
    if (**key == "granted_scope") {
      auto scope = read_granted_scope(reader);
      EXPECT_TRUE(scope.has_value()) << result;
      if (scope) child = *scope;
    } else {
      EXPECT_TRUE(reader.skip_value());
    }
  }
  return child;
}

TEST(AttenuateScopeFuzz, MutatedInputsNeverCrashAndNeverWiden) {
  std::mt19937_64 random(20250131);
  const UtcTime now = testing::at("2025-01-31T12:00:00Z");
  int allowed = 0;
  for (int round = 0; round < kRounds; ++round) {
    std::string parent = kParents[random() % std::size(kParents)];
    std::string requested = kRequests[random() % std::size(kRequests)];
    for (int edits = 1 + static_cast<int>(random() % 3); edits > 0; --edits) {
      mutate(random() % 2 == 0 ? parent : requested, random);
    }
    const auto result = attenuate_scope(parent, requested, now);
    if (!result) {
      EXPECT_TRUE(result.error().message.starts_with("invalid parent scope JSON: ") ||
                  result.error().message.starts_with("invalid requested scope JSON: "))
          << result.error().message;
      continue;
    }
    ASSERT_TRUE(json::parse(*result).has_value()) << *result;
    if (!result->starts_with(R"({"decision":"Allow")")) continue;
    ++allowed;
    GrantedScope parent_scope = *parse_granted_scope(parent);
    const GrantedScope child = granted_scope_of(*result);
    EXPECT_TRUE(within(child.allowed_tools, parent_scope.allowed_tools)) << parent << " / " << requested;
    EXPECT_TRUE(restriction_within(child.allowed_resources, parent_scope.allowed_resources))
        << parent << " / " << requested;
    EXPECT_TRUE(restriction_within(child.allowed_intents, parent_scope.allowed_intents))
        << parent << " / " << requested;
    // Without a wildcard to widen it, the child passes the subset test the
    // attenuate effect applies.
    if (!holds_wildcard(parent_scope)) {
      EXPECT_TRUE(scope_is_subset(child, parent_scope)) << parent << " / " << requested;
    }
    EXPECT_LT(child.max_depth, parent_scope.max_depth);
    EXPECT_LE(child.time_budget_seconds, parent_scope.time_budget_seconds);
    EXPECT_GT(*child.deadline, now);
  }
  EXPECT_GT(allowed, 0) << "the mutations should leave some requests grantable";
}

}  // namespace
}  // namespace halvern
