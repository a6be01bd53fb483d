// Proleptic Gregorian calendar arithmetic on day numbers (days since
// 1970-01-01), valid for every day an int64 millisecond count can reach.
//
// Internal to src/cedar/extensions; not part of the engine's API.
#pragma once

#include <cstdint>

namespace halvern::cedar::extensions_internal {

struct CivilDate {
  std::int64_t year = 1970;
  unsigned month = 1;  // 1..12
  unsigned day = 1;    // 1..31
};

[[nodiscard]] constexpr bool is_leap_year(std::int64_t year) noexcept {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// 28..31 for months 1..12.
[[nodiscard]] constexpr unsigned days_in_month(std::int64_t year, unsigned month) noexcept {
  constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

// Day number of a valid date; |year| up to 10^12 cannot overflow.
[[nodiscard]] std::int64_t days_from_civil(CivilDate date) noexcept;

// The date of a day number; the inverse of days_from_civil.
[[nodiscard]] CivilDate civil_from_days(std::int64_t days) noexcept;

// Integer division and remainder rounding toward negative infinity
// (divisor > 0), as calendar arithmetic needs before the epoch.
[[nodiscard]] constexpr std::int64_t floor_div(std::int64_t value, std::int64_t divisor) noexcept {
  const std::int64_t quotient = value / divisor;
  return (value % divisor < 0) ? quotient - 1 : quotient;
}
[[nodiscard]] constexpr std::int64_t floor_mod(std::int64_t value, std::int64_t divisor) noexcept {
  const std::int64_t remainder = value % divisor;
  return remainder < 0 ? remainder + divisor : remainder;
}

}  // namespace halvern::cedar::extensions_internal
