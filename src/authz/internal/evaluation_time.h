// The elapsed time every response reports, from the request's start.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace halvern {

// Whole milliseconds from `started_at_nanos` (a reading of
// clock.monotonic_nanos()) to now: seconds x 1000 + nanoseconds / 1,000,000,
// rounded down; 0 when the clock reads earlier than the start.
[[nodiscard]] std::uint64_t evaluation_time_ms(const Clock& clock, std::int64_t started_at_nanos);

}  // namespace halvern
