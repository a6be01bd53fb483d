// Evaluations on several threads while another thread adds and removes
// policies: every evaluation succeeds with the decision the stable policies
// give, whatever the loader is doing. Run it under the ThreadSanitizer build
// (README) to check for data races.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "policy_test_support.h"

namespace halvern {
namespace {

using policy_test::make_policy;
using policy_test::parse_json;

class EvaluatorConcurrencyTest : public policy_test::EvaluatorFixture {};

TEST_F(EvaluatorConcurrencyTest, EvaluateWhilePoliciesComeAndGo) {
  add("base-permit", R"(@obligate_redact("ssn") permit(principal, action, resource) when { context.risk < 50 };)");
  add("base-forbid", R"(forbid(principal, action, resource) when { principal.trust_level < 1 };)");
  const json::Value context = parse_json(R"({"risk": 10, "tool_name": "search"})");
  const json::Value attributes = parse_json(R"({"trust_level": 3})");

  std::atomic<bool> loading_done{false};
  std::atomic<int> failures{0};
  std::atomic<long> evaluations{0};
  const auto evaluate_until_done = [&](int thread) {
    while (!loading_done.load()) {
      const auto evaluation =
          evaluator->evaluate(R"(Agent::"a")", R"(Action::"invoke")", R"(Tool::"t")", context, attributes);
      const bool allowed = evaluation && evaluation->decision == Decision::Allow &&
                           evaluation->policies_evaluated.size() == evaluation->policy_results.size();
      if (!allowed) failures.fetch_add(1);
      if (thread % 2 == 0) {
        const auto permits = evaluator->permit_only_policy_set(R"(Agent::"a")", R"(Action::"invoke")",
                                                               R"(Tool::"t")", context, attributes);
        if (!permits || permits->empty() || permits->front() != "base-permit") failures.fetch_add(1);
      } else if (evaluator->get_obligations("base-permit") != Obligations{.redact = {"ssn"}}) {
        failures.fetch_add(1);
      }
      evaluations.fetch_add(1);
    }
  };

  std::vector<std::thread> readers;
  for (int i = 0; i < 3; ++i) readers.emplace_back(evaluate_until_done, i);
  std::thread loader([&] {
    while (evaluations.load() < 3) std::this_thread::yield();  // the readers are running
    for (int round = 0; round < 60; ++round) {
      const std::string id = "dynamic-" + std::to_string(round % 7);
      // Neither applies to the request, and neither fails to evaluate.
      const std::string code = round % 2 == 0
                                   ? R"(forbid(principal, action, resource) when { context.risk > 100 };)"
                                   : R"(permit(principal, action, resource) when { context.risk > 100 };)";
      if (!evaluator->add_policy(make_policy(id, code))) failures.fetch_add(1);
      if (!evaluator->remove_policy(id)) failures.fetch_add(1);
    }
    loading_done.store(true);
  });
  loader.join();
  for (std::thread& reader : readers) reader.join();

  EXPECT_EQ(failures.load(), 0);
  EXPECT_GT(evaluations.load(), 0);
  EXPECT_EQ(evaluator->policy_set_ids(), (std::vector<std::string>{"base-permit", "base-forbid"}));
}

// A forbid switched on and off (taken out and loaded again with `active`
// flipped) while others evaluate: a Deny is always the forbid's, an Allow
// never is, and the inactive forbid never decides.
TEST_F(EvaluatorConcurrencyTest, SwitchingAForbidOnAndOff) {
  add("base-permit", "permit(principal, action, resource);");
  const json::Value context = parse_json("{}");
  const json::Value attributes = parse_json("{}");

  std::atomic<bool> switching_done{false};
  std::atomic<int> failures{0};
  std::atomic<long> evaluations{0};
  const auto evaluate_until_done = [&] {
    while (!switching_done.load()) {
      const auto evaluation =
          evaluator->evaluate(R"(Agent::"a")", R"(Action::"invoke")", R"(Tool::"t")", context, attributes);
      if (!evaluation) {
        failures.fetch_add(1);
        continue;
      }
      const bool forbid_decided = std::ranges::any_of(evaluation->policy_results, [](const PolicyResult& result) {
        return result.policy_id() == "switch" && result.applicable;
      });
      if (forbid_decided != (evaluation->decision == Decision::Deny)) failures.fetch_add(1);
      evaluations.fetch_add(1);
    }
  };

  std::vector<std::thread> readers;
  for (int i = 0; i < 3; ++i) readers.emplace_back(evaluate_until_done);
  std::thread switcher([&] {
    while (evaluations.load() < 3) std::this_thread::yield();  // the readers are running
    for (int round = 0; round < 60; ++round) {
      Policy policy = make_policy("switch", "forbid(principal, action, resource);");
      policy.active = round % 2 == 0;
      if (!evaluator->remove_policy("switch")) failures.fetch_add(1);
      if (!evaluator->add_policy(policy)) failures.fetch_add(1);
    }
    switching_done.store(true);
  });
  switcher.join();
  for (std::thread& reader : readers) reader.join();

  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(evaluator->policy_set_ids(), std::vector<std::string>{"base-permit"});  // left inactive
  EXPECT_FALSE(evaluator->get_policy("switch")->active);
}

}  // namespace
}  // namespace halvern
