// Seeded mutation testing of the request and policy texts. Whatever comes
// in, the one-pass request reader answers a request or a positioned error,
// never a crash; and every request it accepts agrees, member by member, with
// the same text read as a whole JSON tree.
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "models/authorization_json.h"
#include "models/json_mutation.h"
#include "models/policy_json.h"
#include "platform/json_reader.h"

namespace halvern {
namespace {

constexpr std::size_t kMaxInputBytes = 2048;
constexpr int kRounds = 20'000;

// One request as an object and one as an array. The object leaves out parent_execution_id and
// enforcement_point and has an unknown key, tenant_id; the array fills all eleven positions, so
// together they reach every member.
const std::string kRequests[] = {
    R"({"principal":"Agent::\"a\"","action":"Action::\"read\"","resource":"Doc::\"d\"","context":{"k":[1,2.5,null]},)"
    R"("request_id":"r","timestamp":"2025-01-01T08:00:00.5+01:00","intent":{"objective":"o","category":"research"},)"
    R"("execution_id":null,"session_id":"s","tenant_id":{"x":"\u00e9"}})",
    R"(["p","a","r",[],null,"2025-01-01T08:00:00Z",null,"e","pe",null,{"x":1}])",
};
const std::string kPolicies[] = {
    R"({"id":"p1","name":"n","code":"permit(principal,action,resource);","description":null,"metadata":{"a":[1]}})",
    R"(["p1","n","c","d",true,"2025-01-01T08:00:00Z","2025-01-01T08:00:00Z",null])",
};

// Handed to the mutator for requests only. Some are whole members with their comma, others just a
// key or a value, so they can form repeated, incomplete or misplaced members.
constexpr std::string_view kMemberTokens[] = {
    "\"principal\":\"p\",", "\"timestamp\":", "\"enforcement_point\":null,", "\"intent\":", "\"2025-01-01T08:00:00Z\"",
};

// A fixed time, so that a request without a timestamp has one exact expected value.
const ManualClock kClock(UtcTime{1'735'718'400, 0});

// The members of an accepted request, checked against the tree of the text.
void expect_agrees_with_tree(const AuthorizationRequest& request, const json::Value& tree, const std::string& text) {
  // The order matters: an index here is both the key in the object form and the position in the
  // array form.
  static constexpr std::string_view kKeys[] = {"principal", "action", "resource", "context", "request_id",
                                               "timestamp", "intent", "execution_id", "parent_execution_id",
                                               "session_id", "enforcement_point"};
  // Gives null for a member that is absent, which in an array means past its end: with three
  // elements, indexes 3 to 10 are all absent.
  const auto member = [&](std::size_t index) -> const json::Value* {
    if (tree.is_object()) return tree.as_object().find(kKeys[index]);
    return index < tree.as_array().size() ? &tree.as_array()[index] : nullptr;
  };
  // Absent and null both become nullopt. A required member such as principal then compares unequal
  // to any string, so a request accepted without it fails the check.
  const auto text_member = [&](std::size_t index) -> std::optional<std::string> {
    const json::Value* value = member(index);
    if (value == nullptr || value->is_null()) return std::nullopt;
    return std::string(value->as_string());
  };
  // Must come before the first lookup, since member() treats whatever is not an object as an
  // array. A failure leaves only this helper, and the fuzz loop goes on.
  ASSERT_TRUE(tree.is_object() || tree.is_array()) << text;
  EXPECT_EQ(request.principal, text_member(0)) << text;
  EXPECT_EQ(request.action, text_member(1)) << text;
  EXPECT_EQ(request.resource, text_member(2)) << text;
  EXPECT_EQ(request.context, member(3) != nullptr ? *member(3) : json::Value()) << text;
  EXPECT_EQ(request.request_id, text_member(4)) << text;
  // Only absence selects the clock. A null timestamp is refused by the reader, so a member present
  // here has to be a readable time.
  if (member(5) != nullptr) {
    EXPECT_EQ(request.timestamp, parse_rfc3339(member(5)->as_string()).value()) << text;
  } else {
    EXPECT_EQ(request.timestamp, kClock.now()) << text;
  }
  // A null intent counts as none, whereas a null enforcement_point further down counts as set.
  EXPECT_EQ(request.intent.has_value(), member(6) != nullptr && !member(6)->is_null()) << text;
  EXPECT_EQ(request.execution_id, text_member(7)) << text;
  EXPECT_EQ(request.parent_execution_id, text_member(8)) << text;
  EXPECT_EQ(request.session_id, text_member(9)) << text;
  EXPECT_EQ(request.enforcement_point.has_value(), member(10) != nullptr) << text;
  // The expectation above does not stop the function, so both sides are checked again before they
  // are dereferenced.
  if (member(10) != nullptr && request.enforcement_point) {
    EXPECT_EQ(*request.enforcement_point, *member(10)) << text;
  }
}

TEST(AuthorizationJsonFuzz, MutatedRequestsAgreeWithTheTreeOrFailWithAPosition) {
  // The fixed seed makes each run draw the same numbers, so a failing text comes up again.
  std::mt19937_64 random(20261212);
  int accepted = 0;
  for (int round = 0; round < kRounds; ++round) {
    std::string text = kRequests[random() % std::size(kRequests)];
    // One to three edits per text: few enough that a share of the results can still be read.
    for (int edits = 1 + static_cast<int>(random() % 3); edits > 0; --edits) {
      testing_support::mutate_json_text(text, random, kMaxInputBytes, kMemberTokens);
    }
    const auto request = parse_authorization_request(text, kClock);
    if (!request) {
      // A refusal must say where in the text it arose and must not be blank.
      EXPECT_TRUE(request.error().has_position) << text << " -> " << request.error().message;
      EXPECT_FALSE(request.error().message.empty()) << text;
      continue;
    }
    ++accepted;
    const auto tree = json::parse(text);
    if (!tree) {
      // Skipped values are only checked for well-formed escapes, not for
      // what a kept string must be (paired surrogates).
      EXPECT_NE(tree.error().message.find("surrogate"), std::string::npos) << text << " -> " << tree.error().message;
      continue;
    }
    expect_agrees_with_tree(*request, *tree, text);
  }
  // At least 1001 of the 20'000 rounds must be accepted, or the comparison with the tree would
  // hardly be exercised.
  EXPECT_GT(accepted, kRounds / 20) << "the mutations should leave some requests readable";
}

TEST(AuthorizationJsonFuzz, MutatedPoliciesLoadOrFail) {
  std::mt19937_64 random(20261213);
  int accepted = 0;
  for (int round = 0; round < kRounds / 4; ++round) {
    std::string text = kPolicies[random() % std::size(kPolicies)];
    for (int edits = 1 + static_cast<int>(random() % 3); edits > 0; --edits) {
      testing_support::mutate_json_text(text, random, kMaxInputBytes);
    }
    auto value = json::parse(text);
    // Text that is not JSON is no concern of the policy loader, so the round ends without a check.
    if (!value) continue;
    // Defaults are filled into the tree in place and have to be there before the conversion reads
    // it.
    fill_policy_defaults(*value, kClock.now());
    const auto policy = policy_from_value(*value);
    if (!policy) {
      // The opposite of the request test: policies are read from a tree, which no longer has text
      // positions to report.
      EXPECT_FALSE(policy.error().has_position) << text;
      EXPECT_FALSE(policy.error().message.empty()) << text;
      continue;
    }
    ++accepted;
    EXPECT_TRUE(value->is_object() || value->is_array()) << text;
  }
  EXPECT_GT(accepted, 0);
}

}  // namespace
}  // namespace halvern
