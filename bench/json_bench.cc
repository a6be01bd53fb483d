// Reading JSON into a Value, against RapidJSON building its Document and
// simdjson building its DOM from the same text, on four documents: a ~1 KiB
// and a ~64 KiB authorization request with a nested context, and Cedar
// entity JSON (the two-entity list a request carries, and ~64 KiB of
// entities), both laid out with one-space indentation as the Cedar workloads
// write them. All run in the same process so that the ratios hold on any
// machine. Also: skipping the text, writing the Value back, and copying it.
//
// By default each case runs five times, the repetitions of all cases
// interleaved in a random order, and the console shows their mean, median
// and spread: a slow spell of a shared machine then weighs on every case
// alike instead of on whichever cases ran during it. Flags given on the
// command line override these defaults.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <simdjson.h>

#include <string>
#include <vector>

#include "platform/json_reader.h"
#include "platform/json_writer.h"

namespace {

using halvern::json::Array;
using halvern::json::Object;
using halvern::json::Value;

// One tool-call record of the request's history: strings, numbers, flags and
// a nested argument object, as an agent runtime sends them.
Value history_entry(int i) {
  Object args;
  args.set("path", Value("/workspace/project/src/module_" + std::to_string(i) + ".py"));
  args.set("line_range", Value(Array{Value(i * 10), Value(i * 10 + 25)}));
  args.set("query", Value("find usages of \"handler\" in\tmodule " + std::to_string(i)));
  Object entry;
  entry.set("tool", Value(i % 3 == 0 ? "fs.read" : i % 3 == 1 ? "search.code" : "shell.exec"));
  entry.set("call_id", Value("call_" + std::to_string(100000 + i * 7919)));
  entry.set("ok", Value(i % 5 != 0));
  entry.set("latency_ms", Value(12.5 + i * 0.37));
  entry.set("tokens", Value(std::uint64_t(1200 + i * 13)));
  entry.set("args", Value(std::move(args)));
  return Value(std::move(entry));
}

// A request whose text is about `target_bytes` long.
std::string request_text(std::size_t target_bytes) {
  Object agent;
  agent.set("id", Value("a1"));
  agent.set("authority_class", Value("delegated"));
  agent.set("trust_score", Value(0.87));
  agent.set("capabilities", Value(Array{Value("fs.read"), Value("search.code"), Value("net.fetch")}));
  Object context;
  context.set("tenant_id", Value("00000000-0000-0000-0000-000000000001"));
  context.set("session_id", Value("sess_5b0c1d6e"));
  context.set("agent", Value(std::move(agent)));
  context.set("risk", Value(Object()));
  Array history;
  Object request;
  request.set("principal", Value("Agent::\"a1\""));
  request.set("action", Value("Action::\"tool_call\""));
  request.set("resource", Value("Tool::\"fs.read\""));
  request.set("request_id", Value("req_0f7e4b1c-9a2d-4c1e-8f3a-6b5d7e9c0a12"));
  request.set("timestamp", Value("2025-01-02T03:04:05.120Z"));
  for (int i = 0;; ++i) {
    Object with_history = context;
    with_history.set("history", Value(history));
    Object full = request;
    full.set("context", Value(std::move(with_history)));
    std::string text = halvern::json::to_string(Value(std::move(full)));
    if (text.size() >= target_bytes) return text;
    history.push_back(history_entry(i));
  }
}

// Entity JSON as the Cedar workloads write it: a list of {"uid", "attrs",
// "parents"}, alternating agents and tools, indented by one space per level.
Value agent_entity(int i) {
  Object attrs;
  attrs.set("trust_level", Value(3 + (i - 1) % 3));
  attrs.set("department", Value(i % 2 == 1 ? "eng" : "sales"));
  attrs.set("active", Value(true));
  attrs.set("owner", Value("alice"));
  attrs.set("model", Value("planner-v2"));
  Object entity;
  entity.set("uid", Value(Object::from_entries({{"type", Value("Agent")}, {"id", Value("agent-" + std::to_string(i))}})));
  entity.set("attrs", Value(std::move(attrs)));
  entity.set("parents", Value(Array{Value(Object::from_entries({{"type", Value("Team")}, {"id", Value("team-1")}}))}));
  return Value(std::move(entity));
}

Value tool_entity(int i) {
  Object attrs;
  attrs.set("sensitivity", Value("low"));
  attrs.set("cost", Value(5 + (i - 1) % 7));
  attrs.set("name", Value("search"));
  attrs.set("owner_team", Value("team-1"));
  attrs.set("tags", Value(Array{Value("web"), Value("read")}));
  Object entity;
  entity.set("uid", Value(Object::from_entries({{"type", Value("Tool")}, {"id", Value("tool-" + std::to_string(i))}})));
  entity.set("attrs", Value(std::move(attrs)));
  entity.set("parents",
             Value(Array{Value(Object::from_entries({{"type", Value("Toolbox")}, {"id", Value("toolbox-1")}}))}));
  return Value(std::move(entity));
}

// Re-lays compact JSON text out with a line per member and element, one
// space of indentation per level (Python's json.dumps(..., indent=1)).
std::string indented(std::string_view compact) {
  std::string out;
  int depth = 0;
  bool in_string = false;
  const auto new_line = [&] { out += '\n' + std::string(static_cast<std::size_t>(depth), ' '); };
  for (std::size_t i = 0; i < compact.size(); ++i) {
    const char c = compact[i];
    if (in_string) {
      out += c;
      if (c == '\\') out += compact[++i];
      if (c == '"') in_string = false;
      continue;
    }
    switch (c) {
      case '"': in_string = true; out += c; break;
      case '{':
      case '[':
        out += c;
        if (compact[i + 1] != '}' && compact[i + 1] != ']') {
          ++depth;
          new_line();
        }
        break;
      case '}':
      case ']':
        if (compact[i - 1] != '{' && compact[i - 1] != '[') {
          --depth;
          new_line();
        }
        out += c;
        break;
      case ',': out += c; new_line(); break;
      case ':': out += ": "; break;
      default: out += c;
    }
  }
  return out + "\n";
}

// Entities whose text is at least `target_bytes` long (two for the smallest).
std::string entities_text(std::size_t target_bytes) {
  Array entities;
  for (int i = 1;; ++i) {
    entities.push_back(agent_entity(i));
    entities.push_back(tool_entity(i));
    std::string text = indented(halvern::json::to_string(Value(entities)));
    if (text.size() >= target_bytes) return text;
  }
}

// The documents, by benchmark argument.
enum Document : int { kRequest1K, kRequest64K, kEntities, kEntities64K };

const std::string& document(const benchmark::State& state) {
  static const std::string texts[] = {request_text(1024), request_text(64 * 1024), entities_text(0),
                                      entities_text(64 * 1024)};
  return texts[state.range(0)];
}

void label(benchmark::State& state, const std::string& text) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetLabel(std::to_string(text.size()) + " bytes");
}

void BM_ReadValue(benchmark::State& state) {
  const std::string& text = document(state);
  for (auto _ : state) {
    auto value = halvern::json::parse(text);
    benchmark::DoNotOptimize(value);
  }
  label(state, text);
}

template <unsigned Flags>
void BM_RapidJsonDocument(benchmark::State& state) {
  const std::string& text = document(state);
  for (auto _ : state) {
    rapidjson::Document document;
    document.Parse<Flags>(text.data(), text.size());
    benchmark::DoNotOptimize(document.HasParseError());
  }
  label(state, text);
}

// simdjson needs padding after the text: it is added once, outside the loop.
void BM_SimdjsonDom(benchmark::State& state) {
  const simdjson::padded_string text(document(state));
  simdjson::dom::parser parser;
  for (auto _ : state) {
    auto element = parser.parse(text);
    benchmark::DoNotOptimize(element.error());
  }
  label(state, document(state));
}

void BM_SkipValue(benchmark::State& state) {
  const std::string& text = document(state);
  for (auto _ : state) {
    halvern::json::Reader reader(text);
    benchmark::DoNotOptimize(reader.skip_value().has_value());
  }
  label(state, text);
}

void BM_WriteValue(benchmark::State& state) {
  const std::string& text = document(state);
  const Value value = halvern::json::parse(text).value();
  for (auto _ : state) {
    std::string out = halvern::json::to_string(value);
    benchmark::DoNotOptimize(out);
  }
  label(state, text);
}

void BM_CopyValue(benchmark::State& state) {
  const std::string& text = document(state);
  const Value value = halvern::json::parse(text).value();
  for (auto _ : state) {
    Value copy = value;
    benchmark::DoNotOptimize(copy);
  }
  label(state, text);
}

void BM_RapidJsonWrite(benchmark::State& state) {
  const std::string& text = document(state);
  rapidjson::Document document;
  document.Parse(text.data(), text.size());
  for (auto _ : state) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    benchmark::DoNotOptimize(buffer.GetString());
  }
  label(state, text);
}

#define DOCUMENTS Arg(kRequest1K)->Arg(kRequest64K)->Arg(kEntities)->Arg(kEntities64K)
BENCHMARK(BM_ReadValue)->DOCUMENTS;
BENCHMARK(BM_RapidJsonDocument<rapidjson::kParseDefaultFlags>)->DOCUMENTS;
BENCHMARK(BM_RapidJsonDocument<rapidjson::kParseFullPrecisionFlag | rapidjson::kParseValidateEncodingFlag>)
    ->DOCUMENTS;
BENCHMARK(BM_SimdjsonDom)->DOCUMENTS;
BENCHMARK(BM_SkipValue)->DOCUMENTS;
BENCHMARK(BM_WriteValue)->DOCUMENTS;
BENCHMARK(BM_RapidJsonWrite)->DOCUMENTS;
BENCHMARK(BM_CopyValue)->DOCUMENTS;

}  // namespace

int main(int argc, char** argv) {
  // The defaults go before the caller's flags: a later flag overrides an earlier one.
  char program[] = "json_bench";
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  char repetitions[] = "--benchmark_repetitions=5";
  char aggregates[] = "--benchmark_display_aggregates_only=true";
  std::vector<char*> arguments{argc > 0 ? argv[0] : program, interleave, repetitions, aggregates};
  if (argc > 1) arguments.insert(arguments.end(), argv + 1, argv + argc);
  int count = static_cast<int>(arguments.size());
  arguments.push_back(nullptr);
  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
