// Building the service (in memory and with the builder's parts), its
// settings from the environment, and loading policies.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "authz/gates/request_checks.h"
#include "authz/internal/principal_text.h"
#include "authz/service.h"
#include "lineage/capturing_publisher.h"
#include "storage/memory_policy_store.h"
#include "storage/memory_run_end_store.h"

namespace halvern {
namespace {

constexpr UtcTime kStart{1'700'000'000, 0};

// The default text permits every request, so tests that care about ids or storage can leave it
// out, and two policies made this way differ in id alone.
Policy policy(std::string id, std::string code = "permit(principal, action, resource);") {
  return Policy{.id = std::move(id), .name = "a policy", .code = std::move(code)};
}

// The returned reader owns its map, so it can outlive the caller's variables. A name not in the
// map reads as unset (nullopt), which is distinct from a variable set to the empty string.
EnvironmentReader environment(std::map<std::string, std::string> variables) {
  return [variables = std::move(variables)](const char* name) -> std::optional<std::string> {
    const auto it = variables.find(name);
    if (it == variables.end()) return std::nullopt;
    return it->second;
  };
}

TEST(AuthzService, AFreshInMemoryServiceHoldsNothing) {
  const auto built = AuthzService::new_in_memory();
  ASSERT_TRUE(built) << built.error().message();
  const AuthzService& service = **built;

  EXPECT_TRUE(service.policy_evaluator->policy_set_ids().empty());
  EXPECT_EQ(service.storage.policy_store->count().value(), 0u);
  EXPECT_TRUE(service.storage.agent_store->list().value().empty());
  EXPECT_FALSE(service.storage.further_store);
  EXPECT_EQ(service.user_cache->size(), 0u);
  EXPECT_EQ(service.goal_cache->size(), 0u);
  EXPECT_EQ(service.approvals->size(), 0u);
  EXPECT_EQ(service.publisher->name(), "log");
  EXPECT_FALSE(service.anomaly_cache);
  EXPECT_FALSE(service.run_handles);
  // The anomaly cache and the run handles stay null in this service, but a run end store is there
  // without the caller passing one.
  ASSERT_TRUE(service.run_ends);
  EXPECT_TRUE(service.allow_unregistered_agents);
  EXPECT_EQ(service.intent_policy, IntentPolicy{});
  EXPECT_FALSE(service.metrics.recorder());
}

TEST(AuthzService, DefaultIntentPolicy) {
  const IntentPolicy policy;
  using K = IntentCategoryKind;
  // Vectors compare element by element, so the order of the categories is pinned along with their
  // presence. FinancialOperation is in both lists: it needs a justification and an approval.
  EXPECT_EQ(policy.justification_required,
            (std::vector<IntentCategory>{{K::FinancialOperation, {}}, {K::SystemAdministration, {}},
                                         {K::SecurityCompliance, {}}}));
  EXPECT_EQ(policy.approval_required, (std::vector<IntentCategory>{{K::FinancialOperation, {}}}));
  EXPECT_EQ(policy.max_unapproved_risk, RiskLevel::High);
}

TEST(AuthzService, ReadsItsTwoSettingsFromTheEnvironmentAtEachBuild) {
  std::map<std::string, std::string> variables;
  AuthzServiceBuilder builder;
  // The reader captures the map by reference. Assigning to the map below therefore changes what
  // the next build() sees, without touching the builder again.
  builder.environment([&variables](const char* name) -> std::optional<std::string> {
    const auto it = variables.find(name);
    return it == variables.end() ? std::nullopt : std::optional<std::string>(it->second);
  });

  auto service = builder.build().value();
  EXPECT_EQ(service->unattributed_run_mode, UnattributedRunMode::Observe);
  EXPECT_EQ(service->run_ends_ready_grace_secs, 60u);

  // Both values differ from the defaults (Observe and 60), so the checks below can pass only if
  // this build read the environment afresh. The spaces and the plus sign go through the same
  // parsing as any other value.
  variables = {{kUnattributedRunModeVariable, " Enforce "}, {kRunEndsReadyGraceVariable, "+0"}};
  const auto later = builder.build().value();
  EXPECT_EQ(later->unattributed_run_mode, UnattributedRunMode::Enforce);
  EXPECT_EQ(later->run_ends_ready_grace_secs, 0u);
  // The first service read its settings once and keeps them.
  EXPECT_EQ(service->unattributed_run_mode, UnattributedRunMode::Observe);

  // Neither value is accepted. The results are the defaults, not the Enforce and 0 of the build
  // before, so a builder carries no setting over from one build to the next.
  variables = {{kUnattributedRunModeVariable, "enforce!"}, {kRunEndsReadyGraceVariable, "601"}};
  service = builder.build().value();
  EXPECT_EQ(service->unattributed_run_mode, UnattributedRunMode::Observe);
  EXPECT_EQ(service->run_ends_ready_grace_secs, 60u);
}

TEST(AuthzService, TwoServicesShareNoState) {
  const auto first = AuthzService::new_in_memory().value();
  const auto second = AuthzService::new_in_memory().value();
  // The first service is changed before the second is looked at; the second must still be empty.
  // The pointer comparisons further down then rule out a shared part whose state this test does
  // not touch.
  ASSERT_TRUE(first->add_policy(policy("p1")));
  (void)create_approval_request(*first->approvals, NewApprovalRequest{.principal = "p"});
  EXPECT_TRUE(second->policy_evaluator->policy_set_ids().empty());
  EXPECT_EQ(second->storage.policy_store->count().value(), 0u);
  EXPECT_EQ(second->approvals->size(), 0u);
  EXPECT_NE(first->storage.policy_store, second->storage.policy_store);
  EXPECT_NE(first->publisher, second->publisher);
  EXPECT_NE(first->run_ends, second->run_ends);
  EXPECT_NE(first->policy_evaluator, second->policy_evaluator);
}

TEST(AuthzService, TheBuilderPutsTheGivenPartsInPlace) {
  auto clock = std::make_shared<ManualClock>(kStart);
  auto publisher = std::make_shared<lineage::CapturingPublisher>();
  auto recorder = std::make_shared<metrics::CountingRecorder>();
  auto anomalies = std::make_shared<AnomalyCache>(clock);
  auto run_handles = std::make_shared<RunHandleStore>(*clock);
  auto storage = make_in_memory_storage_bundle(clock);

  const auto service = AuthzServiceBuilder()
                           .clock(clock)
                           .storage(storage)
                           .publisher(publisher)
                           .metrics(recorder)
                           .anomaly_cache(anomalies)
                           .run_handles(run_handles)
                           .allow_unregistered_agents(false)
                           .approval_limits(ApprovalLimits{.max_requests = 5})
                           .environment(environment({}))
                           .build()
                           .value();
  // Handles are compared by address, so these checks show that the service uses the very objects
  // given and not copies or replacements.
  EXPECT_EQ(service->clock, clock);
  EXPECT_EQ(service->storage.agent_store, storage.agent_store);
  EXPECT_EQ(service->publisher, publisher);
  EXPECT_EQ(service->anomaly_cache, anomalies);
  EXPECT_EQ(service->run_handles, run_handles);
  EXPECT_FALSE(service->allow_unregistered_agents);
  EXPECT_EQ(service->approvals->limits().max_requests, 5u);
  // The manual clock has not moved since build(), so the reading kept at the start still equals
  // the current one. This check has to come before the clock is advanced below.
  EXPECT_EQ(service->started_at_nanos, clock->monotonic_nanos());

  // The parts built here run on the given clock...
  service->user_cache->insert("t", "u", std::nullopt);
  EXPECT_TRUE(service->user_cache->get("t", "u"));
  // This is 5 seconds. An entry put in without a lifetime of its own is gone at exactly that age;
  // a cache running on the real clock would still return it, as hardly any real time has passed.
  clock->advance_nanos(5'000'000'000);
  EXPECT_FALSE(service->user_cache->get("t", "u"));
  const std::string id = create_approval_request(*service->approvals, NewApprovalRequest{.principal = "p"});
  // The request was made after the advance, so its creation time is kStart plus 5 seconds. A part
  // still holding the start time would fail here.
  EXPECT_EQ(service->approvals->get(id)->created_at, clock->now());

  // ...and count into the given recorder.
  AuthorizationRequest request{.principal = "p", .action = "a", .resource = "r"};
  // A JSON null counts as a value given in the field, unlike a field left unset. The request is
  // refused and counted once under the field "body".
  request.enforcement_point = json::Value(nullptr);
  EXPECT_FALSE(refuse_caller_enforcement_point(request, service->metrics));
  EXPECT_EQ(recorder->count(kEnforcementPointRefusedCounter, {{"field", "body"}}), 1u);
}

TEST(AuthzService, ABundleWithoutAStoreIsRefused) {
  StorageBundle storage = make_in_memory_storage_bundle();
  // One store is taken out of an otherwise complete bundle. build() reports this as an error that
  // names the store, so the gap shows at start-up and not at the first use of a session.
  storage.session_store.reset();
  const auto built = AuthzServiceBuilder().storage(storage).build();
  ASSERT_FALSE(built);
  EXPECT_EQ(built.error().message(), "Invalid configuration: the storage bundle has no session store");
}

TEST(AuthzService, TheEvaluatorKeepsItsClockAliveAfterTheService) {
  auto clock = std::make_shared<ManualClock>(kStart);
  auto service = AuthzServiceBuilder().clock(clock).build().value();
  ASSERT_TRUE(service->add_policy(policy("p1")));
  // This second handle keeps the evaluator alive when the service is reset below. Once the local
  // clock handle is reset too, the evaluator's own share is what keeps the clock in existence.
  std::shared_ptr<PolicyEvaluator> evaluator = service->policy_evaluator;
  service.reset();
  clock.reset();
  const auto evaluation = evaluator->evaluate(R"(User::"u")", R"(Action::"read")", R"(Document::"d")",
                                              json::Value(json::Object{}), json::Value(json::Object{}));
  ASSERT_TRUE(evaluation) << evaluation.error().message();
  EXPECT_EQ(evaluation->decision, Decision::Allow);
  // The timestamp can equal kStart only if the evaluator read the manual clock after the service
  // had gone.
  EXPECT_EQ(evaluation->timestamp, kStart);
}

// A shared handle to `part` that notes `name` in `released` when its last
// holder lets go.
template <typename Interface, typename Part>
std::shared_ptr<Interface> noting_release(std::shared_ptr<Part> part, std::string name,
                                          std::vector<std::string>& released) {
  // The new handle has its own reference count, separate from that of part, and its deleter holds
  // part. The deleter ignores the raw pointer and notes the name before letting part go, so
  // anything released by the part's destruction is noted after it. The list is captured by
  // reference and must outlive the handle.
  return std::shared_ptr<Interface>(part.get(), [part, name = std::move(name), &released](Interface*) mutable {
    released.push_back(name);
    part.reset();
  });
}

TEST(AuthzService, ReleasesItsPartsInTheOrderItListsThem) {
  std::vector<std::string> released;
  auto clock = std::make_shared<ManualClock>(kStart);
  StorageBundle storage = make_in_memory_storage_bundle(clock);
  storage.policy_store = noting_release<PolicyStore>(storage.policy_store, "policy store", released);
  storage.agent_store = noting_release<AgentStore>(storage.agent_store, "agent store", released);
  storage.session_store = noting_release<SessionStore>(storage.session_store, "session store", released);
  // The test keeps this handle and the one to the clock. The names are noted all the same, because
  // each wrapped handle counts its own holders and not those of the object beneath.
  auto run_handles = std::make_shared<RunHandleStore>(*clock);
  {
    // The builder is a temporary that ends with this statement, so any handles it still holds are
    // gone before the service is released and cannot shift the order.
    auto service =
        AuthzServiceBuilder()
            .clock(noting_release<const Clock>(clock, "clock", released))
            .storage(std::move(storage))
            .publisher(noting_release<lineage::LineagePublisher>(std::make_shared<lineage::CapturingPublisher>(),
                                                                 "publisher", released))
            .anomaly_cache(noting_release<AnomalyCache>(std::make_shared<AnomalyCache>(clock), "anomaly cache",
                                                        released))
            .run_handles(noting_release<RunHandleStore>(run_handles, "run handles", released))
            .run_ends(noting_release<RunEndStore>(std::make_shared<MemoryRunEndStore>(), "run ends", released))
            .environment(environment({}))
            .build()
            .value();
    // No handle may stay behind in the local bundle. It lives beyond the inner scope, so a store
    // still held here would be missing from the list when it is compared.
    storage = {};
    EXPECT_TRUE(released.empty());
  }
  // The clock comes last, after the parts that were given it or built to run on it, so none of
  // them can outlive it during teardown.
  EXPECT_EQ(released, (std::vector<std::string>{"policy store", "agent store", "session store", "publisher",
                                                 "anomaly cache", "run handles", "run ends", "clock"}));
}

// The test framework makes a new fixture object for each test, so policies added in one test are
// not seen by the next.
class AddPolicyTest : public ::testing::Test {
 protected:
  std::shared_ptr<AuthzService> service = AuthzService::new_in_memory().value();
};

TEST_F(AddPolicyTest, LoadsThePolicyIntoTheEvaluatorAndTheStore) {
  ASSERT_TRUE(service->add_policy(policy("p1")));
  ASSERT_TRUE(service->add_policy(policy("p2")));  // the same text under another id
  // Two policies with the same text are both kept: the id decides what is a duplicate, not the
  // code.
  EXPECT_EQ(service->policy_evaluator->policy_set_ids(), (std::vector<std::string>{"p1", "p2"}));
  EXPECT_EQ(service->storage.policy_store->get("p1").value(), policy("p1"));
}

// The evaluator is asked first and the store second. Text that does not parse, or an id already
// loaded, stops at the evaluator, so the store cannot come to hold a policy that the evaluator
// refused.
TEST_F(AddPolicyTest, AnEvaluatorRefusalNeverReachesTheStore) {
  const auto bad = service->add_policy(policy("p1", "permit(principal, action"));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().kind(), AuthzErrorKind::PolicySyntax);
  EXPECT_TRUE(bad.error().message().starts_with("Policy syntax error: Policy syntax error: ")) << bad.error().message();
  EXPECT_EQ(service->storage.policy_store->count().value(), 0u);

  ASSERT_TRUE(service->add_policy(policy("p1")));
  // This text is valid and differs from the stored one, so the id alone causes the refusal. The
  // evaluator's duplicate comes back under the policy syntax prefix, whereas a duplicate found by
  // the store is EntityAlreadyExists.
  const auto duplicate = service->add_policy(policy("p1", "forbid(principal, action, resource);"));
  ASSERT_FALSE(duplicate);
  EXPECT_TRUE(duplicate.error().message().starts_with("Policy syntax error: Failed to add policy to set: "))
      << duplicate.error().message();
  EXPECT_EQ(service->storage.policy_store->get("p1").value()->code, policy("p1").code);
}

TEST_F(AddPolicyTest, AStoreRefusalTakesThePolicyOutOfTheEvaluatorAgain) {
  // A store that already holds p2, which the evaluator does not.
  auto storage = make_in_memory_storage_bundle();
  // The policy goes straight into the store, past the service, and building a service does not
  // load it into the evaluator. Adding p2 therefore passes the evaluator and fails at the store,
  // which is the path under test.
  ASSERT_TRUE(storage.policy_store->create(policy("p2")));
  service = AuthzServiceBuilder().storage(storage).build().value();
  ASSERT_TRUE(service->add_policy(policy("p1")));

  const auto refused = service->add_policy(policy("p2", "forbid(principal, action, resource);"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), AuthzErrorKind::EntityAlreadyExists);
  EXPECT_EQ(refused.error().message(), "Entity already exists: Policy 'p2' already exists");
  // The undo removes p2 and leaves p1, which was added earlier. Without it the evaluator would go
  // on enforcing a forbid that the caller was told had been refused.
  EXPECT_EQ(service->policy_evaluator->policy_set_ids(), std::vector<std::string>{"p1"});
  EXPECT_FALSE(service->policy_evaluator->get_policy("p2"));
  // The analysis is looked up separately from the policy, so the undo has to clear both.
  EXPECT_FALSE(service->policy_evaluator->get_analysis("p2"));
  EXPECT_EQ(service->storage.policy_store->get("p2").value()->code, policy("p2").code);  // the store's own
}

}  // namespace
}  // namespace halvern
