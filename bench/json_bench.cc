// Reading an authorization request into a Value, against RapidJSON building
// its Document from the same text, on a ~1 KiB and a ~64 KiB request with a
// nested context. Both run in the same process so that the ratio holds on
// any machine. Also: skipping the text, and writing the Value back.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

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

const std::string& small_request() {
  static const std::string text = request_text(1024);
  return text;
}

const std::string& large_request() {
  static const std::string text = request_text(64 * 1024);
  return text;
}

const std::string& request(const benchmark::State& state) {
  return state.range(0) == 0 ? small_request() : large_request();
}

void label(benchmark::State& state, const std::string& text) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetLabel(std::to_string(text.size()) + " bytes");
}

void BM_ReadValue(benchmark::State& state) {
  const std::string& text = request(state);
  for (auto _ : state) {
    auto value = halvern::json::parse(text);
    benchmark::DoNotOptimize(value);
  }
  label(state, text);
}

template <unsigned Flags>
void BM_RapidJsonDocument(benchmark::State& state) {
  const std::string& text = request(state);
  for (auto _ : state) {
    rapidjson::Document document;
    document.Parse<Flags>(text.data(), text.size());
    benchmark::DoNotOptimize(document.HasParseError());
  }
  label(state, text);
}

void BM_SkipValue(benchmark::State& state) {
  const std::string& text = request(state);
  for (auto _ : state) {
    halvern::json::Reader reader(text);
    benchmark::DoNotOptimize(reader.skip_value().has_value());
  }
  label(state, text);
}

void BM_WriteValue(benchmark::State& state) {
  const std::string& text = request(state);
  const Value value = halvern::json::parse(text).value();
  for (auto _ : state) {
    std::string out = halvern::json::to_string(value);
    benchmark::DoNotOptimize(out);
  }
  label(state, text);
}

void BM_RapidJsonWrite(benchmark::State& state) {
  const std::string& text = request(state);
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

// Argument 0: the ~1 KiB request; 1: the ~64 KiB request.
BENCHMARK(BM_ReadValue)->Arg(0)->Arg(1);
BENCHMARK(BM_RapidJsonDocument<rapidjson::kParseDefaultFlags>)->Arg(0)->Arg(1);
BENCHMARK(BM_RapidJsonDocument<rapidjson::kParseFullPrecisionFlag | rapidjson::kParseValidateEncodingFlag>)
    ->Arg(0)
    ->Arg(1);
BENCHMARK(BM_SkipValue)->Arg(0)->Arg(1);
BENCHMARK(BM_WriteValue)->Arg(0)->Arg(1);
BENCHMARK(BM_RapidJsonWrite)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
