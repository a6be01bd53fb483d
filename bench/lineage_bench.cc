// Cost of the lineage work on every request: rendering a decision payload and
// handing a decision event to the LogPublisher; also building the event.
#include <benchmark/benchmark.h>

#include <string>

#include "lineage/event.h"
#include "lineage/publisher.h"

namespace halvern::lineage {
namespace {

// A completed decision as the pipeline fills it.
LineageEvent completed_decision() {
  LineageEvent event = LineageEvent::policy_decision_made(
      "exec_6f1c2a8e-3b7d-4c55-9a0e-1d2f3a4b5c6d", "6f1c2a8e-3b7d-4c55-9a0e-1d2f3a4b5c6d",
      R"(Agent::"6f1c2a8e-3b7d-4c55-9a0e-1d2f3a4b5c6d")", R"(Action::"call_tool")", R"(Tool::"web_search")", "Allow");
  // The reference points into the event's own payload, so the assignments below change the event
  // that is returned. std::get throws std::bad_variant_access if the payload holds another
  // alternative.
  auto& record = std::get<PolicyDecisionMade>(event.payload);
  record.reason = "Allowed by policy allow-research-tools";
  record.policies_evaluated = {"allow-research-tools", "forbid-shell", "observe-egress"};
  record.policies_matched = {"allow-research-tools"};
  record.determining_policy = "allow-research-tools";
  record.intent_aligned = true;
  // A fixed time, not a measured one, keeps the event's contents the same from run to run.
  record.evaluation_ms = 0;
  record.enforcement_point = "gateway";
  event.set_source(EventSource::Authz);
  return event;
}

// The event is built once, before timing. The buffer is local to the loop body, so each iteration
// also pays for its 128-byte reservation, any further growth and the release.
void BM_RenderDecisionPayload(benchmark::State& state) {
  const LineageEvent event = completed_decision();
  for (auto _ : state) {
    std::string buffer;
    buffer.reserve(128);
    benchmark::DoNotOptimize(serialize_lineage_payload(event.payload, buffer));
    benchmark::DoNotOptimize(buffer.data());
  }
}
BENCHMARK(BM_RenderDecisionPayload);

// The buffer outlives the iterations: clear() empties it but in practice keeps its capacity, so
// once the first pass has grown it, later passes measure mostly rendering.
void BM_RenderDecisionPayloadReusedBuffer(benchmark::State& state) {
  const LineageEvent event = completed_decision();
  std::string buffer;
  for (auto _ : state) {
    buffer.clear();
    benchmark::DoNotOptimize(serialize_lineage_payload(event.payload, buffer));
    benchmark::DoNotOptimize(buffer.data());
  }
  // Clearing comes at the top of the loop, so the last rendering is still here and the counter
  // gives one payload's size, not a total.
  state.counters["bytes"] = static_cast<double>(buffer.size());
}
BENCHMARK(BM_RenderDecisionPayloadReusedBuffer);

void BM_LogPublisherCompletedDecision(benchmark::State& state) {
  const LineageEvent event = completed_decision();
  LogPublisher publisher;
  // Calls go through the base reference, as a caller holding only the interface would make them.
  LineagePublisher& as_interface = publisher;
  for (auto _ : state) benchmark::DoNotOptimize(as_interface.try_publish(event));
}
BENCHMARK(BM_LogPublisherCompletedDecision);

void BM_LogPublisherDenial(benchmark::State& state) {
  LineageEvent event = LineageEvent::policy_decision_made("exec_unknown", "a1", R"(Agent::"a1")",
                                                          R"(Action::"read")", R"(Doc::"d1")", "Deny");
  std::get<PolicyDecisionMade>(event.payload).reason = "agent_not_trusted";
  std::get<PolicyDecisionMade>(event.payload).evaluation_ms = 0;
  LogPublisher publisher;
  LineagePublisher& as_interface = publisher;
  for (auto _ : state) benchmark::DoNotOptimize(as_interface.try_publish(event));
}
BENCHMARK(BM_LogPublisherDenial);

// The temporary event dies within its iteration, so the time covers destroying its strings and
// lists as well as building them.
void BM_BuildDecisionEvent(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(completed_decision());
}
BENCHMARK(BM_BuildDecisionEvent);

}  // namespace
}  // namespace halvern::lineage

BENCHMARK_MAIN();
