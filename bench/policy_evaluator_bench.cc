// PolicyEvaluator::evaluate against the bare Cedar authorization of the same
// request, in the same run, with 10, 100 and 1,000 loaded policies.
//
// The request is an agent's tool call with about 1 KiB of evaluation context
// and the agent's attribute object, as the service hands them over. The
// policies are a deterministic mix of what an agent platform loads: permits
// scoped to agents and tools, type-wide permits, permits and forbids reading
// common context keys (risk, anomaly), tool-specific permits reading keys
// that only their tools' requests carry, and forbids. Exactly one permit
// grants the request.
//
// - evaluate/N: the whole evaluator path (pre-filter, entity building, Cedar,
//   fail-closed rule, policy results).
// - bare_cedar/N: what any Cedar user does for the same decision: read the
//   entity JSON (principal and resource, checked against the vocabulary
//   schema) and the context JSON, build the request, authorize.
// - authorize_only/N: the authorizer alone on a prepared request.
// - permit_only_policy_set/N: the permit-only re-decision of the effects.
// At the end the program prints evaluate / bare_cedar per size (medians
// with --benchmark_repetitions=N).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "lcg.h"
#include "cedar/authorizer.h"
#include "cedar/entities.h"
#include "cedar/policy_set.h"
#include "cedar/request.h"
#include "cedar/schema_data.h"
#include "platform/json_reader.h"
#include "policy/policy_evaluator.h"
#include "policy/vocabulary_schema.h"

namespace halvern {
namespace {

using bench::Lcg;

constexpr const char* kTools[] = {"search", "fetch", "shell", "payments", "email", "files", "calendar", "crm"};
// Context keys that only requests for the tool of the same index carry.
constexpr const char* kToolKeys[] = {"query", "url", "command", "amount", "recipient", "file_path", "event_id", "account_id"};
constexpr const char* kActions[] = {"invoke", "read", "list", "execute"};

std::string one_policy(Lcg& random, int index) {
  const std::string agent = "Agent::\"agent-" + std::to_string(random.next(200)) + "\"";
  const std::size_t tool = random.next(8);
  const std::string action = std::string("Action::\"") + kActions[random.next(4)] + "\"";
  switch (random.next(10)) {
    case 0:
    case 1:  // an agent may call a tool
      return "permit(principal == " + agent + ", action == Action::\"invoke\", resource == Tool::\"" + kTools[tool] +
             "\") when { context.risk_score < " + std::to_string(30 + random.next(50)) + " };";
    case 2:  // type-wide, on the agent's own attributes
      return "permit(principal is Agent, action == " + action +
             ", resource is Document) when { principal.trust_level >= " + std::to_string(random.next(4)) + " };";
    case 3:
    case 4:  // tool-specific limits on keys only that tool's requests carry
      return "permit(principal is Agent, action == Action::\"invoke\", resource == Tool::\"" +
             std::string(kTools[tool]) + "\") when { context." + kToolKeys[tool] + " != \"\" && context.risk_score < " +
             std::to_string(20 + random.next(60)) + " };";
    case 5:  // anomaly guard
      return "@enforcement_effect(\"quarantine\")\nforbid(principal is Agent, action, resource) when { "
             "context.anomaly_score > " +
             std::to_string(80 + random.next(20)) + " };";
    case 6:  // escalate risky calls
      return "@enforcement_effect(\"escalate\")\nforbid(principal, action == Action::\"invoke\", resource == Tool::\"" +
             std::string(kTools[tool]) + "\") when { context.risk_score > " + std::to_string(60 + random.next(40)) +
             " && principal.authority_class != \"Full\" };";
    case 7:  // obligations on reads
      return "@obligate_redact(\"ssn, email\")\n@obligate_max_items(\"" + std::to_string(10 + random.next(90)) +
             "\")\npermit(principal is Agent, action == Action::\"read\", resource) when { context.tenant_id == \"t-" +
             std::to_string(index % 5) + "\" };";
    case 8:  // tenant isolation
      return "forbid(principal, action, resource) when { principal has tenant_id && context has tenant_id && "
             "principal.tenant_id != context.tenant_id };";
    default:  // a scoped agent, any action
      return "permit(principal == " + agent + ", action, resource) when { context.intent_category == \"research\" };";
  }
}

std::vector<Policy> workload(int count) {
  Lcg random(static_cast<std::uint64_t>(count) * 7919);
  std::vector<Policy> policies;
  for (int i = 0; i < count; ++i) {
    Policy policy;
    policy.id = "policy-" + std::to_string(i);
    policy.name = "Workload policy " + std::to_string(i);
    policy.code = i == count / 2
                      ? R"(permit(principal == Agent::"agent-7", action == Action::"invoke", resource == Tool::"search")
                             when { context.risk_score < 50 && principal.trust_level >= 2 };)"
                      : one_policy(random, i);
    policies.push_back(std::move(policy));
  }
  return policies;
}

constexpr std::string_view kPrincipal = R"(Agent::"agent-7")";
constexpr std::string_view kAction = R"(Action::"invoke")";
constexpr std::string_view kResource = R"(Tool::"search")";

// About 1 KiB, as the service assembles it for a tool call.
constexpr const char* kContext = R"({
  "tool_name": "search", "tool_description": "Web search", "tool_category": "retrieval", "risk_level": 2,
  "requires_approval": false, "tenant_id": "t-1", "query": "quarterly revenue of acme corp",
  "max_results": 10, "risk_score": 12, "anomaly_score": 3, "session_id": "sess-2c1f7a9e-5b7d-4c1e-9a8f-0d3b6e2f4a11",
  "execution_id": "exec_6f0e3c2a-8d4b-4f7e-b1a9-2e5c7d9f0b34", "root_execution_id": "exec_1a2b3c4d-5e6f-4a7b-8c9d-0e1f2a3b4c5d",
  "goal_id": "goal-42", "intent_category": "data_analysis", "intent_objective": "summarize revenue trends",
  "agent_trust_state": "trusted", "authority_class": "Constrained", "context_enriched_by": "halvern_engine",
  "anomaly_state": {"anomaly_score": 0, "quarantined": false, "last_anomaly_at": "1970-01-01T00:00:00+00:00",
                    "anomaly_override": false},
  "session_chain": ["sess-2c1f7a9e-5b7d-4c1e-9a8f-0d3b6e2f4a11", "sess-9d8c7b6a-5f4e-4d3c-2b1a-0f9e8d7c6b5a"],
  "labels": ["internal", "read-only", "finance"], "client_ip": "10.0.4.17", "user_agent": "agent-runtime/1.4",
  "request_time": "2026-12-12T10:15:30Z", "budget_remaining": 9500, "depth": 1
})";

constexpr const char* kPrincipalAttributes = R"({
  "agent_name": "analyst", "provider": "acme-ai", "model": "planner-v2", "trust_level": 3, "trust_state": "trusted",
  "owner": "alice", "tenant_id": "t-1", "authority_class": "Constrained", "max_tokens": 8192,
  "capabilities": ["search", "summarize"], "allowed_tools": ["search", "fetch", "files"]})";

// The same entities in Cedar's entity JSON, as a bare Cedar caller writes them.
constexpr const char* kEntities = R"([
  {"uid": {"type": "Agent", "id": "agent-7"}, "parents": [],
   "attrs": {"name": "analyst", "provider": "acme-ai", "model": "planner-v2", "trust_level": 3,
             "trust_state": "trusted", "owner": "alice", "tenant_id": "t-1", "authority_class": "Constrained",
             "max_tokens": 8192, "capabilities": ["search", "summarize"], "allowed_tools": ["search", "fetch", "files"]}},
  {"uid": {"type": "Tool", "id": "search"}, "parents": [],
   "attrs": {"name": "search", "description": "Web search", "category": "retrieval", "risk_level": 2,
             "requires_approval": false, "tenant_id": "t-1"}}
])";

json::Value parsed(const char* text) { return std::move(*json::parse(text)); }

struct Loaded {
  std::shared_ptr<PolicyEvaluator> evaluator;
  cedar::PolicySet policy_set;
};

const Loaded& loaded(int count) {
  static std::map<int, Loaded> cache;
  auto it = cache.find(count);
  if (it != cache.end()) return it->second;
  Loaded entry{std::move(*PolicyEvaluator::create()), {}};
  for (Policy& policy : workload(count)) {
    auto cedar_policy = cedar::parse_policy(policy.id, policy.code);
    if (!cedar_policy || !entry.policy_set.add(*cedar_policy) || !entry.evaluator->add_policy(std::move(policy))) {
      std::cerr << "workload policy refused\n";
      std::abort();
    }
  }
  return cache.emplace(count, std::move(entry)).first->second;
}

void BM_Evaluate(benchmark::State& state) {
  const Loaded& load = loaded(static_cast<int>(state.range(0)));
  const json::Value context = parsed(kContext);
  const json::Value attributes = parsed(kPrincipalAttributes);
  std::size_t results = 0;
  Decision decision = Decision::Deny;
  for (auto _ : state) {
    auto evaluation = load.evaluator->evaluate(kPrincipal, kAction, kResource, context, attributes);
    results = evaluation->policy_results.size();
    decision = evaluation->decision;
    benchmark::DoNotOptimize(evaluation);
  }
  state.counters["results"] = static_cast<double>(results);
  state.SetLabel(std::string(decision_name(decision)));
}

void BM_PermitOnlyPolicySet(benchmark::State& state) {
  const Loaded& load = loaded(static_cast<int>(state.range(0)));
  const json::Value context = parsed(kContext);
  const json::Value attributes = parsed(kPrincipalAttributes);
  for (auto _ : state) {
    auto permits = load.evaluator->permit_only_policy_set(kPrincipal, kAction, kResource, context, attributes);
    benchmark::DoNotOptimize(permits);
  }
}

void BM_BareCedar(benchmark::State& state) {
  const Loaded& load = loaded(static_cast<int>(state.range(0)));
  const cedar::Schema& schema = load.evaluator->schema();
  const json::Value entities_json = parsed(kEntities);
  const json::Value context_json = parsed(kContext);
  const cedar::EntityUid principal = *cedar::EntityUid::make("Agent", "agent-7");
  const cedar::EntityUid action = *cedar::EntityUid::make("Action", "invoke");
  const cedar::EntityUid resource = *cedar::EntityUid::make("Tool", "search");
  cedar::Decision decision = cedar::Decision::Deny;
  for (auto _ : state) {
    auto entities = cedar::entities_from_json(entities_json, schema);
    auto context = cedar::context_from_json(context_json);
    auto request = cedar::Request::make(principal, action, resource, std::move(*context));
    cedar::Response response = cedar::is_authorized(*request, load.policy_set, *entities);
    decision = response.decision;
    benchmark::DoNotOptimize(response);
  }
  state.SetLabel(decision == cedar::Decision::Allow ? "Allow" : "Deny");
}

void BM_AuthorizeOnly(benchmark::State& state) {
  const Loaded& load = loaded(static_cast<int>(state.range(0)));
  auto entities = cedar::entities_from_json(parsed(kEntities), load.evaluator->schema());
  auto context = cedar::context_from_json(parsed(kContext));
  auto request = cedar::Request::make(*cedar::EntityUid::make("Agent", "agent-7"),
                                      *cedar::EntityUid::make("Action", "invoke"),
                                      *cedar::EntityUid::make("Tool", "search"), std::move(*context));
  for (auto _ : state) benchmark::DoNotOptimize(cedar::is_authorized(*request, load.policy_set, *entities));
}

BENCHMARK(BM_Evaluate)->Name("evaluate")->Arg(10)->Arg(100)->Arg(1'000);
BENCHMARK(BM_BareCedar)->Name("bare_cedar")->Arg(10)->Arg(100)->Arg(1'000);
BENCHMARK(BM_AuthorizeOnly)->Name("authorize_only")->Arg(10)->Arg(100)->Arg(1'000);
BENCHMARK(BM_PermitOnlyPolicySet)->Name("permit_only_policy_set")->Arg(10)->Arg(100)->Arg(1'000);

// Prints evaluate / bare_cedar per policy count after the usual report.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // One figure per benchmark: the median of repetitions when there are
    // several (--benchmark_repetitions), else the single run.
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (median || (run.run_type == Run::RT_Iteration && run.repetitions <= 1)) {
        times_[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const char* size : {"10", "100", "1000"}) {
      const auto evaluate = times_.find(std::string("evaluate/") + size);
      const auto bare = times_.find(std::string("bare_cedar/") + size);
      if (evaluate == times_.end() || bare == times_.end()) continue;
      std::cout << "evaluate / bare_cedar at " << size << " policies: " << evaluate->second / bare->second << "\n";
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace
}  // namespace halvern

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  halvern::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
