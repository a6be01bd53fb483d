// Cedar `duration`: a signed span of time in whole milliseconds (int64).
//
// Values are immutable, trivially copyable and safe to share between threads.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace halvern::cedar {

class Duration {
 public:
  static constexpr std::int64_t kMillisecondsPerSecond = 1'000;
  static constexpr std::int64_t kMillisecondsPerMinute = 60 * kMillisecondsPerSecond;
  static constexpr std::int64_t kMillisecondsPerHour = 60 * kMillisecondsPerMinute;
  static constexpr std::int64_t kMillisecondsPerDay = 24 * kMillisecondsPerHour;

  // Cedar's `duration("...")`: an optional leading '-' for the whole span,
  // then one or more quantity-unit pairs, each quantity one or more ASCII
  // digits, units from largest to smallest among d, h, m, s, ms, each at most
  // once ("1d2h3m4s5ms", "-90m", "0s"). Fails with a message naming the text
  // when the form is wrong or the total leaves the int64 range
  // ("-9223372036854775808ms" is the smallest value). Linear time.
  [[nodiscard]] static std::expected<Duration, std::string> parse(std::string_view text);

  [[nodiscard]] static constexpr Duration from_milliseconds(std::int64_t ms) noexcept {
    return Duration(ms);
  }

  // Cedar's toMilliseconds, toSeconds, toMinutes, toHours and toDays: the
  // span in that unit, truncated toward zero ("-1500ms" is -1 second).
  [[nodiscard]] constexpr std::int64_t to_milliseconds() const noexcept { return ms_; }
  [[nodiscard]] constexpr std::int64_t to_seconds() const noexcept { return ms_ / kMillisecondsPerSecond; }
  [[nodiscard]] constexpr std::int64_t to_minutes() const noexcept { return ms_ / kMillisecondsPerMinute; }
  [[nodiscard]] constexpr std::int64_t to_hours() const noexcept { return ms_ / kMillisecondsPerHour; }
  [[nodiscard]] constexpr std::int64_t to_days() const noexcept { return ms_ / kMillisecondsPerDay; }

  // Canonical text, which parse() reads back to the same value: the units
  // that are not zero, largest first ("1d2h", "-1500ms" becomes "-1s500ms");
  // zero is "0ms".
  [[nodiscard]] std::string to_string() const;

  // Cedar's <, <=, >, >= and == on durations.
  friend constexpr auto operator<=>(Duration, Duration) = default;
  friend constexpr bool operator==(Duration, Duration) = default;

 private:
  constexpr explicit Duration(std::int64_t ms) noexcept : ms_(ms) {}
  std::int64_t ms_ = 0;
};

}  // namespace halvern::cedar

template <>
struct std::hash<halvern::cedar::Duration> {
  std::size_t operator()(halvern::cedar::Duration d) const noexcept {
    return std::hash<std::int64_t>{}(d.to_milliseconds());
  }
};
