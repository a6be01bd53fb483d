// One authorization through AuthzService::authorize next to the bare
// PolicyEvaluator::evaluate of the same request, in the same run, on two
// policy workloads.
//
// The request is a registered, trusted agent's tool call with about 1 KiB
// of caller context; the service is the in-memory one (LogPublisher, no
// optional components). Workloads:
// - N (10 and 100 policies): a mix that reads what the pipeline adds (the
//   agent's anomaly state, the intent category, the authority class, the
//   agent's attributes) and what callers send, of which the pre-filter
//   selects some; exactly one permit grants.
// - all_selected/N (10, 1,000 and 10,000 policies): every policy reads its scope and
//   the caller's context and applies to the request, so the pre-filter
//   selects each one and the response reports each one; half are permits
//   that grant, half forbids that do not hold. This is where the pipeline's
//   cost per reported policy shows.
// - sparse/N (10,000 policies): N permits, each reading a context attribute of
//   its own (`context.attr_I == I`), and a few forbids on common keys; the
//   caller's context holds ten of those attributes, so the pre-filter selects
//   ten permits of the N and the forbids. This is where the pre-filter's cost
//   against the policies it cannot select shows.
//
// - pipeline/<workload>: a request without request_id or execution_id, so
//   the pipeline draws three UUIDs (request, execution, event);
// - pipeline_with_ids/<workload>: the caller names both ids (one UUID, the
//   event's);
// - pipeline_json/<workload>: the C++ caller's round trip in JSON: read the
//   request text, authorize, write the response text;
// - pipeline_text/<workload>: what the Python method does: read the request
//   text and have the service write the response text (authorize_text) into
//   a buffer kept from call to call;
// - evaluate/<workload>: PolicyEvaluator::evaluate with the evaluation
//   context and principal attributes the pipeline built for the same request;
// - select/<workload>: PolicyEvaluator::select_applicable_policies on the
//   same request, the pre-filter alone;
// - load_distinct_attributes/N: AuthzService::add_policy of N policies that
//   each read a context attribute of their own, into a fresh service (the
//   time of all N): loading must stay near-linear in the names policies read.
// At the end the program prints pipeline / evaluate per workload (medians
// with --benchmark_repetitions=N), in real time and in CPU time: on a busy
// machine the waiting for a core weighs on the real times, not on the CPU
// times (the pipeline runs on the calling thread alone).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "authz/context/principal_attributes.h"
#include "authz/internal/principal_text.h"
#include "authz/service.h"
#include "authz/service_parts.h"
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

// A policy of the all_selected workload: the shapes in turn, each with a
// bound from its index. Every scope admits the request and every permit reads
// only keys the caller's context has, so the pre-filter selects each policy;
// against kRequestText each permit holds and each forbid does not.
std::string selected_policy(int index) {
  const std::string i = std::to_string(index);
  switch (index % 10) {
    case 0:
      return "permit(principal, action == Action::\"invoke\", resource) when { context.risk_score < " +
             std::to_string(13 + index % 80) + " };";
    case 1:
      return "permit(principal == Agent::\"agent-7\", action == Action::\"invoke\", resource) when { "
             "context.budget_remaining >= " + std::to_string(index % 9500) + " };";
    case 2:
      return "permit(principal is Agent, action, resource == Tool::\"search\") when { context.tool_name == "
             "\"search\" && context.max_results <= " + std::to_string(10 + index) + " };";
    case 3:
      return "permit(principal, action == Action::\"invoke\", resource is Tool) when { context.conversation.turn < " +
             std::to_string(15 + index) + " && context.labels.contains(\"finance\") };";
    case 4:
      return "permit(principal, action, resource) when { context.retrieval.top_k >= " + std::to_string(index % 9) +
             " && context.depth < 2 };";
    case 5:
      return "forbid(principal, action == Action::\"invoke\", resource) when { context.risk_score > " +
             std::to_string(12 + index % 80) + " };";
    case 6:
      return "forbid(principal, action, resource == Tool::\"search\") when { context.query like \"*password*\" || "
             "context.depth > " + std::to_string(1 + index % 5) + " };";
    case 7:
      return "forbid(principal is Agent, action, resource) when { context.requires_approval || context.tenant_id == "
             "\"tenant-" + i + "\" };";
    case 8:
      return "forbid(principal, action == Action::\"invoke\", resource == Tool::\"search\") when { "
             "context.max_results > " + std::to_string(10 + index) + " && context.tool_category == \"retrieval\" };";
    default:
      return "forbid(principal, action, resource) when { context.budget_remaining < " + std::to_string(index % 9500) +
             " };";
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

// The sparse workload's forbids: general guards that do not hold for the request.
constexpr const char* kSparseForbids[] = {
    R"(forbid(principal, action == Action::"invoke", resource) when { context.risk_score > 90 };)",
    R"(forbid(principal is Agent, action, resource) when { context.requires_approval };)",
    R"(forbid(principal, action, resource) when { principal has tenant_id && context has tenant_id && principal.tenant_id != context.tenant_id };)",
};
// Every this many permits of the sparse workload, one reads an attribute the context holds.
constexpr int kSparseStride = 1'000;

enum class Workload { Mixed, AllSelected, Sparse };

// The sparse workload's permit `index`.
std::string sparse_permit(int index) {
  const std::string i = std::to_string(index);
  return "permit(principal, action, resource) when { context.attr_" + i + " == " + i + " };";
}

// kRequestText, with the sparse workload's attributes in its context: attr_I
// for every kSparseStride-th permit I.
std::string request_text(Workload workload, int count) {
  std::string text = kRequestText;
  if (workload != Workload::Sparse) return text;
  std::string attributes;
  for (int i = 0; i < count; i += kSparseStride) {
    attributes += ", \"attr_" + std::to_string(i) + "\": " + std::to_string(i);
  }
  text.insert(text.rfind("}}"), attributes);
  return text;
}

struct Setup {
  std::shared_ptr<AuthzService> service;
  std::string request_text;
  AuthorizationRequest request;
  json::Value context;                // as the pipeline evaluates it
  json::Value principal_attributes;  // as the pipeline builds them
};

[[noreturn]] void fail(const std::string& what) {
  std::cerr << what << "\n";
  std::abort();
}

// The code of policy `index` of `count` in the workload.
std::string workload_policy(Workload workload, int count, int index, Lcg& random) {
  if (workload == Workload::AllSelected) return selected_policy(index);
  if (workload == Workload::Sparse) {
    return index < count ? sparse_permit(index) : kSparseForbids[index - count];
  }
  return index == count / 2 ? kGrantingPermit : agent_policy(random);
}

// How many policies the response reports (what the pre-filter selects), or 0
// where the workload leaves it to chance.
std::size_t reported_policies(Workload workload, int count) {
  switch (workload) {
    case Workload::Mixed:
      return 0;
    case Workload::AllSelected:
      return static_cast<std::size_t>(count);
    case Workload::Sparse:
      return static_cast<std::size_t>((count + kSparseStride - 1) / kSparseStride) + std::size(kSparseForbids);
  }
  return 0;
}

const Setup& setup(int count, Workload workload) {
  static std::map<std::pair<int, Workload>, Setup> cache;
  if (const auto it = cache.find({count, workload}); it != cache.end()) return it->second;
  Setup entry;
  entry.service = AuthzService::new_in_memory().value();
  Agent agent{.id = "agent-7", .lookup_name = "agent-7", .name = "analyst", .provider = "acme-ai",
              .capabilities = {"search", "summarize"}, .trust_level = 3, .tenant_id = "default",
              .max_tokens = 8192, .allowed_tools = {"search", "fetch"}, .trust_state = AgentTrustState::Trusted};
  if (!entry.service->storage.agent_store->create(agent)) fail("agent refused");
  Lcg random(static_cast<std::uint64_t>(count) * 7717);
  const int policies = workload == Workload::Sparse ? count + static_cast<int>(std::size(kSparseForbids)) : count;
  for (int i = 0; i < policies; ++i) {
    const std::string id = "policy-" + std::to_string(i);
    const std::string code = workload_policy(workload, count, i, random);
    if (!entry.service->add_policy(Policy{.id = id, .name = "Workload policy " + id, .code = code})) {
      fail("workload policy refused: " + code);
    }
  }
  entry.request_text = request_text(workload, count);
  entry.request = parse_authorization_request(entry.request_text).value();
  const auto response = entry.service->authorize(entry.request);
  if (!response || response->decision != "Allow") fail("the workload request is not allowed");
  if (const std::size_t expected = reported_policies(workload, count); expected != 0) {
    const json::Value* results = response->details.find("policy_results");
    if (results == nullptr || !results->is_array() || results->as_array().size() != expected) {
      fail("the response does not report the policies the workload selects");
    }
  }
  entry.context = *response->details.find("context");
  const PrincipalAgent resolved{PrincipalAgentKind::Trusted, agent};
  entry.principal_attributes =
      principal_attributes(authz::internal::user_lookup(*entry.service), entry.request,
                           read_principal(entry.request.principal), resolved, std::nullopt, entry.context);
  return cache.emplace(std::pair{count, workload}, std::move(entry)).first->second;
}

void BM_Pipeline(benchmark::State& state, int count, Workload workload) {
  const Setup& s = setup(count, workload);
  for (auto _ : state) {
    auto response = s.service->authorize(s.request);
    benchmark::DoNotOptimize(response);
  }
}

void BM_PipelineWithIds(benchmark::State& state, int count, Workload workload) {
  const Setup& s = setup(count, workload);
  AuthorizationRequest request = s.request;
  request.request_id = "req-7";
  request.execution_id = "exec-7";
  for (auto _ : state) {
    auto response = s.service->authorize(request);
    benchmark::DoNotOptimize(response);
  }
}

void BM_PipelineJson(benchmark::State& state, int count, Workload workload) {
  const Setup& s = setup(count, workload);
  for (auto _ : state) {
    auto request = parse_authorization_request(s.request_text);
    auto response = s.service->authorize(std::move(*request));
    auto text = write_authorization_response(*response);
    benchmark::DoNotOptimize(text);
  }
}

void BM_PipelineText(benchmark::State& state, int count, Workload workload) {
  const Setup& s = setup(count, workload);
  std::string text;  // kept across calls, as the Python module keeps it
  for (auto _ : state) {
    auto request = parse_authorization_request(s.request_text);
    auto answer = s.service->authorize_text(std::move(*request), text,
                                            AuthorizeOptions{.omit_goal_action_count = false});
    benchmark::DoNotOptimize(answer);
    benchmark::DoNotOptimize(text.data());
  }
}

void BM_Evaluate(benchmark::State& state, int count, Workload workload) {
  const Setup& s = setup(count, workload);
  const AuthorizationRequest& r = s.request;
  for (auto _ : state) {
    auto evaluation =
        s.service->policy_evaluator->evaluate(r.principal, r.action, r.resource, s.context, s.principal_attributes);
    benchmark::DoNotOptimize(evaluation);
  }
}

void BM_Select(benchmark::State& state, int count, Workload workload) {
  const Setup& s = setup(count, workload);
  const AuthorizationRequest& r = s.request;
  for (auto _ : state) {
    auto selected = s.service->policy_evaluator->select_applicable_policies(r.principal, r.action, r.resource,
                                                                             s.context);
    benchmark::DoNotOptimize(selected);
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

using WorkloadBenchmark = void (*)(benchmark::State&, int, Workload);

constexpr std::pair<const char*, WorkloadBenchmark> kPaths[] = {
    {"pipeline", BM_Pipeline},
    {"pipeline_with_ids", BM_PipelineWithIds},
    {"pipeline_json", BM_PipelineJson},
    {"pipeline_text", BM_PipelineText},
    {"evaluate", BM_Evaluate},
    {"select", BM_Select},
};

struct WorkloadCase {
  const char* name;  // what follows "<path>/" in the benchmark's name
  int count;
  Workload workload;
};

constexpr WorkloadCase kWorkloadCases[] = {
    {"10", 10, Workload::Mixed},
    {"100", 100, Workload::Mixed},
    {"all_selected/10", 10, Workload::AllSelected},
    {"all_selected/1000", 1'000, Workload::AllSelected},
    {"all_selected/10000", 10'000, Workload::AllSelected},
    {"sparse/10000", 10'000, Workload::Sparse},
};

// Registers "<path>/<workload case>" for every path and case, the cases of a
// path together, then the loading benchmark.
void register_benchmarks() {
  for (const auto& [path, function] : kPaths) {
    for (const WorkloadCase& entry : kWorkloadCases) {
      benchmark::RegisterBenchmark((std::string(path) + "/" + entry.name).c_str(), function, entry.count,
                                   entry.workload);
    }
  }
  benchmark::RegisterBenchmark("load_distinct_attributes", BM_LoadDistinctAttributes)
      ->Arg(1'000)
      ->Arg(2'000)
      ->Arg(4'000)
      ->Arg(8'000)
      ->Arg(16'000)
      ->Unit(benchmark::kMillisecond);
}


// After the usual report: the pipeline's time over the bare evaluation's.
class PipelineRatioReporter : public benchmark::ConsoleReporter {
  struct Times {
    double real = 0;
    double cpu = 0;
  };

 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (!run.error_occurred && (single || median)) {
        const std::string& args = run.run_name.args;
        seconds_[run.run_name.function_name + (args.empty() ? "" : "/" + args)] =
            Times{run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const WorkloadCase& entry : kWorkloadCases) {
      const Times bare = seconds_[std::string("evaluate/") + entry.name];
      if (bare.real <= 0 || bare.cpu <= 0) continue;
      for (const std::string name : {"pipeline", "pipeline_with_ids", "pipeline_json", "pipeline_text"}) {
        const Times whole = seconds_[name + "/" + entry.name];
        if (whole.real > 0) {
          std::cout << name << " / evaluate at " << entry.name << ": " << whole.real / bare.real << " (CPU time "
                    << whole.cpu / bare.cpu << ")\n";
        }
      }
    }
  }

 private:
  std::map<std::string, Times> seconds_;
};

}  // namespace
}  // namespace halvern

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  halvern::register_benchmarks();
  halvern::PipelineRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
