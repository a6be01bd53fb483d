// One authorization through AuthzService::authorize next to the bare
// PolicyEvaluator::evaluate of the same request, in the same run, with 10
// and 100 loaded policies.
//
// The request is a registered, trusted agent's tool call with about 1 KiB
// of caller context; the service is the in-memory one (LogPublisher, no
// optional components). The policies read what the pipeline adds (the
// agent's anomaly state, the intent category, the authority class, the
// agent's attributes) and what callers send; exactly one permit grants.
//
// - pipeline/N: a request without request_id or execution_id, so the
//   pipeline draws three UUIDs (request, execution, event);
// - pipeline_with_ids/N: the caller names both ids (one UUID, the event's);
// - pipeline_json/N: what the Python method does: read the request text,
//   authorize, write the response text;
// - evaluate/N: PolicyEvaluator::evaluate with the evaluation context and
//   principal attributes the pipeline built for the same request;
// - load_distinct_attributes/N: AuthzService::add_policy of N policies that
//   each read a context attribute of their own, into a fresh service (the
//   time of all N): loading must stay near-linear in the names policies read.
// At the end the program prints pipeline / evaluate per size (medians with
// --benchmark_repetitions=N).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "authz/context/principal_attributes.h"
#include "authz/internal/service_parts.h"
#include "authz/service.h"
#include "lcg.h"
#include "models/authorization_json.h"

namespace halvern {
namespace {

using bench::Lcg;

constexpr const char* kTools[] = {"search", "fetch", "shell", "payments", "email", "files"};

std::string agent_policy(Lcg& random) {
  const std::string tool = kTools[random.next(6)];
  const std::string bound = std::to_string(20 + random.next(70));
  switch (random.next(8)) {
    case 0:  // one agent, one tool
      return "permit(principal == Agent::\"agent-" + std::to_string(random.next(100)) +
             "\", action == Action::\"invoke\", resource == Tool::\"" + tool + "\") when { context.risk_score < " +
             bound + " };";
    case 1:  // trusted agents without anomalies
      return "permit(principal is Agent, action == Action::\"read\", resource is Document) when { "
             "principal.trust_level >= 2 && context.agent.anomaly_score < " + bound + " };";
    case 2:  // quarantined agents stop
      return "@enforcement_effect(\"quarantine\")\nforbid(principal is Agent, action, resource) when { "
             "context.agent.quarantined };";
    case 3:  // risky tool calls go to a human
      return "@enforcement_effect(\"escalate\")\nforbid(principal, action == Action::\"invoke\", resource == Tool::\"" +
             tool + "\") when { context.risk_score > " + std::to_string(90 + random.next(10)) + " };";
    case 4:  // research intents may read
      return "permit(principal is Agent, action == Action::\"read\", resource) when { context.intent_category == "
             "\"research\" && context.authority_class == \"Constrained\" };";
    case 5:  // reads carry obligations
      return "@obligate_redact(\"ssn, email\")\npermit(principal is Agent, action == Action::\"read\", resource) "
             "when { context has goal_max_actions };";
    case 6:  // tenant isolation
      return "forbid(principal, action, resource) when { principal has tenant_id && context has tenant_id && "
             "principal.tenant_id != context.tenant_id };";
    default:  // tools an agent record allows
      return "permit(principal is Agent, action == Action::\"invoke\", resource == Tool::\"" + tool +
             "\") when { principal.allowed_tools.contains(\"" + tool + "\") && context." +
             (random.next(2) ? "query" : "url") + " != \"\" };";
  }
}

constexpr const char* kGrantingPermit =
    R"(permit(principal == Agent::"agent-7", action == Action::"invoke", resource == Tool::"search")
         when { context.risk_score < 50 && principal.trust_level >= 2 && context.agent.anomaly_score < 40 };)";

// About 1 KiB of what a caller sends with a tool call.
constexpr const char* kRequestText = R"({"principal":"Agent::\"agent-7\"","action":"Action::\"invoke\"",
  "resource":"Tool::\"search\"","context":{
  "tool_name": "search", "tool_description": "Web search", "tool_category": "retrieval", "risk_level": 2,
  "requires_approval": false, "tenant_id": "default", "query": "quarterly revenue of acme corp",
  "max_results": 10, "risk_score": 12, "goal_id": "goal-42", "run_label": "nightly-report",
  "root_execution_id": "exec_1a2b3c4d-5e6f-4a7b-8c9d-0e1f2a3b4c5d",
  "delegation_chain_id": "chain-7f3e9a2b-4c5d-4e6f-8a9b-0c1d2e3f4a5b",
  "labels": ["internal", "read-only", "finance"], "client_ip": "10.0.4.17", "user_agent": "agent-runtime/1.4",
  "request_time": "2026-12-12T10:15:30Z", "budget_remaining": 9500, "depth": 1,
  "conversation": {"id": "conv-5b7d4c1e", "turn": 14, "language": "en", "channel": "api"},
  "retrieval": {"index": "finance-reports", "filters": {"year": 2026, "quarter": "Q3"}, "top_k": 8},
  "notes": "summarize the revenue trend of the last four quarters for the board pack"}})";

struct Setup {
  std::shared_ptr<AuthzService> service;
  AuthorizationRequest request;
  json::Value context;                // as the pipeline evaluates it
  json::Value principal_attributes;  // as the pipeline builds them
};

[[noreturn]] void fail(const std::string& what) {
  std::cerr << what << "\n";
  std::abort();
}

const Setup& setup(int count) {
  static std::map<int, Setup> cache;
  if (const auto it = cache.find(count); it != cache.end()) return it->second;
  Setup entry;
  entry.service = AuthzService::new_in_memory().value();
  Agent agent{.id = "agent-7", .lookup_name = "agent-7", .name = "analyst", .provider = "acme-ai",
              .capabilities = {"search", "summarize"}, .trust_level = 3, .tenant_id = "default",
              .max_tokens = 8192, .allowed_tools = {"search", "fetch"}, .trust_state = AgentTrustState::Trusted};
  if (!entry.service->storage.agent_store->create(agent)) fail("agent refused");
  Lcg random(static_cast<std::uint64_t>(count) * 7717);
  for (int i = 0; i < count; ++i) {
    const std::string id = "policy-" + std::to_string(i);
    const std::string code = i == count / 2 ? kGrantingPermit : agent_policy(random);
    if (!entry.service->add_policy(Policy{.id = id, .name = "Workload policy " + id, .code = code})) {
      fail("workload policy refused: " + code);
    }
  }
  entry.request = parse_authorization_request(kRequestText).value();
  const auto response = entry.service->authorize(entry.request);
  if (!response || response->decision != "Allow") fail("the workload request is not allowed");
  entry.context = *response->details.find("context");
  const PrincipalAgent resolved{PrincipalAgentKind::Trusted, agent};
  entry.principal_attributes =
      principal_attributes(authz_internal::user_lookup(*entry.service), entry.request, resolved, std::nullopt,
                           entry.context);
  return cache.emplace(count, std::move(entry)).first->second;
}

void BM_Pipeline(benchmark::State& state) {
  const Setup& s = setup(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto response = s.service->authorize(s.request);
    benchmark::DoNotOptimize(response);
  }
}

void BM_PipelineWithIds(benchmark::State& state) {
  const Setup& s = setup(static_cast<int>(state.range(0)));
  AuthorizationRequest request = s.request;
  request.request_id = "req-7";
  request.execution_id = "exec-7";
  for (auto _ : state) {
    auto response = s.service->authorize(request);
    benchmark::DoNotOptimize(response);
  }
}

void BM_PipelineJson(benchmark::State& state) {
  const Setup& s = setup(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto request = parse_authorization_request(kRequestText);
    auto response = s.service->authorize(std::move(*request));
    auto text = write_authorization_response(*response);
    benchmark::DoNotOptimize(text);
  }
}

void BM_Evaluate(benchmark::State& state) {
  const Setup& s = setup(static_cast<int>(state.range(0)));
  const AuthorizationRequest& r = s.request;
  for (auto _ : state) {
    auto evaluation =
        s.service->policy_evaluator->evaluate(r.principal, r.action, r.resource, s.context, s.principal_attributes);
    benchmark::DoNotOptimize(evaluation);
  }
}

// `permit ... when { context.attr_I == I };` for I below count.
std::vector<Policy> distinct_attribute_policies(std::int64_t count) {
  std::vector<Policy> policies;
  policies.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) {
    const std::string index = std::to_string(i);
    policies.push_back(Policy{.id = "policy-" + index, .name = "Attribute policy " + index,
                              .code = "permit(principal, action, resource) when { context.attr_" + index +
                                      " == " + index + " };"});
  }
  return policies;
}

void BM_LoadDistinctAttributes(benchmark::State& state) {
  const std::vector<Policy> policies = distinct_attribute_policies(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::shared_ptr<AuthzService> service = AuthzService::new_in_memory().value();
    state.ResumeTiming();
    for (const Policy& policy : policies) {
      if (!service->add_policy(policy)) fail("attribute policy refused: " + policy.code);
    }
    state.PauseTiming();
    service.reset();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_Pipeline)->Name("pipeline")->Arg(10)->Arg(100);
BENCHMARK(BM_PipelineWithIds)->Name("pipeline_with_ids")->Arg(10)->Arg(100);
BENCHMARK(BM_PipelineJson)->Name("pipeline_json")->Arg(10)->Arg(100);
BENCHMARK(BM_Evaluate)->Name("evaluate")->Arg(10)->Arg(100);
BENCHMARK(BM_LoadDistinctAttributes)
    ->Name("load_distinct_attributes")
    ->Arg(1'000)
    ->Arg(2'000)
    ->Arg(4'000)
    ->Arg(8'000)
    ->Arg(16'000)
    ->Unit(benchmark::kMillisecond);

// After the usual report: the pipeline's time over the bare evaluation's.
class PipelineRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (!run.error_occurred && (single || median)) {
        seconds_[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const std::string size : {"10", "100"}) {
      const double bare = seconds_["evaluate/" + size];
      if (bare <= 0) continue;
      for (const std::string name : {"pipeline", "pipeline_with_ids", "pipeline_json"}) {
        const double whole = seconds_[name + "/" + size];
        if (whole > 0) std::cout << name << " / evaluate at " << size << " policies: " << whole / bare << "\n";
      }
    }
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace
}  // namespace halvern

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  halvern::PipelineRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
