// Cedar `datetime`: an instant in whole milliseconds since
// 1970-01-01T00:00:00Z (int64; negative before the epoch).
//
// Values are immutable, trivially copyable and safe to share between threads.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "cedar/extensions/duration.h"

namespace halvern::cedar {

class Datetime {
 public:
  // Cedar's `datetime("...")`, exactly one of:
  //   "YYYY-MM-DD"                      midnight UTC
  //   "YYYY-MM-DDThh:mm:ssZ"            UTC
  //   "YYYY-MM-DDThh:mm:ss.SSSZ"        UTC with milliseconds
  //   "YYYY-MM-DDThh:mm:ss(+|-)hhmm"    local time at that offset from UTC
  //   "YYYY-MM-DDThh:mm:ss.SSS(+|-)hhmm"
  // Every field has exactly that many ASCII digits; the date must exist in
  // the proleptic Gregorian calendar; hh 00-23, mm 00-59, ss 00-59 (no leap
  // second), and the offset's hours and minutes obey the same limits. Fails
  // with a message naming the text otherwise. Linear time.
  [[nodiscard]] static std::expected<Datetime, std::string> parse(std::string_view text);

  [[nodiscard]] static constexpr Datetime from_milliseconds_since_epoch(std::int64_t ms) noexcept {
    return Datetime(ms);
  }
  [[nodiscard]] constexpr std::int64_t milliseconds_since_epoch() const noexcept { return ms_; }

  // Cedar's offset: this instant moved by `by`. Fails when the result
  // leaves the int64 range.
  [[nodiscard]] std::expected<Datetime, std::string> offset(Duration by) const;

  // Cedar's durationSince: this instant minus `earlier` (negative when
  // `earlier` is later). Fails when the difference leaves the int64 range.
  [[nodiscard]] std::expected<Duration, std::string> duration_since(Datetime earlier) const;

  // Cedar's toDate: midnight UTC that starts this instant's day. Days before
  // the epoch round down (1969-12-31T12:00:00Z gives 1969-12-31). Fails only
  // for instants in the first partial day of the int64 range, whose midnight
  // is not representable.
  [[nodiscard]] std::expected<Datetime, std::string> to_date() const;

  // Cedar's toTime: the time since that midnight, 0 <= t < 1 day; never fails.
  [[nodiscard]] Duration to_time() const noexcept;

  // "YYYY-MM-DDThh:mm:ss.SSSZ" in UTC, which parse() reads back, for years
  // 0000..9999; other instants (reachable only through offset) are written
  // with a signed year of as many digits as needed, e.g. "-0001-12-31T...".
  [[nodiscard]] std::string to_string() const;

  // Cedar's <, <=, >, >= and == on datetimes (instants, whatever offset the
  // texts used).
  friend constexpr auto operator<=>(Datetime, Datetime) = default;
  friend constexpr bool operator==(Datetime, Datetime) = default;

 private:
  constexpr explicit Datetime(std::int64_t ms) noexcept : ms_(ms) {}
  std::int64_t ms_ = 0;
};

}  // namespace halvern::cedar

template <>
struct std::hash<halvern::cedar::Datetime> {
  std::size_t operator()(halvern::cedar::Datetime d) const noexcept {
    return std::hash<std::int64_t>{}(d.milliseconds_since_epoch());
  }
};
