// Days <-> civil dates by counting 400-year eras that start on March 1st, so
// the leap day falls at the end of each shifted year and month lengths follow
// a fixed formula (the well-known public-domain "days from civil" method).
// Covered by tests/cedar/extension_datetime_test.cc.
#include "cedar/extensions/internal/civil_calendar.h"

namespace halvern::cedar::extensions_internal {
namespace {

constexpr std::int64_t kDaysPerEra = 146'097;             // 400 Gregorian years
constexpr std::int64_t kEpochShift = 719'468;             // 0000-03-01 to 1970-01-01

}  // namespace

std::int64_t days_from_civil(CivilDate date) noexcept {
  const std::int64_t year = date.month <= 2 ? date.year - 1 : date.year;
  const std::int64_t era = floor_div(year, 400);
  const std::int64_t year_of_era = year - era * 400;                        // 0..399
  const std::int64_t shifted_month = (date.month + 9) % 12;                 // March = 0
  const std::int64_t day_of_year = (153 * shifted_month + 2) / 5 + date.day - 1;  // 0..365
  const std::int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;  // 0..146096
  return era * kDaysPerEra + day_of_era - kEpochShift;
}

CivilDate civil_from_days(std::int64_t days) noexcept {
  const std::int64_t shifted = days + kEpochShift;
  const std::int64_t era = floor_div(shifted, kDaysPerEra);
  const std::int64_t day_of_era = shifted - era * kDaysPerEra;  // 0..146096
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t shifted_month = (5 * day_of_year + 2) / 153;  // March = 0
  const auto day = static_cast<unsigned>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  const auto month = static_cast<unsigned>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
  const std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  return {year, month, day};
}

}  // namespace halvern::cedar::extensions_internal
