// The clock a store reads when it stamps or tests times. Stores take a shared
// handle so tests can drive them with a ManualClock.
#pragma once

#include <memory>

#include "platform/clock.h"

namespace halvern::storage::internal {

// A non-owning handle to the process-wide system clock.
[[nodiscard]] inline std::shared_ptr<const Clock> system_clock_source() {
  return std::shared_ptr<const Clock>(std::shared_ptr<const Clock>{}, &SystemClock::instance());
}

}  // namespace halvern::storage::internal
