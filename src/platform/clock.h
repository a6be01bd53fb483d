// Clocks: the current UTC time and a monotonic clock, behind one interface so
// tests can inject a fixed or stepped clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

#include "platform/time.h"

namespace halvern {

class Clock {
 public:
  virtual ~Clock() = default;
  [[nodiscard]] virtual UtcTime now() const = 0;
  // Monotonic nanoseconds from an arbitrary origin.
  [[nodiscard]] virtual std::int64_t monotonic_nanos() const = 0;
};

// The operating system's clocks (CLOCK_REALTIME, CLOCK_MONOTONIC). Stateless
// and thread-safe.
class SystemClock final : public Clock {
 public:
  [[nodiscard]] UtcTime now() const override;
  [[nodiscard]] std::int64_t monotonic_nanos() const override;
  // The process-wide instance.
  [[nodiscard]] static const SystemClock& instance();
};

// A clock that only moves when told: set() moves the wall time only;
// advance_nanos() moves the wall time and the monotonic reading together.
// Thread-safe: every call sees a consistent (seconds, nanos) pair.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(UtcTime start = {}) : now_(start) {}
  [[nodiscard]] UtcTime now() const override;
  [[nodiscard]] std::int64_t monotonic_nanos() const override;
  void set(UtcTime t);
  // nanos may be negative for the wall time; the monotonic reading never
  // goes backwards (a negative step leaves it where it is).
  void advance_nanos(std::int64_t nanos);

 private:
  mutable std::mutex mutex_;
  UtcTime now_;
  std::int64_t monotonic_ = 0;
};

// Convenience: current UTC time from the system clock.
[[nodiscard]] UtcTime utc_now();

}  // namespace halvern
