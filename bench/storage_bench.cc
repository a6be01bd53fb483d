// Cost of the store calls on the request path: the session, goal and agent
// lookups of the authorize pipeline (a hit copies the whole record), the
// agent search by lookup name within a tenant (a linear scan), the user
// tenant lookup, and the policy store's create as add_policy uses it. Also
// the stores' fair read-write lock against std::shared_mutex, uncontended
// and with several readers at once.
#include <benchmark/benchmark.h>

#include <shared_mutex>
#include <string>

#include "platform/fair_shared_mutex.h"

#include "storage/memory_agent_store.h"
#include "storage/memory_goal_store.h"
#include "storage/memory_policy_store.h"
#include "storage/memory_session_store.h"
#include "storage/memory_user_store.h"
#include "storage/record_tenant.h"

namespace halvern {
namespace {

std::string id_of(const char* kind, std::int64_t index) { return std::string(kind) + "-" + std::to_string(index); }

Session session_like_the_pipeline_reads(std::string id) {
  Session session;
  session.id = std::move(id);
  session.agent_id = "6f1c2a8e-3b7d-4c55-9a0e-1d2f3a4b5c6d";
  session.goal_id = "goal-1";
  json::Object metadata;
  metadata.set("parent_session_id", json::Value("session-0"));
  metadata.set("channel", json::Value("api"));
  session.metadata = json::Value(std::move(metadata));
  session.extra_text_list = {"plan step one", "plan step two"};
  return session;
}

Agent agent_named(std::int64_t index) {
  Agent agent;
  agent.id = id_of("agent", index);
  agent.lookup_name = id_of("bot", index);
  agent.name = "Research bot";
  agent.tenant_id = "default";
  agent.capabilities = {"search", "summarise"};
  agent.allowed_tools = {"web_search", "read_file"};
  agent.trust_state = AgentTrustState::Trusted;
  return agent;
}

void BM_SessionGetHit(benchmark::State& state) {
  MemorySessionStore store;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    (void)store.create(session_like_the_pipeline_reads(id_of("session", i)));
  }
  const std::string wanted = id_of("session", state.range(0) / 2);
  for (auto _ : state) benchmark::DoNotOptimize(store.get(wanted));
}
BENCHMARK(BM_SessionGetHit)->Arg(16)->Arg(10'000);

void BM_SessionGetMiss(benchmark::State& state) {
  MemorySessionStore store;
  for (std::int64_t i = 0; i < 16; ++i) (void)store.create(session_like_the_pipeline_reads(id_of("session", i)));
  for (auto _ : state) benchmark::DoNotOptimize(store.get("absent"));
}
BENCHMARK(BM_SessionGetMiss);

void BM_AgentFindInTenant(benchmark::State& state) {
  MemoryAgentStore store;
  for (std::int64_t i = 0; i < state.range(0); ++i) (void)store.create(agent_named(i));
  // No agent has the name, so every agent is visited: the worst case.
  for (auto _ : state) benchmark::DoNotOptimize(store.find_in_tenant("absent", kDefaultTenant));
}
BENCHMARK(BM_AgentFindInTenant)->Arg(0)->Arg(100)->Arg(10'000);

void BM_UserGetInTenant(benchmark::State& state) {
  MemoryUserStore store;
  User user;
  user.id = "user-1";
  user.email = "ada@example.com";
  user.department = "research";
  user.tenant_id = "default";
  (void)store.create(user);
  for (auto _ : state) benchmark::DoNotOptimize(store.get_in_tenant("user-1", "default"));
}
BENCHMARK(BM_UserGetInTenant);

void BM_GoalRecordAction(benchmark::State& state) {
  MemoryGoalStore store;
  Goal goal;
  goal.id = "goal-1";
  (void)store.create(goal);
  for (auto _ : state) benchmark::DoNotOptimize(store.increment_action_count("goal-1"));
}
BENCHMARK(BM_GoalRecordAction);

void BM_PolicyCreateAndRemove(benchmark::State& state) {
  MemoryPolicyStore store;
  Policy policy;
  policy.id = "allow-research-tools";
  policy.name = "allow research tools";
  policy.code = R"(permit(principal is Agent, action == Action::"call_tool", resource is Tool);)";
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.create(policy));
    benchmark::DoNotOptimize(store.remove(policy.id));
  }
}
BENCHMARK(BM_PolicyCreateAndRemove);

// One acquire-release pair on a lock nobody else holds (with Threads(n): n
// readers on one lock, each pair timed per thread).
template <typename Lock>
void BM_LockShared(benchmark::State& state) {
  static Lock lock;
  for (auto _ : state) {
    lock.lock_shared();
    benchmark::ClobberMemory();
    lock.unlock_shared();
  }
}
BENCHMARK_TEMPLATE(BM_LockShared, std::shared_mutex)->Threads(1)->Threads(4);
BENCHMARK_TEMPLATE(BM_LockShared, FairSharedMutex)->Threads(1)->Threads(4);

template <typename Lock>
void BM_LockExclusive(benchmark::State& state) {
  Lock lock;
  for (auto _ : state) {
    lock.lock();
    benchmark::ClobberMemory();
    lock.unlock();
  }
}
BENCHMARK_TEMPLATE(BM_LockExclusive, std::shared_mutex);
BENCHMARK_TEMPLATE(BM_LockExclusive, FairSharedMutex);

}  // namespace
}  // namespace halvern

BENCHMARK_MAIN();
