// Clocks: the current UTC time and a monotonic clock, behind one interface so
// tests can inject a fixed or stepped clock.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "platform/time.h"

namespace halvern {

class Clock {
 public:
  virtual ~Clock() = default;
  [[nodiscard]] virtual UtcTime now() const = 0;
  // Monotonic nanoseconds from an arbitrary origin.
  [[nodiscard]] virtual std::int64_t monotonic_nanos() const = 0;
};

class SystemClock final : public Clock {
 public:
  [[nodiscard]] UtcTime now() const override;
  [[nodiscard]] std::int64_t monotonic_nanos() const override;
  // The process-wide instance.
  [[nodiscard]] static const SystemClock& instance();
};

// A clock that only moves when told. Thread-safe.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(UtcTime start = {}) : seconds_(start.seconds), nanos_(start.nanos) {}
  [[nodiscard]] UtcTime now() const override;
  [[nodiscard]] std::int64_t monotonic_nanos() const override;
  void set(UtcTime t);
  void advance_nanos(std::int64_t nanos);

 private:
  std::atomic<std::int64_t> seconds_;
  std::atomic<std::uint32_t> nanos_;
  std::atomic<std::int64_t> monotonic_{0};
};

// Convenience: current UTC time from the system clock.
[[nodiscard]] UtcTime utc_now();

}  // namespace halvern
