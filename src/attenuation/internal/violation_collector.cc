// Joining the findings of one scope check (see violation_collector.h).
#include "attenuation/internal/violation_collector.h"

#include <algorithm>
#include <utility>

namespace halvern::attenuation::internal {

void ViolationCollector::add(ScopeViolationKind kind, std::string message) {
  // Only kinds are deduplicated: two failures of one kind leave one kind but two messages, so the
  // vectors must not be paired by index.
  if (std::find(kinds_.begin(), kinds_.end(), kind) == kinds_.end()) kinds_.push_back(kind);
  messages_.push_back(std::move(message));
}

// With nothing added the reason is empty, so test empty() first.
ScopeViolation ViolationCollector::build(ScopeViolationCode code) const {
  std::string reason;
  for (std::size_t i = 0; i < messages_.size(); ++i) {
    if (i > 0) reason += "; ";
    reason += messages_[i];
  }
  return ScopeViolation(kinds_, reason, code);
}

}  // namespace halvern::attenuation::internal
