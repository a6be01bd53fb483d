// The Cedar engine's own figures, self-contained (no workload files):
// - authorization alone against 10 to 10,000 agent-style policies, with a
//   two-entity store and a small context built beforehand;
// - 10,000 policies of which 10 can match the request's scope (the scope
//   index at work);
// - the per-request path of the system: entity JSON and context JSON read,
//   request built, authorized;
// - parsing, and the memory held by 10,000 parsed policies (malloc'd bytes,
//   reported as the counter "held_MiB").
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <string>

#include "lcg.h"
#include "cedar/authorizer.h"
#include "cedar/entities.h"
#include "cedar/policy_set.h"
#include "cedar/request.h"
#include "platform/json_reader.h"

namespace halvern::cedar {
namespace {

using bench::Lcg;

// The draws below index this table with next(7), so its length and that bound must change
// together.
constexpr const char* kActions[] = {"invoke", "read", "list", "upload", "delete", "share", "download"};

// Each of the three scope parts is drawn on its own, so one call can give "principal is Agent"
// with "resource is Tool", which covers the benchmark request, and the next a scope naming one
// agent and one tool, which rarely does. The id ranges include agent-1, team-1, tool-1 and
// toolbox-1, the names the fixture uses.
std::string typical_scope(Lcg& random) {
  std::string principal, action, resource;
  switch (random.next(3)) {
    case 0: principal = "principal == Agent::\"agent-" + std::to_string(random.next(200)) + "\""; break;
    case 1: principal = "principal in Team::\"team-" + std::to_string(random.next(20)) + "\""; break;
    default: principal = "principal is Agent"; break;
  }
  if (random.next(2) == 0) {
    action = std::string("action == Action::\"") + kActions[random.next(7)] + "\"";
  } else {
    // The two actions are drawn independently, so the list may name the same action twice.
    action = std::string("action in [Action::\"") + kActions[random.next(7)] + "\", Action::\"" +
             kActions[random.next(7)] + "\"]";
  }
  switch (random.next(4)) {
    case 0: resource = "resource"; break;
    case 1: resource = "resource == Tool::\"tool-" + std::to_string(random.next(100)) + "\""; break;
    case 2: resource = "resource in Toolbox::\"toolbox-" + std::to_string(random.next(10)) + "\""; break;
    default: resource = "resource is Tool"; break;
  }
  return principal + ",\n  " + action + ",\n  " + resource;
}

// Against the fixture several of these hold whatever is drawn: trust_level 3 reaches any bound
// from 0 to 3, and cost 5 just meets "<= 5". The first depends on the draw: risk_score 12 passes
// for bounds 13 to 59 and fails for 0 to 12. Renaming an attribute here means renaming it in the
// fixture's JSON too.
std::string typical_condition(Lcg& random) {
  switch (random.next(6)) {
    case 0: return "when { context.risk_score < " + std::to_string(random.next(60)) + " }";
    case 1: return "unless { context.session_depth > " + std::to_string(random.next(4)) + " }";
    case 2: return "when { principal.trust_level >= " + std::to_string(random.next(4)) + " && resource.cost <= 5 }";
    case 3: return "when { context.labels.contains(\"internal\") && principal has owner }";
    case 4: return "when { context.env == \"prod\" && resource.sensitivity != \"high\" }";
    default: return "when { principal.department == \"eng\" }";
  }
}

// count policies; the middle one grants the benchmark request.
std::string typical_policies(int count) {
  // Seeding with the count makes the text repeatable from run to run, while two different counts
  // give different policies, not a prefix of one another.
  Lcg random(static_cast<std::uint64_t>(count));
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += "@id(\"policy-" + std::to_string(i) + "\")\n";
    // For 10 policies this is number 5. Its conditions hold with risk_score 12 and trust_level 3,
    // but a matching forbid still overrides it, so the decision can be a deny. This branch draws
    // nothing from the generator.
    if (i == count / 2) {
      text += "permit (\n  principal in Team::\"team-1\",\n  action == Action::\"invoke\",\n  resource in "
              "Toolbox::\"toolbox-1\"\n) when { context.risk_score < 50 && principal.trust_level >= 2 };\n";
      continue;
    }
    text += random.next(5) == 0 ? "forbid (\n  " : "permit (\n  ";
    text += typical_scope(random) + "\n)";
    // Zero, one or two conditions follow the scope, and a policy applies only when each of its
    // conditions holds.
    for (std::uint64_t c = random.next(3); c > 0; --c) {
      text += '\n';
      text += typical_condition(random);
    }
    text += ";\n";
  }
  return text;
}

// 10,000 policies, each naming one agent; 10 name the requesting agent.
std::string scoped_policies() {
  std::string text;
  for (int i = 0; i < 10'000; ++i) {
    // Indexes 0, 1000, up to 9000 name agent-1. The rest get 2 + i, so index 1 names agent-3 and
    // index 999 names agent-1001: no two share an agent and none falls on agent-1.
    int agent = i % 1'000 == 0 ? 1 : 2 + i;
    text += "permit (principal == Agent::\"agent-" + std::to_string(agent) +
            "\", action == Action::\"invoke\", resource) when { context.risk_score < " +
            std::to_string(i % 1'000 == 0 && i > 0 ? 0 : 50) + " };\n";
  }
  return text;
}

// The team and the toolbox appear only as parents, with no entity of their own. These links are
// what the "in" scopes of the generated policies test.
constexpr const char* kEntitiesJson = R"([
  {"uid": {"type": "Agent", "id": "agent-1"},
   "attrs": {"trust_level": 3, "department": "eng", "active": true, "owner": "alice", "model": "planner-v2"},
   "parents": [{"type": "Team", "id": "team-1"}]},
  {"uid": {"type": "Tool", "id": "tool-1"},
   "attrs": {"sensitivity": "low", "cost": 5, "name": "search", "owner_team": "team-1", "tags": ["web", "read"]},
   "parents": [{"type": "Toolbox", "id": "toolbox-1"}]}
])";

constexpr const char* kContextJson =
    R"({"risk_score": 12, "env": "prod", "session_depth": 2, "source_ip": "10.0.0.7",
        "labels": ["internal", "read-only"], "approved": true})";

// Holds the store and the request together so that both outlive the timed loop.
struct Fixture {
  Entities entities;
  Request request;
};

Fixture make_fixture() {
  auto entities = entities_from_json(kEntitiesJson);
  auto context = context_from_json(kContextJson);
  auto request = Request::make(*EntityUid::make("Agent", "agent-1"), *EntityUid::make("Action", "invoke"),
                               *EntityUid::make("Tool", "tool-1"), std::move(*context));
  return Fixture{std::move(*entities), std::move(*request)};
}

// The caller has parsed the policies and the fixture is built before the loop, so only
// is_authorized is timed. The response lives outside the loop because the label is taken from the
// last decision, which shows at a glance if a change to the policies or the fixture flips the
// outcome.
void run_authorize(benchmark::State& state, const PolicySet& policies) {
  Fixture fixture = make_fixture();
  Response response;
  for (auto _ : state) {
    response = is_authorized(fixture.request, policies, fixture.entities);
    benchmark::DoNotOptimize(response);
  }
  state.SetLabel(response.decision == Decision::Allow ? "allow" : "deny");
}

void BM_Authorize(benchmark::State& state) {
  auto policies = PolicySet::parse(typical_policies(static_cast<int>(state.range(0))));
  if (!policies) {
    // The error is reported and the function returns before the timed loop is entered.
    state.SkipWithError(policies.error().to_string().c_str());
    return;
  }
  run_authorize(state, *policies);
}
BENCHMARK(BM_Authorize)->Arg(10)->Arg(100)->Arg(1'000)->Arg(10'000);

void BM_AuthorizeScoped10000Match10(benchmark::State& state) {
  auto policies = PolicySet::parse(scoped_policies());
  if (!policies) {
    state.SkipWithError(policies.error().to_string().c_str());
    return;
  }
  run_authorize(state, *policies);
}
BENCHMARK(BM_AuthorizeScoped10000Match10);

// What the system does per request: read the entity and context JSON, build
// the request, authorize.
void BM_AuthorizeFromJson(benchmark::State& state) {
  // The same ten policies as BM_Authorize with argument 10, so the gap between the two results is
  // the cost of reading the JSON and building the request.
  auto policies = PolicySet::parse(typical_policies(10));
  EntityUid principal = *EntityUid::make("Agent", "agent-1");
  EntityUid action = *EntityUid::make("Action", "invoke");
  EntityUid resource = *EntityUid::make("Tool", "tool-1");
  for (auto _ : state) {
    auto entities = entities_from_json(kEntitiesJson);
    auto context = context_from_json(kContextJson);
    // The three uids are passed as named variables and stay usable for the next iteration, while
    // the context is moved away and must be read again each time.
    auto request = Request::make(principal, action, resource, std::move(*context));
    Response response = is_authorized(*request, *policies, *entities);
    benchmark::DoNotOptimize(response);
  }
}
BENCHMARK(BM_AuthorizeFromJson);

void BM_EntitiesFromJson(benchmark::State& state) {
  // The result is a temporary that dies at the end of the statement, so the time includes freeing
  // the store.
  for (auto _ : state) benchmark::DoNotOptimize(entities_from_json(kEntitiesJson));
}
BENCHMARK(BM_EntitiesFromJson);

// The share of the JSON reader in BM_EntitiesFromJson.
void BM_EntitiesJsonTextOnly(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(json::parse(kEntitiesJson));
}
BENCHMARK(BM_EntitiesJsonTextOnly);

void BM_ContextFromJson(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(context_from_json(kContextJson));
}
BENCHMARK(BM_ContextFromJson);

// Parse time of a policy set, and the heap it keeps (counter held_MiB).
void BM_ParsePolicySet(benchmark::State& state) {
  std::string text = typical_policies(static_cast<int>(state.range(0)));
  double held = 0;
  for (auto _ : state) {
    // Read inside the loop, after the previous iteration's set has been destroyed, so that set is
    // not counted in the baseline.
    std::size_t before = mallinfo2().uordblks;
    auto policies = PolicySet::parse(text);
    // Taken while the parsed set is still alive, so the difference is what it keeps, not what
    // parsing used in passing. Each iteration overwrites the value and the counters report the
    // last one.
    held = static_cast<double>(mallinfo2().uordblks - before);
    benchmark::DoNotOptimize(policies);
  }
  state.counters["held_MiB"] = held / (1024.0 * 1024.0);
  state.counters["bytes_per_policy"] = held / static_cast<double>(state.range(0));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParsePolicySet)->Arg(10'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halvern::cedar

BENCHMARK_MAIN();
