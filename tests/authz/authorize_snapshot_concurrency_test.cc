// A Deny downgraded by an observe forbid while a writer changes the
// policies: the decision, the check for a granting permit and the granting
// permits' obligations read one policy set, so no set the writer passes
// through lets a request through, and no downgraded Allow loses its
// permit's obligations. Bounded to about a second per case; run under
// ThreadSanitizer (README) to check the locking as well.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "authz/service.h"
#include "platform/json_writer.h"

namespace halvern {
namespace {

constexpr auto kRunFor = std::chrono::milliseconds(700);
constexpr int kReaders = 3;
constexpr int kMostRequestsPerReader = 200'000;

constexpr const char* kObserveForbid = R"(@enforcement_effect("observe") forbid(principal, action, resource);)";
constexpr const char* kRedactPermit = R"(@obligate_redact("ssn") permit(principal, action, resource);)";

std::shared_ptr<AuthzService> service_with_observe_forbid() {
  auto service = AuthzService::new_in_memory().value();
  EXPECT_TRUE(service->policy_evaluator->add_policy(Policy{.id = "o", .name = "o", .code = kObserveForbid}));
  return service;
}

void change(PolicyEvaluator& evaluator, const char* id, const char* code) {
  if (code == nullptr) {
    ASSERT_TRUE(evaluator.remove_policy(id));
    return;
  }
  ASSERT_TRUE(evaluator.add_policy(Policy{.id = id, .name = id, .code = code}));
}

// What the readers saw of the responses `wrong` picked out.
struct Seen {
  std::atomic<int> decided{0};
  std::atomic<int> wrong{0};
  std::atomic<int> errors{0};
};

// Readers authorize while the writer applies `cycle` over and over, until
// the time is up (the writer having gone round at least once).
void run(AuthzService& service, const std::vector<std::function<void()>>& cycle,
         const std::function<bool(const AuthorizationResponse&)>& wrong, Seen& seen) {
  std::atomic<bool> stop{false};
  std::vector<std::thread> readers;
  for (int r = 0; r < kReaders; ++r) {
    readers.emplace_back([&] {
      for (int i = 0; i < kMostRequestsPerReader && !stop.load(std::memory_order_relaxed); ++i) {
        const auto response = service.authorize(AuthorizationRequest{
            .principal = R"(User::"alice")", .action = R"(Action::"read")", .resource = R"(Document::"d1")",
            .context = json::Value(json::Object{})});
        ++seen.decided;
        if (!response) {
          ++seen.errors;
        } else if (wrong(*response)) {
          ++seen.wrong;
        }
      }
    });
  }
  const auto until = std::chrono::steady_clock::now() + kRunFor;
  do {
    for (const auto& step : cycle) step();
  } while (std::chrono::steady_clock::now() < until);
  stop = true;
  for (std::thread& reader : readers) reader.join();
}

TEST(DowngradeSnapshotConcurrency, NoSetAWriterPassesThroughAllowsTheRequest) {
  const auto service = service_with_observe_forbid();
  PolicyEvaluator& evaluator = *service->policy_evaluator;
  // Each set on the way denies: o alone finds no granting permit, and f
  // (no effect) blocks any downgrade while it stands.
  const std::vector<std::function<void()>> cycle = {
      [&] { change(evaluator, "f", "forbid(principal, action, resource);"); },
      [&] { change(evaluator, "p", "permit(principal, action, resource);"); },
      [&] { change(evaluator, "p", nullptr); },
      [&] { change(evaluator, "f", nullptr); },
  };
  Seen seen;
  run(*service, cycle, [](const AuthorizationResponse& response) { return response.decision != "Deny"; }, seen);
  EXPECT_GT(seen.decided, 0);
  EXPECT_EQ(seen.errors, 0);
  EXPECT_EQ(seen.wrong, 0) << "requests allowed out of " << seen.decided;
}

TEST(DowngradeSnapshotConcurrency, ADowngradedAllowKeepsItsGrantingPermitsObligations) {
  const auto service = service_with_observe_forbid();
  PolicyEvaluator& evaluator = *service->policy_evaluator;
  const std::vector<std::function<void()>> cycle = {
      [&] { change(evaluator, "r", kRedactPermit); },
      [&] { change(evaluator, "r", nullptr); },
  };
  std::atomic<int> allowed{0};
  const auto wrong = [&](const AuthorizationResponse& response) {
    if (response.decision != "Allow") return false;
    ++allowed;
    const json::Value* obligations = response.details.find("obligations");
    return obligations == nullptr || json::to_string(*obligations) != R"({"redact":["ssn"]})";
  };
  Seen seen;
  run(*service, cycle, wrong, seen);
  EXPECT_GT(allowed, 0);
  EXPECT_EQ(seen.errors, 0);
  EXPECT_EQ(seen.wrong, 0) << "Allows without the redact obligation out of " << allowed;
}

}  // namespace
}  // namespace halvern
