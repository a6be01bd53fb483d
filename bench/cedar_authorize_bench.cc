// Authorization time of our Cedar engine on the shared workloads
// (tools/cedar-workloads/README.md), measured like the official engine's
// `cedar-oracle bench` so that scripts/cedar-bench.sh can set the two side
// by side.
//
// The workload folder comes from the environment variable
// HALVERN_CEDAR_WORKLOADS; each subfolder holding policies.cedar becomes one
// benchmark "authorize/<name>", labelled with the decision ("allow"/"deny").
// The policy set is parsed once; each iteration then does what the system
// does per request: parse the entity JSON and the request JSON, build the
// request, authorize.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <expected>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "cedar/authorizer.h"
#include "cedar/entities.h"
#include "cedar/policy_set.h"
#include "cedar/request.h"
#include "platform/env.h"
#include "platform/json_reader.h"

namespace halvern::cedar {
namespace {

namespace fs = std::filesystem;

struct Workload {
  std::string name;
  PolicySet policies;
  std::string entities_json;
  std::string request_json;
};

std::expected<std::string, std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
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
  return Workload{folder.filename().string(), std::move(*policies), std::move(*entities), std::move(*request)};
}

std::expected<EntityUid, std::string> uid_field(const json::Value& request, std::string_view key) {
  const json::Value* field = request.find(key);
  const json::Value* type = field != nullptr ? field->find("type") : nullptr;
  const json::Value* id = field != nullptr ? field->find("id") : nullptr;
  if (type == nullptr || id == nullptr || !type->is_string() || !id->is_string()) {
    return std::unexpected(std::string("request.json: bad ") + std::string(key));
  }
  auto uid = EntityUid::make(type->as_string(), id->as_string());
  if (!uid) return std::unexpected(uid.error().to_string());
  return *uid;
}

// One authorization from the JSON texts, as timed.
std::expected<Response, std::string> authorize_once(const Workload& workload) {
  auto entities = entities_from_json(workload.entities_json);
  if (!entities) return std::unexpected(entities.error().to_string());
  auto request_json = json::parse(workload.request_json);
  if (!request_json) return std::unexpected("request.json is not JSON");
  auto principal = uid_field(*request_json, "principal");
  auto action = uid_field(*request_json, "action");
  auto resource = uid_field(*request_json, "resource");
  if (!principal) return std::unexpected(principal.error());
  if (!action) return std::unexpected(action.error());
  if (!resource) return std::unexpected(resource.error());
  const json::Value* context_json = request_json->find("context");
  auto context = context_json != nullptr ? context_from_json(*context_json) : context_from_json("{}");
  if (!context) return std::unexpected(context.error().to_string());
  auto request = Request::make(std::move(*principal), std::move(*action), std::move(*resource), std::move(*context));
  if (!request) return std::unexpected(request.error().to_string());
  return is_authorized(*request, workload.policies, *entities);
}

void authorize_workload(benchmark::State& state, const Workload& workload) {
  auto first = authorize_once(workload);
  if (!first) {
    state.SkipWithError(first.error().c_str());
    return;
  }
  state.SetLabel(first->decision == Decision::Allow ? "allow" : "deny");
  for (auto _ : state) {
    auto response = authorize_once(workload);
    benchmark::DoNotOptimize(response);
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
  for (const auto& entry : fs::directory_iterator(*dir, error)) {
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
    benchmark::RegisterBenchmark(("authorize/" + workload.name).c_str(), authorize_workload, std::cref(workload));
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
