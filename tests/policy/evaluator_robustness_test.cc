// Untrusted input never crashes the evaluator: seeded random mutations of
// policy texts, random contexts and attribute objects, and deep nesting each
// give a result or a clear error, and a refused policy leaves no trace.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cedar/nested_values.h"
#include "policy/policy_analysis.h"
#include "policy_test_support.h"

namespace halvern {
namespace {

using policy_test::make_policy;

// Xorshift generator with 64 bits of state: a given seed yields the same sequence on every run, so
// a failure found by these tests can be reproduced by running them again.
class Random {
 public:
  // The seed must not be zero: shifting and xoring zero gives zero, so `next` would return 0
  // forever.
  explicit Random(std::uint64_t seed) : state_(seed) {}
  // Returns a number from 0 to `bound` - 1. `bound` must not be zero, since it is the divisor of
  // the remainder; callers with a possibly empty range have to check first, as `mutate` does.
  std::uint64_t next(std::uint64_t bound) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_ % bound;
  }

 private:
  std::uint64_t state_;
};

// Each of these texts has to load unchanged, because the random context test adds them as they are
// and asserts success. That test also builds each id from the text's length, so a new seed needs a
// length that no other seed has.
const std::vector<std::string> kSeeds = {
    R"(@enforcement_effect("attenuate") @attenuate_allow_tools("a, b") permit(principal == Agent::"x", action, resource is Tool) when { context.risk < 5 && principal.trust_level >= 2 };)",
    R"(@obligate_redact("ssn") @obligate_max_items("10") permit(principal in Group::"g", action in [Action::"read"], resource) unless { context.intent == "x" };)",
    R"(forbid(principal, action == Action::"tunnel", resource is Connect) when { resource.port == 22 || ip(context.ip).isLoopback() };)",
    "permit(principal, action, resource) when { context.amount >= decimal(\"1.5\") && context.time.toDate() > 0 };",
};

// Makes one to four edits, each a deletion of up to seven bytes, an insertion of one fragment, or
// a cut of everything from a random position on. Positions count bytes, not characters, and some
// fragments are invalid or incomplete UTF-8, so the result need not be valid UTF-8. The text is
// taken by value, which leaves the seed list untouched.
std::string mutate(Random& random, std::string text) {
  constexpr const char* kInserts[] = {"(", ")", "\"", "\\", "context.", "principal::", "::", "@obligate_", "\xFF",
                                      "\xE3\x80\x80", "\xC3", "&&", ";", "{", "}"};
  for (std::uint64_t edits = 1 + random.next(4); edits > 0; --edits) {
    // An earlier cut at position 0 can leave the text empty, and `next(0)` would divide by zero.
    // Position 0 is valid for all three edits even then.
    const std::size_t at = text.empty() ? 0 : random.next(text.size());
    switch (random.next(3)) {
      // A count that runs past the end is clamped by `erase`, and a count of 0 leaves the text as
      // it was.
      case 0: text.erase(at, random.next(8)); break;
      case 1: text.insert(at, kInserts[random.next(std::size(kInserts))]); break;
      default: text.resize(at); break;
    }
  }
  return text;
}

TEST(EvaluatorRobustnessTest, MutatedPolicyTextsAreLoadedOrRefusedWhole) {
  auto evaluator = std::move(*PolicyEvaluator::create());
  Random random(20261212);
  std::size_t loaded = 0;
  for (int i = 0; i < 3000; ++i) {
    const std::string id = "m" + std::to_string(i);
    const std::string code = mutate(random, kSeeds[random.next(kSeeds.size())]);
    // The analysis alone never fails on text that does not parse.
    (void)analyze_policy(make_policy(id, code));
    const auto added = evaluator->add_policy(make_policy(id, code));
    if (added) {
      ++loaded;
      continue;
    }
    // A refusal must be reported as a syntax error, and the id must then be unknown to both
    // lookups. A policy stored before its analysis failed would show up here.
    ASSERT_EQ(added.error().kind(), AuthzErrorKind::PolicySyntax) << code;
    ASSERT_FALSE(evaluator->get_policy(id).has_value());
    ASSERT_FALSE(evaluator->get_analysis(id).has_value());
  }
  // Ids are unique per round, so the evaluator must hold exactly as many as were accepted. The
  // check after it keeps the test from passing when every mutation is refused.
  EXPECT_EQ(evaluator->policy_set_ids().size(), loaded);
  EXPECT_GT(loaded, 0U);
}

// Builds a JSON value of random shape. Callers start at depth 0, and each nested call passes a
// depth one higher.
json::Value random_value(Random& random, int depth) {
  // Past depth 3 only the first five cases can be drawn. They are the scalars, which is what ends
  // the recursion, so a new container case must come after them.
  switch (random.next(depth > 3 ? 5 : 8)) {
    case 0: return json::Value(nullptr);
    case 1: return json::Value(random.next(2) == 0);
    case 2: return json::Value(static_cast<std::int64_t>(random.next(1000)) - 500);
    case 3: return json::Value(0.5);
    case 4: return json::Value(std::string("s") + std::to_string(random.next(10)));
    case 5: {
      json::Array array;
      for (std::uint64_t n = random.next(4); n > 0; --n) array.push_back(random_value(random, depth + 1));
      return json::Value(std::move(array));
    }
    // Imitates the escape objects of Cedar's JSON format. The body has the shape of an extension
    // call, so under `__entity` it is malformed, and `arg` may be of any kind. This case adds two
    // object levels for one step of depth.
    case 6: {
      json::Object escape;
      json::Object body;
      body.set("fn", random.next(2) == 0 ? "decimal" : "unknown");
      body.set("arg", random_value(random, depth + 1));
      escape.set(random.next(2) == 0 ? "__extn" : "__entity", std::move(body));
      return json::Value(std::move(escape));
    }
    default: {
      json::Object object;
      constexpr const char* kKeys[] = {"risk", "tool_name", "trust_level", "capabilities", "connect_port",
                                       "tenant_id", "time", "x"};
      // Draws up to four keys, and the same key may come up more than once.
      for (std::uint64_t n = random.next(5); n > 0; --n) {
        object.set(kKeys[random.next(std::size(kKeys))], random_value(random, depth + 1));
      }
      return json::Value(std::move(object));
    }
  }
}

// The context and the attributes may be scalars or arrays at the top level too, and some resource
// texts are not well-formed entity names. Either outcome is accepted, but an error must be one of
// the two kinds checked below.
TEST(EvaluatorRobustnessTest, RandomContextsAndAttributesGiveADecisionOrAnError) {
  auto evaluator = std::move(*PolicyEvaluator::create());
  for (const std::string& code : kSeeds) {
    ASSERT_TRUE(evaluator->add_policy(make_policy("p" + std::to_string(code.size()), code)).has_value());
  }
  Random random(7);
  constexpr const char* kResources[] = {R"(Tool::"t")", R"(Connect::"h:22")", "bare", R"(Nope::"n")", R"(::"")"};
  for (int i = 0; i < 2000; ++i) {
    const json::Value context = random_value(random, 0);
    const json::Value attributes = random_value(random, 0);
    const char* resource = kResources[random.next(std::size(kResources))];
    const auto evaluation = evaluator->evaluate(R"(Agent::"a")", R"(Action::"read")", resource, context, attributes);
    if (evaluation) {
      ASSERT_TRUE(evaluation->decision == Decision::Allow || evaluation->decision == Decision::Deny);
      ASSERT_EQ(evaluation->policies_evaluated.size(), evaluation->policy_results.size());
    } else {
      const AuthzErrorKind kind = evaluation.error().kind();
      ASSERT_TRUE(kind == AuthzErrorKind::CedarEvaluation || kind == AuthzErrorKind::CedarEntity);
    }
    (void)evaluator->permit_only_policy_set(R"(Agent::"a")", R"(Action::"read")", resource, context, attributes);
  }
}

TEST(EvaluatorRobustnessTest, DeeplyNestedContextIsRefused) {
  auto evaluator = std::move(*PolicyEvaluator::create());
  ASSERT_TRUE(evaluator->add_policy(make_policy("p", "permit(principal, action, resource);")).has_value());
  // Wraps from the inside out: one empty array plus 1000 wrappings gives 1001 nested arrays.
  // Moving the inner value avoids copying the whole chain at each step.
  json::Value nested = json::Value(json::Array());
  for (int level = 0; level < 1000; ++level) {
    json::Array outer;
    outer.push_back(std::move(nested));
    nested = json::Value(std::move(outer));
  }
  json::Object context;
  context.set("deep", std::move(nested));
  const auto evaluation =
      evaluator->evaluate(R"(Agent::"a")", R"(Action::"read")", R"(Tool::"t")", json::Value(std::move(context)), {});
  // The only policy permits everything, so the error can come only from turning the context into
  // Cedar values.
  ASSERT_FALSE(evaluation.has_value());
  EXPECT_TRUE(evaluation.error().message().starts_with("Cedar policy evaluation error: Context creation error: "))
      << evaluation.error().message();
}

TEST(EvaluatorRobustnessTest, ContextAndAttributesAHundredThousandLevelsDeep) {
  auto evaluator = std::move(*PolicyEvaluator::create());
  ASSERT_TRUE(evaluator->add_policy(make_policy("p", "permit(principal, action, resource);")).has_value());
  json::Object attributes;
  attributes.set("deep", cedar::nested::built_in_code(100'000));
  const json::Value principal_attributes(std::move(attributes));
  // Attributes outside the principal's table are not read.
  const auto decided = evaluator->evaluate(R"(Agent::"a")", R"(Action::"read")", R"(Tool::"t")",
                                           json::Value(json::Object{}), principal_attributes);
  ASSERT_TRUE(decided.has_value()) << decided.error().message();
  EXPECT_EQ(decided->decision, Decision::Allow);

  // The same value is refused as a context although it was accepted as attributes, so the role it
  // plays decides the outcome, not its depth alone.
  const json::Value& context = principal_attributes;
  const auto refused =
      evaluator->evaluate(R"(Agent::"a")", R"(Action::"read")", R"(Tool::"t")", context, principal_attributes);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(),
            "Cedar policy evaluation error: Context creation error: in attribute `deep` on the context, values nest "
            "deeper than the limit");
}

}  // namespace
}  // namespace halvern
