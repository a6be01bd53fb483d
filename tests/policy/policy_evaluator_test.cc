#include "policy/policy_evaluator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/json_reader.h"

namespace halvern {
namespace {

json::Value parse_json(std::string_view text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? std::move(*value) : json::Value();
}

Policy make_policy(std::string id, std::string code, std::string name = "") {
  Policy policy;
  policy.id = std::move(id);
  policy.name = name.empty() ? "name of " + policy.id : std::move(name);
  policy.code = std::move(code);
  return policy;
}

class PolicyEvaluatorTest : public testing::Test {
 protected:
  void SetUp() override {
    auto created = PolicyEvaluator::create();
    ASSERT_TRUE(created.has_value()) << created.error().message();
    evaluator = std::move(*created);
  }

  void add(std::string id, std::string code) {
    const auto added = evaluator->add_policy(make_policy(std::move(id), std::move(code)));
    ASSERT_TRUE(added.has_value()) << added.error().message();
  }

  std::shared_ptr<PolicyEvaluator> evaluator;
  const json::Value agent_attributes = parse_json(R"({"trust_level": 3})");
};

TEST_F(PolicyEvaluatorTest, NewEvaluatorHoldsNothingAndDenies) {
  EXPECT_TRUE(evaluator->policy_set_ids().empty());
  const auto evaluation =
      evaluator->evaluate(R"(Agent::"a")", R"(Action::"invoke")", R"(Tool::"t")", json::Value(), json::Value());
  ASSERT_TRUE(evaluation.has_value());
  EXPECT_EQ(evaluation->decision, "Deny");
  EXPECT_TRUE(evaluation->policy_results.empty());
  EXPECT_TRUE(evaluation->policies_evaluated.empty());
  const auto permits =
      evaluator->granting_permits(R"(Agent::"a")", R"(Action::"invoke")", R"(Tool::"t")", json::Value(), json::Value());
  ASSERT_TRUE(permits.has_value());
  EXPECT_TRUE(permits->empty());
}

TEST_F(PolicyEvaluatorTest, TwoEvaluatorsShareNothing) {
  auto other = PolicyEvaluator::create();
  ASSERT_TRUE(other.has_value());
  add("p", "permit(principal, action, resource);");
  EXPECT_EQ(evaluator->policy_set_ids(), std::vector<std::string>{"p"});
  EXPECT_TRUE((*other)->policy_set_ids().empty());
  EXPECT_FALSE((*other)->get_policy("p").has_value());
}

TEST_F(PolicyEvaluatorTest, PermitAllowsAndIsReported) {
  add("allow-search", R"(permit(principal, action == Action::"invoke", resource) when { resource.name == "search" };)");
  const auto evaluation = evaluator->evaluate(R"(Agent::"a")", R"(Action::"invoke")", R"(Tool::"t1")",
                                              parse_json(R"({"tool_name": "search"})"), agent_attributes);
  ASSERT_TRUE(evaluation.has_value()) << evaluation.error().message();
  EXPECT_EQ(evaluation->decision, "Allow");
  EXPECT_EQ(evaluation->policies_evaluated, std::vector<std::string>{"allow-search"});
  ASSERT_EQ(evaluation->policy_results.size(), 1U);
  EXPECT_TRUE(evaluation->policy_results[0].applicable);
  EXPECT_EQ(evaluation->policy_results[0].policy_name, "name of allow-search");
  EXPECT_EQ(evaluation->policy_results[0].reason, "Policy evaluated");
}

}  // namespace
}  // namespace halvern
