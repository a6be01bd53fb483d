/*
 * Reads the kernel clocks through one helper for SystemClock and keeps the wall time and monotonic
 * reading of ManualClock under one mutex. A wall time is whole seconds plus nanoseconds, so
 * stepping it needs a carry. utc_now() asks the shared SystemClock, so a ManualClock injected
 * elsewhere does not change its result.
 */
#include "platform/clock.h"

#include <time.h>

namespace halvern {
namespace {

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

// clock_gettime cannot fail for these clock ids on Linux with a valid buffer.
timespec read_clock(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return ts;
}

}  // namespace

UtcTime SystemClock::now() const {
  const timespec ts = read_clock(CLOCK_REALTIME);
  return UtcTime{static_cast<std::int64_t>(ts.tv_sec), static_cast<std::uint32_t>(ts.tv_nsec)};
}

std::int64_t SystemClock::monotonic_nanos() const {
  const timespec ts = read_clock(CLOCK_MONOTONIC);
  return static_cast<std::int64_t>(ts.tv_sec) * kNanosPerSecond + ts.tv_nsec;
}

const SystemClock& SystemClock::instance() {
  // Built on the first call; C++ makes that initialization safe under concurrent callers.
  static const SystemClock clock;
  return clock;
}

UtcTime ManualClock::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

std::int64_t ManualClock::monotonic_nanos() const {
  std::lock_guard lock(mutex_);
  return monotonic_;
}

void ManualClock::set(UtcTime t) {
  std::lock_guard lock(mutex_);
  now_ = t;
}

void ManualClock::advance_nanos(std::int64_t nanos) {
  std::lock_guard lock(mutex_);
  // Split the step into whole seconds and a non-negative remainder, then carry.
  std::int64_t seconds = nanos / kNanosPerSecond;
  std::int64_t remainder = nanos % kNanosPerSecond;
  // Division truncates toward zero, so a negative step borrows one second. From 10 s + 200,000,000
  // ns, a step of -500,000,000 gives -1 s and +500,000,000 ns, which ends at 9 s + 700,000,000 ns.
  if (remainder < 0) {
    remainder += kNanosPerSecond;
    --seconds;
  }
  std::int64_t total_nanos = static_cast<std::int64_t>(now_.nanos) + remainder;
  seconds += total_nanos / kNanosPerSecond;
  now_.seconds += seconds;
  now_.nanos = static_cast<std::uint32_t>(total_nanos % kNanosPerSecond);
  if (nanos > 0) monotonic_ += nanos;
}

UtcTime utc_now() { return SystemClock::instance().now(); }

}  // namespace halvern
