// Scope attenuation: the spawn check end to end (JSON in, JSON out), the
// per-call check and status lookup on the request path, and the tree
// operations over long chains.
#include <benchmark/benchmark.h>

#include <string>

#include "attenuation/attenuate_scope.h"
#include "attenuation/call_scope_check.h"
#include "attenuation/run_handle_store.h"

namespace halvern {
namespace {

// Fixed instead of read from the clock, so the deadlines in the scopes and JSON below stay an hour
// ahead whenever the benchmark runs.
const UtcTime kNow{1'738'324'800, 0};  // 2025-01-31T12:00:00Z

// Only the tool list varies between callers. The deadline is derived from kNow, so a check made at
// kNow falls 3,600 seconds before it.
GrantedScope scope_with(std::vector<std::string> tools) {
  return GrantedScope{.allowed_tools = std::move(tools),
                      .allowed_resources = {{"doc/a"}, {"doc/b"}, {"Tool::\"search\""}},
                      .allowed_intents = {"research", "support"},
                      .max_depth = 3,
                      .time_budget_seconds = 600,
                      .deadline = UtcTime{kNow.seconds + 3600, 0},
                      .depth = 1};
}

// Distinct numbers give distinct ids, since n fills both halves.
Uuid id_of(std::uint64_t n) { return Uuid::from_u128(n, n); }

// The handle and its agent share one number, so a parent is named by a single number too:
// handle(5, 4, ...) carries id_of(5) twice and id_of(4) for both parent ids.
RunHandle handle(std::uint64_t n, std::uint64_t parent, GrantedScope scope) {
  return RunHandle{.tenant_id = "default", .scope = std::move(scope), .run_handle_id = id_of(n), .agent_id = id_of(n),
                   .parent_agent_id = id_of(parent), .parent_run_handle_id = id_of(parent), .stamped_at = kNow};
}

void BM_AttenuateScopeAllow(benchmark::State& state) {
  const std::string parent =
      R"({"allowed_tools":["search","fetch","summarise","translate"],"allowed_resources":[{"matcher":"doc/a"},)"
      R"({"matcher":"doc/b"}],"allowed_intents":["research"],"max_depth":3,"time_budget_seconds":600,)"
      R"("deadline":"2025-01-31T13:00:00Z","parent_run_handle_id":"run-7","depth":1})";
  // Every field stays within the parent's: two of its four tools, one of its two resources, depth
  // 1 under 3, and 120 of 600 seconds.
  const std::string requested =
      R"({"allowed_tools":["search","fetch"],"allowed_resources":[{"matcher":"doc/a"}],)"
      R"("allowed_intents":["research"],"max_depth":1,"time_budget_seconds":120})";
  for (auto _ : state) benchmark::DoNotOptimize(attenuate_scope(parent, requested, kNow));
}
BENCHMARK(BM_AttenuateScopeAllow);

void BM_AttenuateScopeDeny(benchmark::State& state) {
  const std::string parent =
      R"({"allowed_tools":["search"],"allowed_resources":[],"allowed_intents":[],"max_depth":1,)"
      R"("time_budget_seconds":60,"depth":0})";
  // An array instead of an object. Read in the field order of the object form, it asks for two
  // tools the parent lacks (rm, curl) and for 600 seconds against 60.
  const std::string requested = R"([["search","rm","curl"],[],[],1,600])";
  for (auto _ : state) benchmark::DoNotOptimize(attenuate_scope(parent, requested, kNow));
}
BENCHMARK(BM_AttenuateScopeDeny);

void BM_ValidateCallInScope(benchmark::State& state) {
  // The tool being called comes last, so a front-to-back scan would pass two others first; its
  // resource matcher is last in scope_with too.
  const GrantedScope granted = scope_with({"fetch", "summarise", "search"});
  for (auto _ : state) {
    benchmark::DoNotOptimize(validate_call_in_scope(granted, kNow, R"(Action::"invoke")", R"(Tool::"search")",
                                                    std::string_view("research"), std::nullopt));
  }
}
BENCHMARK(BM_ValidateCallInScope);

void BM_GetRunHandleLive(benchmark::State& state) {
  RunHandleStore store;
  const auto count = static_cast<std::uint64_t>(state.range(0));
  // All handles name parent 0, which is never registered, so the store holds no chains here.
  for (std::uint64_t n = 1; n <= count; ++n) (void)store.register_handle(handle(n, 0, scope_with({"search"})));
  std::uint64_t n = 0;
  for (auto _ : state) {
    // Cycles through the registered ids 1 to count: with 1,000 handles, n = 999 asks for id 1,000
    // and n = 1,000 starts over at id 1.
    benchmark::DoNotOptimize(store.get_run_handle(id_of(1 + n % count)));
    ++n;
  }
}
BENCHMARK(BM_GetRunHandleLive)->Arg(1'000)->Arg(100'000);

// A chain of range(0) handles below handle 1, rebuilt for every iteration.
void BM_SeverChain(benchmark::State& state) {
  const auto length = static_cast<std::uint64_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto store = std::make_unique<RunHandleStore>();
    // Parents are registered before their children. The extra handle is the root: length 1,000
    // registers 1 to 1,001, which leaves 1,000 below handle 1.
    for (std::uint64_t n = 1; n <= length + 1; ++n) (void)store->register_handle(handle(n, n - 1, scope_with({"a"})));
    state.ResumeTiming();
    benchmark::DoNotOptimize(store->invalidate_subtree(id_of(1)));
    state.PauseTiming();
    // Destroys the store while the timer is stopped; left to the end of the scope, its teardown
    // would be timed.
    store.reset();
    // The timer has to be running again here, because the next pass begins by pausing it.
    state.ResumeTiming();
  }
  // Counts the handles below the root, so the two lengths can be compared by items per second.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * length));
}
BENCHMARK(BM_SeverChain)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_RenarrowChain(benchmark::State& state) {
  const auto length = static_cast<std::uint64_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto store = std::make_unique<RunHandleStore>();
    for (std::uint64_t n = 1; n <= length + 1; ++n) {
      (void)store->register_handle(handle(n, n - 1, scope_with({"a", "b"})));
    }
    // Starts with the root already visited, and is built anew in each pass so that no ids carry
    // over from the last one.
    RunHandleIdSet visited{id_of(1)};
    state.ResumeTiming();
    // The chain was registered with tools a and b, so narrowing to a alone leaves each descendant
    // a tool to lose.
    benchmark::DoNotOptimize(store->renarrow_descendants(id_of(1), scope_with({"a"}), visited));
    state.PauseTiming();
    store.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * length));
}
BENCHMARK(BM_RenarrowChain)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halvern

BENCHMARK_MAIN();
