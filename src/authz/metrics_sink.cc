/*
 * Forwards each count to exactly one destination, chosen per call, so a count never reaches both.
 */
#include "authz/metrics_sink.h"

namespace halvern {

void MetricsSink::increment(std::string_view name, const metrics::Labels& labels, std::uint64_t by,
                            std::string_view target) const {
  if (recorder_) {
    recorder_->increment(name, labels, by, target);
  } else {
    metrics::increment(name, labels, by, target);
  }
}

}  // namespace halvern
