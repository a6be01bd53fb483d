// AuthzService::authorize on many threads while policies are added: every
// request is decided, and each decision is announced once. Run under
// ThreadSanitizer (README) to check the shared parts' locking.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "authorize_fixture.h"

namespace halvern {
namespace {

using testing_support::request_from;
using testing_support::ServiceOptions;
using testing_support::TestService;

// Eight threads each send 200 requests to one shared service while a ninth adds 40 policies, and
// the totals are compared only after every thread has been joined. The expected answer does not
// depend on how far the loader has got: the base permit is in place before the threads start, and
// the added policies either permit reads or forbid deletes, which no request asks for.
TEST(AuthorizeConcurrency, EightThreadsDecideWhilePoliciesAreAdded) {
  constexpr int kThreads = 8;
  constexpr int kRequestsPerThread = 200;
  constexpr int kPolicies = 40;
  TestService test(ServiceOptions{.anomaly_cache = true, .run_handles = true});
  test.add_agent(Agent{.id = "11111111-1111-4111-8111-111111111111", .name = "a", .tenant_id = "default",
                       .trust_state = AgentTrustState::Trusted});
  ASSERT_TRUE(test.users->inner.create(User{.id = "u1", .email = "u1@example.com", .tenant_id = "default"}));
  ASSERT_TRUE(test.goals->inner.create(Goal{.id = "g1", .agent_id = "11111111-1111-4111-8111-111111111111",
                                            .max_actions = 9}));
  test.add_policy("base", "permit(principal, action, resource);");

  std::atomic<int> decided{0};
  std::atomic<bool> failed{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRequestsPerThread; ++i) {
        AuthorizationRequest request =
            request_from(R"({"principal":"Agent::\"11111111-1111-4111-8111-111111111111\"",)"
                         R"("action":"Action::\"read\"","resource":"Document::\"d1\"",)"
                         R"("context":{"goal_id":"g1","execution_id":"x"},)"
                         R"("intent":{"objective":"look","category":"research"}})");
        // An odd sum picks the user, so each thread alternates and neighbours are out of step:
        // thread 0 sends the agent at i = 0 and the user at i = 1, thread 1 the other way round.
        if ((t + i) % 2 == 1) {
          request.principal = R"(User::"u1")";
          request.request_tenant = "default";
        }
        const auto response = test.service->authorize(request);
        // Workers only raise a flag, which is checked after the joins. A failed request is still
        // counted below, so a wrong answer and a lost request show up in different expectations.
        if (!response || response->decision != "Allow") failed = true;
        ++decided;
      }
    });
  }
  std::thread loader([&] {
    for (int p = 0; p < kPolicies; ++p) {
      const std::string id = "p" + std::to_string(p);
      const auto added = test.service->add_policy(
          Policy{.id = id, .name = id, .code = p % 2 ? R"(permit(principal, action == Action::"read", resource);)"
                                                      : R"(forbid(principal, action == Action::"delete", resource);)"});
      if (!added) failed = true;
    }
  });
  for (std::thread& thread : threads) thread.join();
  loader.join();

  EXPECT_FALSE(failed);
  EXPECT_EQ(decided, kThreads * kRequestsPerThread);
  EXPECT_EQ(test.publisher->size(), static_cast<std::size_t>(kThreads * kRequestsPerThread));
  // The 40 added policies and the base one make 41.
  EXPECT_EQ(test.service->policy_evaluator->policy_set_ids().size(), static_cast<std::size_t>(kPolicies + 1));
}

}  // namespace
}  // namespace halvern
