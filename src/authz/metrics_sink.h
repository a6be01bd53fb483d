// Where the service counts: its own recorder when it was given one, else the
// process-wide metrics facade (platform/metrics.h). Copies share the recorder.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/metrics.h"

namespace halvern {

// The target the service's counters name when they carry one.
inline constexpr std::string_view kAuthzMetricsTarget = "hv_apdp::authz";

// Counter names, with the label each carries (and the target, when one).
inline constexpr std::string_view kEnforcementPointRefusedCounter =
    "hv_apdp_enforcement_point_refused_total";  // field; target kAuthzMetricsTarget
inline constexpr std::string_view kAgentBarRefusedCounter =
    "hv_apdp_agent_bar_refused_total";  // kind (quarantine, revoke); target kAuthzMetricsTarget
inline constexpr std::string_view kContextKeyStrippedCounter = "hv_apdp_caller_context_key_stripped_total";    // key

class MetricsSink {
 public:
  MetricsSink() = default;
  explicit MetricsSink(std::shared_ptr<metrics::Recorder> recorder) : recorder_(std::move(recorder)) {}

  // Thread-safe when the recorder is (CountingRecorder is).
  void increment(std::string_view name, const metrics::Labels& labels = {}, std::uint64_t by = 1,
                 std::string_view target = {}) const;

  // Null when counting goes to the process-wide facade.
  [[nodiscard]] const std::shared_ptr<metrics::Recorder>& recorder() const { return recorder_; }

 private:
  std::shared_ptr<metrics::Recorder> recorder_;
};

}  // namespace halvern
