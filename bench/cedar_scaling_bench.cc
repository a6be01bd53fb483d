// How the Cedar engine's time and memory grow with the size of inputs whose
// shape once made a reader quadratic or worse (tests/cedar/scaling_shapes.h),
// and the three workloads where a cost once grew with the wrong quantity:
// - reading: entity parent chains and two-parent DAGs, a schema's action
//   memberOf chain, an enumerated type's ids, an action's principal types,
//   a policy's annotations and a record literal's keys; each benchmark runs
//   at four sizes, reports the heap the result holds ("held_MiB",
//   "bytes_per_item") and fits the growth of its time (the "_BigO" row);
// - a type-mismatch message over a schema type that doubles with depth
//   ("message_bytes" stays bounded);
// - deciding 1,000 `principal in` policies for a principal with 1,000 to
//   30,000 parents; containsAll/containsAny on a 100,000-element set;
//   removing 1,000 of 10,000 policies one by one;
// - deciding 200 `G::"i" in G::"j"` policies, another i each, against one
//   store of a chain or a two-parent DAG reused across requests, once the
//   store keeps no more ancestor sets.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "cedar/authorizer.h"
#include "cedar/entities.h"
#include "cedar/policy.h"
#include "cedar/policy_set.h"
#include "cedar/request.h"
#include "cedar/scaling_shapes.h"
#include "cedar/schema.h"
#include "cedar/schema_data.h"

namespace halvern::cedar {
namespace {

std::size_t heap_in_use() { return mallinfo2().uordblks; }

// Times read(input) for inputs of state.range(0) items; reports the heap the
// last result holds.
template <typename Read>
void measure_read(benchmark::State& state, const std::string& input, Read read) {
  const auto items = static_cast<std::size_t>(state.range(0));
  double held = 0;
  for (auto _ : state) {
    const std::size_t before = heap_in_use();
    auto result = read(input);
    state.PauseTiming();
    if (!result) {
      state.SkipWithError("the input was refused");
      return;
    }
    held = static_cast<double>(heap_in_use() - before);
    benchmark::DoNotOptimize(result);
    state.ResumeTiming();
  }
  state.counters["held_MiB"] = held / (1024.0 * 1024.0);
  state.counters["bytes_per_item"] = held / static_cast<double>(items);
  state.SetComplexityN(state.range(0));
}

void scaled(benchmark::internal::Benchmark* benchmark) {
  benchmark->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Unit(benchmark::kMillisecond)->Complexity();
}

EntityUid uid(std::string_view type, std::string_view id) { return *EntityUid::make(type, id); }

// A read whose result answers a question wrongly.
template <typename T>
std::expected<T, Error> wrong_answer() {
  return std::unexpected(Error(ErrorKind::EntityData, "wrong answer"));
}

// Reading count entities in the given shape, then asking once whether the
// first is below the last.
void measure_hierarchy(benchmark::State& state, std::string (*shape)(std::size_t count)) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const EntityUid bottom = uid("G", "0");
  const EntityUid top = uid("G", std::to_string(count - 1));
  measure_read(state, shape(count), [&](const std::string& json) {
    auto entities = entities_from_json(json);
    if (entities && !entities->is_descendant_of(bottom, top)) return wrong_answer<Entities>();
    return entities;
  });
}

void BM_EntityChain(benchmark::State& state) { measure_hierarchy(state, shapes::chain_json); }
BENCHMARK(BM_EntityChain)->Apply(scaled);

void BM_EntityTwoParentDag(benchmark::State& state) { measure_hierarchy(state, shapes::two_parent_dag_json); }
BENCHMARK(BM_EntityTwoParentDag)->Apply(scaled);

// Reading a schema whose actions form one memberOf chain, then building the
// store of its action entities.
void BM_ActionMemberOfChain(benchmark::State& state) {
  measure_read(state, shapes::action_chain_schema(static_cast<std::size_t>(state.range(0))),
               [](const std::string& text) {
                 auto schema = Schema::from_json(text);
                 if (schema && !entities_from_json("[]", *schema)) return wrong_answer<Schema>();
                 return schema;
               });
}
BENCHMARK(BM_ActionMemberOfChain)->Apply(scaled);

void BM_EnumIds(benchmark::State& state) {
  measure_read(state, shapes::enum_schema(static_cast<std::size_t>(state.range(0))),
               [](const std::string& text) { return Schema::from_json(text); });
}
BENCHMARK(BM_EnumIds)->Apply(scaled);

void BM_PrincipalTypes(benchmark::State& state) {
  measure_read(state, shapes::principal_types_schema(static_cast<std::size_t>(state.range(0))),
               [](const std::string& text) { return Schema::from_json(text); });
}
BENCHMARK(BM_PrincipalTypes)->Apply(scaled);

void BM_Annotations(benchmark::State& state) {
  measure_read(state,
               shapes::annotations(static_cast<std::size_t>(state.range(0))) + "\npermit(principal, action, resource);",
               [](const std::string& text) { return parse_policy("p", text); });
}
BENCHMARK(BM_Annotations)->Apply(scaled);

void BM_RecordLiteralKeys(benchmark::State& state) {
  measure_read(state,
               "permit(principal, action, resource) when { " +
                   shapes::record_literal(static_cast<std::size_t>(state.range(0))) + ".k1 == 1 };",
               [](const std::string& text) { return parse_policy("p", text); });
}
BENCHMARK(BM_RecordLiteralKeys)->Apply(scaled);

// An entity attribute that does not fit a type whose rendering doubles with
// each level of depth: the message stays small.
void BM_TypeMismatchMessage(benchmark::State& state) {
  auto schema = Schema::from_json(shapes::doubling_schema(static_cast<std::size_t>(state.range(0))));
  const std::string entity = R"([{"uid": {"type": "E", "id": "e"}, "attrs": {"x": 5}, "parents": []}])";
  std::size_t message_bytes = 0;
  for (auto _ : state) {
    auto refused = entities_from_json(entity, *schema);
    message_bytes = refused ? 0 : refused.error().message().size();
    benchmark::DoNotOptimize(refused);
  }
  state.counters["message_bytes"] = static_cast<double>(message_bytes);
}
BENCHMARK(BM_TypeMismatchMessage)->DenseRange(8, 32, 8);

Request agent_request(Value context = Value::of_record({})) {
  return *Request::make(uid("Agent", "agent-1"), uid("Action", "invoke"), uid("Tool", "tool-1"), std::move(context));
}

// 1,000 policies `principal in Group::"g-N"`, each naming a group of the
// principal (which has state.range(0) of them); one grants.
void BM_PrincipalInGroups(benchmark::State& state) {
  const auto parents = static_cast<std::size_t>(state.range(0));
  constexpr std::size_t kPolicies = 1'000;
  std::string text;
  for (std::size_t i = 0; i < kPolicies; ++i) {
    text += "permit(principal in Group::\"g-" + std::to_string(i * (parents / kPolicies)) +
            "\", action == Action::\"invoke\", resource) when { context.risk_score " +
            (i == kPolicies / 2 ? "< 50" : "> 60") + " };\n";
  }
  auto policies = PolicySet::parse(text);
  std::vector<EntityUid> groups;
  for (std::size_t i = 0; i < parents; ++i) groups.push_back(uid("Group", "g-" + std::to_string(i)));
  auto entities = Entities::make({Entity(uid("Agent", "agent-1"), Record(), std::move(groups))});
  Request request = agent_request(Value::of_record(Record({{"risk_score", Value::of_long(12)}})));
  Response response;
  for (auto _ : state) {
    response = is_authorized(request, *policies, *entities);
    benchmark::DoNotOptimize(response);
  }
  state.SetLabel(response.decision == Decision::Allow ? "allow" : "deny");
}
BENCHMARK(BM_PrincipalInGroups)->Arg(1'000)->Arg(30'000)->Unit(benchmark::kMicrosecond);

// 200 permits asking whether G::"i" (another i each) is in the top entity
// of the hierarchy, or in the one a quarter of the way up from it, against
// one store of state.range(0) entities: the first requests spend the store's
// bound on kept ancestor sets, the timed ones answer past it.
void measure_in_past_kept_sets(benchmark::State& state, std::string (*shape)(std::size_t count)) {
  const auto count = static_cast<std::size_t>(state.range(0));
  constexpr std::size_t kPolicies = 200;
  std::string text;
  for (std::size_t k = 0; k < kPolicies; ++k) {
    const std::size_t member = k * (count / kPolicies);
    const std::size_t container = k % 2 == 0 ? count - 1 : std::min(count - 1, member + count / 4);
    text += "permit(principal, action, resource) when { G::\"" + std::to_string(member) + "\" in G::\"" +
            std::to_string(container) + "\" };\n";
  }
  auto policies = PolicySet::parse(text);
  auto entities = entities_from_json(shape(count));
  if (!policies || !entities) {
    state.SkipWithError("the workload was refused");
    return;
  }
  Request request = agent_request();
  Response response;
  for (int warm = 0; warm < 3; ++warm) response = is_authorized(request, *policies, *entities);
  for (auto _ : state) {
    response = is_authorized(request, *policies, *entities);
    benchmark::DoNotOptimize(response);
  }
  state.SetLabel(std::to_string(response.reasons.size()) + " hold");
}

void BM_InPastKeptSetsChain(benchmark::State& state) { measure_in_past_kept_sets(state, shapes::chain_json); }
BENCHMARK(BM_InPastKeptSetsChain)->Arg(2'000)->Arg(20'000)->Unit(benchmark::kMicrosecond);

void BM_InPastKeptSetsTwoParentDag(benchmark::State& state) {
  measure_in_past_kept_sets(state, shapes::two_parent_dag_json);
}
BENCHMARK(BM_InPastKeptSetsTwoParentDag)->Arg(2'000)->Arg(20'000)->Unit(benchmark::kMicrosecond);

// containsAll and containsAny of three elements on a set of state.range(0).
void BM_ContainsAllAny(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  auto policies = PolicySet::parse(
      "permit(principal, action, resource) when { principal.labels.containsAll([\"l-5\", \"l-" +
      std::to_string(size / 2) + "\", \"l-" + std::to_string(size - 1) +
      "\"]) };\nforbid(principal, action, resource) when { principal.labels.containsAny([\"x-1\", \"x-2\", "
      "\"x-3\"]) };");
  std::vector<Value> labels;
  for (std::size_t i = 0; i < size; ++i) labels.push_back(Value::of_string("l-" + std::to_string(i)));
  auto entities = Entities::make(
      {Entity(uid("Agent", "agent-1"), Record({{"labels", Value::of_set(std::move(labels))}}), {})});
  Request request = agent_request();
  Response response;
  for (auto _ : state) {
    response = is_authorized(request, *policies, *entities);
    benchmark::DoNotOptimize(response);
  }
  state.SetLabel(response.decision == Decision::Allow ? "allow" : "deny");
}
BENCHMARK(BM_ContainsAllAny)->Arg(1'000)->Arg(100'000);

// Removing every tenth of state.range(0) policies, one by one, from a copy
// of the set (made outside the timing).
void BM_RemovePolicies(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    text += "permit(principal == Agent::\"agent-" + std::to_string(i % 200) + "\", action == Action::\"invoke\", " +
            "resource) when { context.risk_score < " + std::to_string(i % 60) + " };\n";
  }
  auto policies = PolicySet::parse(text);
  std::optional<PolicySet> copy;
  for (auto _ : state) {
    state.PauseTiming();
    copy.emplace(*policies);
    state.ResumeTiming();
    for (std::size_t i = 0; i < count; i += 10) benchmark::DoNotOptimize(copy->remove("policy" + std::to_string(i)));
    state.PauseTiming();
    copy.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RemovePolicies)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace halvern::cedar

BENCHMARK_MAIN();
