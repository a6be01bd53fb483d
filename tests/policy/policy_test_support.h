// Helpers shared by the policy tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "models/policy.h"
#include "platform/json_reader.h"
#include "platform/json_value.h"
#include "policy/policy_evaluator.h"

namespace halvern::policy_test {

// Malformed text marks the test as failed without stopping it, and the caller goes on with a
// default-constructed value.
inline json::Value parse_json(std::string_view text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? std::move(*value) : json::Value();
}

// The name is built before id is moved from; the other order would read a moved-from string.
inline Policy make_policy(std::string id, std::string code) {
  Policy policy;
  policy.name = "name of " + id;
  policy.id = std::move(id);
  policy.code = std::move(code);
  return policy;
}

class EvaluatorFixture : public testing::Test {
 protected:
  // A fatal failure in SetUp makes GoogleTest skip the test body, so a body that runs has an
  // evaluator.
  void SetUp() override {
    auto created = PolicyEvaluator::create(clock());
    ASSERT_TRUE(created.has_value()) << created.error().message();
    evaluator = std::move(*created);
  }

  // SetUp runs after construction, so a derived fixture's override is the clock used.
  virtual const Clock& clock() const { return SystemClock::instance(); }

  // ASSERT_TRUE returns from add alone, so the calling test carries on after a refused policy.
  void add(std::string id, std::string code) {
    const auto added = evaluator->add_policy(make_policy(std::move(id), std::move(code)));
    ASSERT_TRUE(added.has_value()) << added.error().message();
  }

  std::shared_ptr<PolicyEvaluator> evaluator;
};

}  // namespace halvern::policy_test
