#include "authz/internal/evaluation_time.h"

namespace halvern {

std::uint64_t evaluation_time_ms(const Clock& clock, std::int64_t started_at_nanos) {
  const std::int64_t now = clock.monotonic_nanos();
  if (now <= started_at_nanos) return 0;
  // Whole seconds times 1000 plus the sub-second part in whole milliseconds,
  // which is the elapsed nanoseconds divided by a million, rounded down.
  return static_cast<std::uint64_t>(now - started_at_nanos) / 1'000'000;
}

}  // namespace halvern
