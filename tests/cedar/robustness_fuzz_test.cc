// Seeded, bounded fuzzing of the untrusted inputs: policy text, entity JSON
// and context JSON. Random, truncated and mutated inputs must give a value or
// an error, never a crash or a hang; whatever parses is also evaluated.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "cedar/authorizer.h"
#include "cedar/entities.h"
#include "cedar/mutation.h"
#include "cedar/policy_set.h"

namespace halvern::cedar {
namespace {

// Feeds damaged text to the policy, entity and context readers, 20,000 rounds per test, and checks
// that a refusal carries a message. Every tenth round uses raw bytes; the others take a
// well-formed seed in turn and let mutate() alter it with the shared fragments. The generators
// start from fixed seeds, so a failing round comes up again on the next run.
constexpr std::string_view kPolicySeeds[] = {
    R"(@a("x") permit(principal == User::"a", action in [Action::"r", Action::"w"], resource in F::"f")
       when { context.n + 1 > 2 && principal.tags.contains("x") } unless { resource has owner };)",
    R"(forbid(principal is User in G::"g", action, resource is Doc) when {
       if context.s like "a*b\*" then ip("10.0.0.1").isInRange(ip("10.0.0.0/8")) else decimal("1.5").lessThan(decimal("2.0")) };)",
    R"(permit(principal, action == Action::"x", resource) when { {a: [1, -2, "s"], "b": {c: true}}.a.containsAny([1])
       || datetime("2024-01-01").offset(duration("1h")) > datetime("2024-01-01") || principal.getTag("t") == 3 };)",
};

// The first seed is an entity list and the second a context record. The JSON test hands both kinds
// to both readers, so each reader also meets input of the wrong shape, and the policy test reads
// the first one unaltered as its store.
constexpr std::string_view kJsonSeeds[] = {
    R"([{"uid": {"type": "User", "id": "a"}, "attrs": {"n": 1, "s": "x", "l": [1, {"k": true}],
        "e": {"__entity": {"type": "G", "id": "g"}}, "x": {"__extn": {"fn": "decimal", "arg": "1.0"}}},
        "parents": [{"type": "G", "id": "g"}], "tags": {"t": 3}}])",
    R"({"n": 2, "s": "a*b", "nested": {"__extn": {"fn": "offset", "args": [{"__extn": {"fn": "datetime",
        "arg": "2024-01-01"}}, {"__extn": {"fn": "duration", "arg": "1d"}}]}}})",
};

// Some fragments sit on an edge: 9223372036854775808 is one more than a signed 64-bit integer
// holds, \xff never occurs in UTF-8, and \xc3 starts a two-byte sequence that it does not finish.
constexpr std::string_view kFragments[] = {"(", ")", "[", "]", "{", "}", "\"", "\\", "*", "::", ".", ",", ";",
                                           "-", "!", "if", "in", "has", "like", "is", "?principal", "9223372036854775808",
                                           "\\u{", "\xff", "\xc3", "//", "\n", "__extn", "__entity", "null", "1e5"};

std::string mutate(std::string_view seed, std::mt19937& random) { return testing::mutate(seed, random, kFragments); }

std::string random_bytes(std::mt19937& random) {
  // The length runs from 0 to 63, so empty text is tried as well.
  std::string text(random() % 64, '\0');
  for (char& c : text) c = static_cast<char>(random() % 256);
  return text;
}

TEST(Fuzz, PolicyTextNeverCrashes) {
  std::mt19937 random(7);
  auto entities = entities_from_json(kJsonSeeds[0]);
  ASSERT_TRUE(entities);
  // The principal is the entity in the store, so policies that still parse can reach its
  // attributes and tags.
  Request request(*EntityUid::make("User", "a"), *EntityUid::make("Action", "x"), *EntityUid::make("Doc", "d"));
  int parsed = 0;
  for (int i = 0; i < 20'000; ++i) {
    std::string text = i % 10 == 0 ? random_bytes(random) : mutate(kPolicySeeds[i % std::size(kPolicySeeds)], random);
    auto set = PolicySet::parse(text);
    if (!set) {
      EXPECT_FALSE(set.error().message().empty());
      continue;
    }
    ++parsed;
    Response response = is_authorized(request, *set, *entities);
    for (const PolicyError& error : response.errors) EXPECT_FALSE(error.message.empty());
  }
  EXPECT_GT(parsed, 100);  // the mutations keep some inputs valid, so evaluation is exercised too
}

TEST(Fuzz, EntityAndContextJsonNeverCrash) {
  std::mt19937 random(11);
  for (int i = 0; i < 20'000; ++i) {
    std::string text = i % 10 == 0 ? random_bytes(random) : mutate(kJsonSeeds[i % std::size(kJsonSeeds)], random);
    auto entities = entities_from_json(text);
    if (!entities) {
      EXPECT_FALSE(entities.error().message().empty());
    }
    auto context = context_from_json(text);
    if (!context) {
      EXPECT_FALSE(context.error().message().empty());
    }
  }
}

}  // namespace
}  // namespace halvern::cedar
