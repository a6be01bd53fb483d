// Time of our Cedar engine on the shared workloads
// (tools/cedar-workloads/README.md), measured like the official engine's
// `cedar-oracle bench` so that scripts/cedar-bench.sh can set the two side
// by side.
//
// The workload folder comes from the environment variable
// HALVERN_CEDAR_WORKLOADS (and HALVERN_CEDAR_ONLY, when set, names the one
// workload to load); each subfolder holding policies.cedar becomes one
// benchmark "authorize/<name>", labelled with the decision ("allow"/"deny",
// or "<n> left" for a removal). The policy set is parsed once. By default
// each iteration then does what the system does per request: parse the
// entity JSON and the request JSON, build the request, authorize. A
// workload.json can ask for the decision alone ("decision": entities and
// request built once) or for removing listed policies one by one ("remove":
// each round parses the set again outside the timing and removes from the set
// as parsed, kRemovalRounds rounds).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <expected>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cedar/authorizer.h"
#include "cedar/entities.h"
#include "cedar/policy_set.h"
#include "cedar/request.h"
#include "platform/env.h"
#include "platform/json_reader.h"
#include "platform/json_view.h"

namespace halvern::cedar {
namespace {

namespace fs = std::filesystem;

// What one timed iteration does.
enum class Measure { FromJson, Decision, Remove };

struct Workload {
  std::string name;
  std::string policy_text;
  PolicySet policies;
  std::string entities_json;
  std::string request_json;
  Measure measure = Measure::FromJson;
  std::vector<std::string> removals;  // Measure::Remove: ids, in order
};

std::expected<std::string, std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Reads workload.json, when there is one, into the workload's measure.
std::expected<void, std::string> read_measure(const fs::path& folder, Workload& workload) {
  if (!fs::is_regular_file(folder / "workload.json")) return {};
  auto text = read_file(folder / "workload.json");
  if (!text) return std::unexpected(text.error());
  auto settings = json::parse(*text);
  const json::Value* measure = settings ? settings->find("measure") : nullptr;
  if (measure == nullptr || !measure->is_string()) return std::unexpected(folder.string() + ": workload.json: no measure");
  if (measure->as_string() == "decision") {
    workload.measure = Measure::Decision;
    return {};
  }
  const json::Value* removals = settings->find("remove");
  if (measure->as_string() != "remove" || removals == nullptr || !removals->is_array()) {
    return std::unexpected(folder.string() + ": workload.json: unknown measure");
  }
  workload.measure = Measure::Remove;
  for (const json::Value& id : removals->as_array()) {
    if (id.is_string()) workload.removals.emplace_back(id.as_string());
  }
  return {};
}

std::expected<Workload, std::string> load_workload(const fs::path& folder) {
  auto policy_text = read_file(folder / "policies.cedar");
  auto entities = read_file(folder / "entities.json");
  auto request = read_file(folder / "request.json");
  if (!policy_text) return std::unexpected(policy_text.error());
  if (!entities) return std::unexpected(entities.error());
  if (!request) return std::unexpected(request.error());
  auto policies = PolicySet::parse(*policy_text);
  if (!policies) return std::unexpected(folder.string() + ": " + policies.error().to_string());
  Workload workload{folder.filename().string(), std::move(*policy_text), std::move(*policies), std::move(*entities),
                    std::move(*request), Measure::FromJson, {}};
  if (auto measure = read_measure(folder, workload); !measure) return std::unexpected(measure.error());
  return workload;
}

// Json is json::Value or json::View.
template <typename Json>
std::expected<EntityUid, std::string> uid_field(const Json& request, std::string_view key) {
  const auto field = request.find(key);
  const auto type = field ? field->find("type") : decltype(field){};
  const auto id = field ? field->find("id") : decltype(field){};
  if (!type || !id || !type->is_string() || !id->is_string()) {
    return std::unexpected(std::string("request.json: bad ") + std::string(key));
  }
  auto uid = EntityUid::make(type->as_string(), id->as_string());
  if (!uid) return std::unexpected(uid.error().to_string());
  return *uid;
}

template <typename Json>
std::expected<Request, std::string> request_from_json(const Json& json) {
  auto principal = uid_field(json, "principal");
  auto action = uid_field(json, "action");
  auto resource = uid_field(json, "resource");
  if (!principal) return std::unexpected(principal.error());
  if (!action) return std::unexpected(action.error());
  if (!resource) return std::unexpected(resource.error());
  const auto context_json = json.find("context");
  auto context = context_json ? context_from_json(*context_json) : context_from_json("{}");
  if (!context) return std::unexpected(context.error().to_string());
  auto request = Request::make(std::move(*principal), std::move(*action), std::move(*resource), std::move(*context));
  if (!request) return std::unexpected(request.error().to_string());
  return std::move(*request);
}

// The request from its JSON text: read in place where simdjson checked it
// (json_view.h), as the engine reads entity JSON, else from the JSON tree.
std::expected<Request, std::string> request_from_text(std::string_view text) {
  std::optional<std::expected<Request, std::string>> viewed;
  if (json::read_view(text, json::kDefaultMaxDepth, [&](json::View root) { viewed = request_from_json(root); })) {
    return std::move(*viewed);
  }
  auto tree = json::parse(text);
  if (!tree) return std::unexpected("request.json is not JSON");
  return request_from_json(*tree);
}

struct Built {
  Entities entities;
  Request request;
};

// The entity store and request of a workload, from its JSON texts.
std::expected<Built, std::string> build(const Workload& workload) {
  auto entities = entities_from_json(workload.entities_json);
  if (!entities) return std::unexpected(entities.error().to_string());
  auto request = request_from_text(workload.request_json);
  if (!request) return std::unexpected(request.error());
  return Built{std::move(*entities), std::move(*request)};
}

// One authorization from the JSON texts, as timed.
std::expected<Response, std::string> authorize_once(const Workload& workload) {
  auto built = build(workload);
  if (!built) return std::unexpected(built.error());
  return is_authorized(built->request, workload.policies, built->entities);
}

std::string decision_label(const Response& response) {
  return response.decision == Decision::Allow ? "allow" : "deny";
}

void authorize_from_json(benchmark::State& state, const Workload& workload) {
  auto first = authorize_once(workload);
  if (!first) {
    state.SkipWithError(first.error().c_str());
    return;
  }
  state.SetLabel(decision_label(*first));
  for (auto _ : state) {
    auto response = authorize_once(workload);
    benchmark::DoNotOptimize(response);
  }
}

void decide(benchmark::State& state, const Workload& workload) {
  auto built = build(workload);
  if (!built) {
    state.SkipWithError(built.error().c_str());
    return;
  }
  state.SetLabel(decision_label(is_authorized(built->request, workload.policies, built->entities)));
  for (auto _ : state) {
    Response response = is_authorized(built->request, workload.policies, built->entities);
    benchmark::DoNotOptimize(response);
  }
}

// Each round parses the set afresh, outside the timing, and times the
// removals on the set as parsed: a copy may be laid out otherwise than what a
// parse leaves, and a user removes from the set that was parsed. The rounds
// are few because each one parses every policy.
constexpr benchmark::IterationCount kRemovalRounds = 20;

void remove_policies(benchmark::State& state, const Workload& workload) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      auto parsed = PolicySet::parse(workload.policy_text);
      if (!parsed) {
        state.SkipWithError(parsed.error().to_string().c_str());
        return;
      }
      state.ResumeTiming();
      for (const std::string& id : workload.removals) {
        auto removed = parsed->remove(id);
        if (!removed) {
          state.SkipWithError(removed.error().to_string().c_str());
          return;
        }
        benchmark::DoNotOptimize(removed);
      }
      state.PauseTiming();
      state.SetLabel(std::to_string(parsed->size()) + " left");
    }  // the set goes here, outside the timing
    state.ResumeTiming();
  }
}

void run_workload(benchmark::State& state, const Workload& workload) {
  switch (workload.measure) {
    case Measure::FromJson: authorize_from_json(state, workload); return;
    case Measure::Decision: decide(state, workload); return;
    case Measure::Remove: remove_policies(state, workload); return;
  }
}

// Registers one benchmark per workload folder; the workloads live as long as
// the program. Returns false (after saying why) when nothing can be measured.
bool register_workloads(std::vector<Workload>& workloads) {
  const auto dir = read_env("HALVERN_CEDAR_WORKLOADS");
  if (!dir) {
    std::cerr << "set HALVERN_CEDAR_WORKLOADS to a folder written by tools/cedar-workloads/generate.py\n";
    return false;
  }
  std::error_code error;
  std::vector<fs::path> folders;
  const auto only = read_env("HALVERN_CEDAR_ONLY");
  for (const auto& entry : fs::directory_iterator(*dir, error)) {
    if (only && entry.path().filename() != *only) continue;
    if (fs::is_regular_file(entry.path() / "policies.cedar")) folders.push_back(entry.path());
  }
  if (error || folders.empty()) {
    std::cerr << "no workloads in " << *dir << "\n";
    return false;
  }
  std::sort(folders.begin(), folders.end());
  workloads.reserve(folders.size());  // the benchmarks keep references
  for (const auto& folder : folders) {
    auto workload = load_workload(folder);
    if (!workload) {
      std::cerr << workload.error() << "\n";
      return false;
    }
    workloads.push_back(std::move(*workload));
  }
  for (const Workload& workload : workloads) {
    auto* benchmark =
        benchmark::RegisterBenchmark(("authorize/" + workload.name).c_str(), run_workload, std::cref(workload));
    if (workload.measure == Measure::Remove) benchmark->Iterations(kRemovalRounds);
  }
  return true;
}

}  // namespace
}  // namespace halvern::cedar

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<halvern::cedar::Workload> workloads;
  if (!halvern::cedar::register_workloads(workloads)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
