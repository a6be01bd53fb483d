// Cost of the service helpers that the authorize pipeline calls on every
// request: the principal tests, intent validation, the approval
// fingerprint, the agent lookup, the cache hits and the throttle; and
// filing an approval request into a full approvals map.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "anomaly/anomaly_cache.h"
#include "approvals/approval_map.h"
#include "authz/context/approval_fingerprint.h"
#include "authz/context/user_cache.h"
#include "authz/intent/intent_validation.h"
#include "authz/internal/agent_resolution.h"
#include "authz/internal/principal_text.h"
#include "authz/internal/warn_throttle.h"
#include "storage/memory_agent_store.h"

namespace halvern {
namespace {

// The quoted id must match the agent id stored in BM_LoadAgentRecordById if both are to describe
// the same agent.
constexpr std::string_view kPrincipal = R"(Agent::"6f1c2a8e-3b7d-4c55-9a0e-1d2f3a4b5c6d")";

// The intent is always set, which callers rely on when they dereference request.intent without a
// check.
AuthorizationRequest request_with_intent() {
  AuthorizationRequest request{.principal = std::string(kPrincipal), .action = R"(Action::"read")",
                               .resource = R"(Document::"quarterly-report")"};
  request.context = json::Value(json::Object::from_entries({{"tenant_id", json::Value("default")}}));
  // emplace returns a reference into the request, so the assignments below fill the stored intent
  // directly.
  IntentDeclaration& intent = request.intent.emplace();
  intent.objective = "summarise the quarterly report for the customer";
  intent.category = IntentCategory{IntentCategoryKind::CustomerSupport, {}};
  return request;
}

void BM_ReadPrincipal(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(read_principal(kPrincipal));
}
BENCHMARK(BM_ReadPrincipal);

void BM_ValidateIntent(benchmark::State& state) {
  const AuthorizationRequest request = request_with_intent();
  const IntentPolicy policy;
  // The time is a constant passed in, so every iteration validates identical input.
  for (auto _ : state) benchmark::DoNotOptimize(validate_intent(policy, *request.intent, request, UtcTime{}));
}
BENCHMARK(BM_ValidateIntent);

void BM_ApprovalFingerprint(benchmark::State& state) {
  const AuthorizationRequest request = request_with_intent();
  for (auto _ : state) benchmark::DoNotOptimize(approval_fingerprint(request));
}
BENCHMARK(BM_ApprovalFingerprint);

void BM_LoadAgentRecordById(benchmark::State& state) {
  MemoryAgentStore store;
  Agent agent;
  agent.id = "6f1c2a8e-3b7d-4c55-9a0e-1d2f3a4b5c6d";
  agent.lookup_name = "researcher";
  (void)store.create(agent);
  // Looks up the id just created. The lookup name is a different string, so a match on the name
  // cannot stand in for one on the id.
  for (auto _ : state) benchmark::DoNotOptimize(load_agent_record(store, agent.id, std::nullopt));
}
BENCHMARK(BM_LoadAgentRecordById);

void BM_UserCacheHit(benchmark::State& state) {
  // The clock goes straight into the cache and no pointer to it is kept, so the benchmark cannot
  // advance it between insert and lookups.
  UserCache cache(std::make_shared<ManualClock>());
  User user;
  user.id = "u1";
  cache.insert("tenant", "u1", user);
  // Built before the loop so that constructing the strings is not timed; the values must equal the
  // key inserted above, or the loop would measure misses.
  const std::string tenant = "tenant";
  const std::string id = "u1";
  for (auto _ : state) benchmark::DoNotOptimize(cache.get(tenant, id));
}
BENCHMARK(BM_UserCacheHit);

void BM_WarnThrottleRepeat(benchmark::State& state) {
  // The call after this one uses up the first sighting of the key, so the loop times repeats only.
  WarnThrottle throttle(512, std::make_shared<ManualClock>());
  (void)throttle.should_emit("context_enriched_by");
  for (auto _ : state) benchmark::DoNotOptimize(throttle.should_emit("context_enriched_by"));
}
BENCHMARK(BM_WarnThrottleRepeat);

void BM_AnomalyLookup(benchmark::State& state) {
  AnomalyCache cache(std::make_shared<ManualClock>());
  // The entry is filed under this key's own two ids, which keeps the stored entry and the lookup
  // in step.
  const AnomalyKey key{Uuid::from_u128(0, 1), Uuid::from_u128(7, 7)};
  (void)cache.put(AnomalyEntry{.tenant_id = key.tenant_id, .agent_id = key.agent_id, .anomaly_score = 0.4});
  for (auto _ : state) benchmark::DoNotOptimize(cache.lookup(key));
}
BENCHMARK(BM_AnomalyLookup);

// Each filing in a full map also drops the oldest request.
void BM_FileApprovalRequestIntoAFullMap(benchmark::State& state) {
  // max_requests must equal the number of filings made before the loop. With a higher limit, the
  // first timed filings would go into a map with room left and drop nothing.
  ApprovalMap approvals(std::make_shared<ManualClock>(), ApprovalLimits{.max_requests = 1'000});
  const AuthorizationRequest request = request_with_intent();
  // Built once, which keeps computing the fingerprint and converting the intent out of the timing.
  // The request is declared first and so outlives the filing.
  const NewApprovalRequest filing{.principal = request.principal,
                                  .action = request.action,
                                  .resource = request.resource,
                                  .reason = "Intent requires human approval before proceeding",
                                  .fingerprint = approval_fingerprint(request),
                                  .intent = intent_declaration_to_value(*request.intent)};
  // The same filing is repeated, so the map fills up only as long as equal filings are kept as
  // separate requests. If they were ever merged by fingerprint, each would need distinct content.
  for (int i = 0; i < 1'000; ++i) (void)create_approval_request(approvals, filing);
  for (auto _ : state) benchmark::DoNotOptimize(create_approval_request(approvals, filing));
}
BENCHMARK(BM_FileApprovalRequestIntoAFullMap);

}  // namespace
}  // namespace halvern

// Defines main, so it stands outside the namespaces. The other benchmark files define their own,
// so each must be linked as a separate program.
BENCHMARK_MAIN();
