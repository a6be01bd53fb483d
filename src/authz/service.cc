// Construction follows a fixed order: stores, publisher, policy evaluator,
// intent policy and caches, run mode, approvals, run-end registry, start
// instant, grace seconds, optional components, barred agents. The evaluator is the only
// step that can fail; everything made before it is released with the
// builder's locals.
//
// Tests: tests/authz/service_test.cc.
#include "authz/service.h"

#include <string_view>
#include <utility>

#include "authz/internal/agent_resolution.h"
#include "authz/internal/principal_text.h"
#include "platform/result_macros.h"
#include "storage/internal/clock_source.h"
#include "storage/memory_run_end_store.h"

namespace halvern {

namespace {

// The name of the first of the ten stores the bundle lacks, if any.
std::optional<std::string_view> missing_store(const StorageBundle& storage) {
  if (!storage.policy_store) return "policy";
  if (!storage.user_store) return "user";
  if (!storage.agent_store) return "agent";
  if (!storage.goal_store) return "goal";
  if (!storage.pair_lists) return "pair list";
  if (!storage.markable_records) return "markable record";
  if (!storage.stamped_records) return "stamped record";
  if (!storage.expiring_records) return "expiring record";
  if (!storage.json_values) return "JSON value";
  if (!storage.session_store) return "session";
  return std::nullopt;
}

// The evaluator reads its clock by reference: the handle keeps the clock
// alive for as long as anyone holds the evaluator.
std::shared_ptr<PolicyEvaluator> holding_clock(std::shared_ptr<PolicyEvaluator> evaluator,
                                               std::shared_ptr<const Clock> clock) {
  struct Parts {
    std::shared_ptr<const Clock> clock;              // destroyed last
    std::shared_ptr<PolicyEvaluator> evaluator;
  };
  auto parts = std::make_shared<Parts>(Parts{std::move(clock), std::move(evaluator)});
  PolicyEvaluator* raw = parts->evaluator.get();
  return std::shared_ptr<PolicyEvaluator>(std::move(parts), raw);
}

}  // namespace

AuthzResult<std::shared_ptr<AuthzService>> AuthzService::new_in_memory() { return AuthzServiceBuilder().build(); }

// Members would go last to first; parts that act when released (a
// publisher that flushes, a store that closes) see them go in the order the
// service lists them, and every part goes before the clock it may read.
AuthzService::~AuthzService() {
  policy_evaluator.reset();
  user_cache.reset();
  goal_cache.reset();
  storage.policy_store.reset();
  storage.user_store.reset();
  storage.agent_store.reset();
  storage.goal_store.reset();
  storage.pair_lists.reset();
  storage.markable_records.reset();
  storage.stamped_records.reset();
  storage.expiring_records.reset();
  storage.json_values.reset();
  storage.session_store.reset();
  storage.further_store.reset();
  publisher.reset();
  approvals.reset();
  anomaly_cache.reset();
  run_handles.reset();
  barred_agents.reset();
  run_ends.reset();
}

AuthzResult<void> AuthzService::add_policy(Policy policy) {
  if (auto added = policy_evaluator->add_policy(policy); !added) return added;
  const std::string policy_id = policy.id;
  auto created = storage.policy_store->create(std::move(policy));
  if (created) return {};
  (void)policy_evaluator->remove_policy(policy_id);  // the store's error is what the caller needs
  return std::unexpected(std::move(created.error()));
}

namespace {

// The registered agent the principal's reading names, found as the agent
// gate finds it without a request tenant; null when it names none.
AuthzResult<std::shared_ptr<const Agent>> registered_agent(const AgentStore& agents,
                                                           const PrincipalReading& reading) {
  const std::optional<std::string_view> agent_id = agent_lookup_id(reading);
  if (!agent_id) return std::shared_ptr<const Agent>();
  return load_shared_agent_record(agents, *agent_id, std::nullopt);
}

}  // namespace

bool AuthzService::lift_agent_bar(std::string_view principal) const {
  const PrincipalReading reading = read_principal(principal);
  const auto registered = registered_agent(*storage.agent_store, reading);
  if (!registered) return false;
  bool lifted_any = false;
  for (const std::string_view bare_type : {"User", "Agent"}) {
    PrincipalReading settled = reading;
    settle_principal(settled, *registered, bare_type);
    const std::optional<AgentBar> lifted = barred_agents->lift(principal_bar_key(settled));
    if (lifted && lifted->anomaly_mark && anomaly_cache) (void)anomaly_cache->lift_quarantine(*lifted->anomaly_mark);
    lifted_any = lifted_any || lifted.has_value();
    if (settled.form != PrincipalReading::Form::Bare || settled.agent) break;  // one reading only
  }
  return lifted_any;
}

AuthzServiceBuilder& AuthzServiceBuilder::clock(std::shared_ptr<const Clock> clock) {
  clock_ = std::move(clock);
  return *this;
}

AuthzServiceBuilder& AuthzServiceBuilder::storage(StorageBundle storage) {
  storage_ = std::move(storage);
  return *this;
}

AuthzServiceBuilder& AuthzServiceBuilder::publisher(std::shared_ptr<lineage::LineagePublisher> publisher) {
  publisher_ = std::move(publisher);
  return *this;
}

AuthzServiceBuilder& AuthzServiceBuilder::environment(EnvironmentReader environment) {
  environment_ = std::move(environment);
  return *this;
}

AuthzServiceBuilder& AuthzServiceBuilder::metrics(std::shared_ptr<metrics::Recorder> recorder) {
  metrics_ = std::move(recorder);
  return *this;
}

AuthzServiceBuilder& AuthzServiceBuilder::anomaly_cache(std::shared_ptr<AnomalyCache> cache) {
  anomaly_cache_ = std::move(cache);
  return *this;
}

AuthzServiceBuilder& AuthzServiceBuilder::run_handles(std::shared_ptr<RunHandleStore> store) {
  run_handles_ = std::move(store);
  return *this;
}

AuthzServiceBuilder& AuthzServiceBuilder::barred_agents(std::shared_ptr<BarredAgents> record) {
  barred_agents_ = std::move(record);
  return *this;
}

AuthzServiceBuilder& AuthzServiceBuilder::run_ends(std::shared_ptr<RunEndStore> registry) {
  run_ends_ = std::move(registry);
  return *this;
}

AuthzServiceBuilder& AuthzServiceBuilder::allow_unregistered_agents(bool allow) {
  allow_unregistered_agents_ = allow;
  return *this;
}

AuthzServiceBuilder& AuthzServiceBuilder::approval_limits(ApprovalLimits limits) {
  approval_limits_ = limits;
  return *this;
}

AuthzResult<std::shared_ptr<AuthzService>> AuthzServiceBuilder::build() const {
  std::shared_ptr<const Clock> clock = clock_ ? clock_ : storage::internal::system_clock_source();
  const EnvironmentReader environment = environment_ ? environment_ : process_environment();

  std::shared_ptr<AuthzService> service(new AuthzService());
  service->clock = clock;
  service->storage = storage_ ? *storage_ : make_in_memory_storage_bundle(clock);
  if (const auto missing = missing_store(service->storage)) {
    return std::unexpected(AuthzError(AuthzErrorKind::InvalidConfiguration,
                                      "the storage bundle has no " + std::string(*missing) + " store"));
  }
  service->publisher = publisher_ ? publisher_ : std::make_shared<lineage::LogPublisher>();

  HALVERN_ASSIGN_OR_RETURN(auto evaluator, PolicyEvaluator::create(*clock));
  service->policy_evaluator = holding_clock(std::move(evaluator), clock);

  service->intent_policy = IntentPolicy{};
  service->user_cache = std::make_shared<UserCache>(clock);
  service->goal_cache = std::make_shared<GoalCache>();
  service->unattributed_run_mode = parse_unattributed_run_mode(environment(kUnattributedRunModeVariable));
  service->approvals = std::make_shared<ApprovalMap>(clock, approval_limits_);
  service->run_ends = run_ends_ ? run_ends_ : std::make_shared<MemoryRunEndStore>();
  service->started_at_nanos = clock->monotonic_nanos();
  service->run_ends_ready_grace_secs = parse_run_ends_ready_grace_secs(environment(kRunEndsReadyGraceVariable));
  service->anomaly_cache = anomaly_cache_;
  service->run_handles = run_handles_;
  service->barred_agents = barred_agents_ ? barred_agents_ : std::make_shared<BarredAgents>(clock);
  service->allow_unregistered_agents = allow_unregistered_agents_;
  service->metrics = MetricsSink(metrics_);
  return service;
}

}  // namespace halvern
