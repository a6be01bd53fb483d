// datetime("...") reading, arithmetic and writing.
//
// The accepted forms are fixed-width, so the parser walks them field by
// field: date, then optionally 'T', time, optional ".SSS", and 'Z' or a
// signed "hhmm" offset. Every field is range-checked before any arithmetic,
// and a parsed instant lies within years 0000..9999 (plus or minus the
// offset), far from the int64 limits. Arithmetic on instants uses checked
// operations; days before the epoch round down. Covered by
// tests/cedar/extension_datetime_test.cc.
#include "cedar/extensions/datetime.h"

#include <cstdio>
#include <optional>

#include "cedar/extensions/internal/text_scan.h"
#include "platform/time.h"

namespace halvern::cedar {
namespace {

using extensions::internal::invalid_text;
using extensions::internal::TextCursor;

constexpr std::string_view kTypeName = "datetime";
constexpr std::int64_t kMsPerDay = Duration::kMillisecondsPerDay;
constexpr std::int64_t kMsPerHour = Duration::kMillisecondsPerHour;
constexpr std::int64_t kMsPerMinute = Duration::kMillisecondsPerMinute;
constexpr std::int64_t kMsPerSecond = Duration::kMillisecondsPerSecond;

struct HoursMinutes {
  std::int64_t hours = 0;
  std::int64_t minutes = 0;

  [[nodiscard]] bool in_range() const { return hours <= 23 && minutes <= 59; }
  [[nodiscard]] std::int64_t milliseconds() const { return hours * kMsPerHour + minutes * kMsPerMinute; }
};

// Reads "hh", then `separator` if it is not '\0', then "mm": the shape
// shared by times ("hh:mm") and offsets ("hhmm"). Nullopt when the shape is
// wrong; the caller checks the range.
std::optional<HoursMinutes> read_hours_minutes(TextCursor& cursor, char separator) {
  const auto hours = cursor.fixed_digits(2);
  if (!hours) return std::nullopt;
  if (separator != '\0' && !cursor.consume(separator)) return std::nullopt;
  const auto minutes = cursor.fixed_digits(2);
  if (!minutes) return std::nullopt;
  return HoursMinutes{*hours, *minutes};
}

// Reads "YYYY-MM-DD" as a day number, or the reason it is not one.
std::expected<std::int64_t, std::string_view> read_date(TextCursor& cursor) {
  const auto year = cursor.fixed_digits(4);
  if (!year || !cursor.consume('-')) return std::unexpected("expected the date as YYYY-MM-DD");
  const auto month = cursor.fixed_digits(2);
  if (!month || !cursor.consume('-')) return std::unexpected("expected the date as YYYY-MM-DD");
  const auto day = cursor.fixed_digits(2);
  if (!day) return std::unexpected("expected the date as YYYY-MM-DD");
  if (*month < 1 || *month > 12) return std::unexpected("month must be 01 to 12");
  const auto month_number = static_cast<unsigned>(*month);
  if (*day < 1 || *day > days_in_month(*year, month_number)) {
    return std::unexpected("no such day in that month");
  }
  return days_from_civil(*year, month_number, static_cast<unsigned>(*day));
}

// Reads "hh:mm:ss" and an optional ".SSS" as milliseconds into the day.
std::expected<std::int64_t, std::string_view> read_time_of_day(TextCursor& cursor) {
  const auto hours_minutes = read_hours_minutes(cursor, ':');
  if (!hours_minutes || !cursor.consume(':')) return std::unexpected("expected the time as hh:mm:ss");
  const auto seconds = cursor.fixed_digits(2);
  if (!seconds) return std::unexpected("expected the time as hh:mm:ss");
  if (!hours_minutes->in_range() || *seconds > 59) {
    return std::unexpected("time must be 00:00:00 to 23:59:59 (no leap seconds)");
  }
  std::int64_t milliseconds = 0;
  if (cursor.consume('.')) {
    const auto fraction = cursor.fixed_digits(3);
    if (!fraction) return std::unexpected("expected exactly 3 digits of milliseconds after '.'");
    milliseconds = *fraction;
  }
  return hours_minutes->milliseconds() + *seconds * kMsPerSecond + milliseconds;
}

// Reads 'Z' or "(+|-)hhmm" as the milliseconds to subtract from local time
// to get UTC.
std::expected<std::int64_t, std::string_view> read_utc_offset(TextCursor& cursor) {
  if (cursor.consume('Z')) return 0;
  const bool ahead_of_utc = cursor.consume('+');
  if (!ahead_of_utc && !cursor.consume('-')) {
    return std::unexpected("expected 'Z' or an offset (+|-)hhmm after the time");
  }
  const auto offset = read_hours_minutes(cursor, '\0');
  if (!offset) return std::unexpected("expected 'Z' or an offset (+|-)hhmm after the time");
  if (!offset->in_range()) return std::unexpected("offset must be -2359 to +2359 with minutes 00 to 59");
  return ahead_of_utc ? offset->milliseconds() : -offset->milliseconds();
}

std::unexpected<std::string> overflow(std::string_view what) {
  return std::unexpected("datetime overflow: " + std::string(what) +
                         " is outside the range of a 64-bit millisecond count");
}

}  // namespace

std::expected<Datetime, std::string> Datetime::parse(std::string_view text) {
  TextCursor cursor(text);
  const auto day = read_date(cursor);
  if (!day) return invalid_text(kTypeName, text, day.error());
  if (cursor.at_end()) return Datetime(*day * kMsPerDay);

  if (!cursor.consume('T')) return invalid_text(kTypeName, text, "expected 'T' and a time after the date");
  const auto time_of_day = read_time_of_day(cursor);
  if (!time_of_day) return invalid_text(kTypeName, text, time_of_day.error());
  const auto utc_offset = read_utc_offset(cursor);
  if (!utc_offset) return invalid_text(kTypeName, text, utc_offset.error());
  if (!cursor.at_end()) return invalid_text(kTypeName, text, "unexpected characters after the time zone");
  return Datetime(*day * kMsPerDay + *time_of_day - *utc_offset);
}

std::expected<Datetime, std::string> Datetime::offset(Duration by) const {
  std::int64_t result = 0;
  if (__builtin_add_overflow(ms_, by.to_milliseconds(), &result)) {
    return overflow(to_string() + " offset by " + by.to_string());
  }
  return Datetime(result);
}

std::expected<Duration, std::string> Datetime::duration_since(Datetime earlier) const {
  std::int64_t result = 0;
  if (__builtin_sub_overflow(ms_, earlier.ms_, &result)) {
    return std::unexpected("duration overflow: the time from " + earlier.to_string() + " to " +
                           to_string() + " is outside the range of a 64-bit millisecond count");
  }
  return Duration::from_milliseconds(result);
}

std::expected<Datetime, std::string> Datetime::to_date() const {
  std::int64_t midnight = 0;
  if (__builtin_mul_overflow(floor_div(ms_, kMsPerDay), kMsPerDay, &midnight)) {
    return overflow("the start of the day of " + to_string());
  }
  return Datetime(midnight);
}

Duration Datetime::to_time() const noexcept {
  return Duration::from_milliseconds(floor_mod(ms_, kMsPerDay));
}

std::string Datetime::to_string() const {
  const CivilDate date = civil_from_days(floor_div(ms_, kMsPerDay));
  const std::int64_t in_day = floor_mod(ms_, kMsPerDay);
  const bool plain_year = date.year >= 0 && date.year <= 9999;
  // Room for the longest case: a sign, a 9-digit year and the fixed rest.
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, plain_year ? "%04lld-%02u-%02uT%02lld:%02lld:%02lld.%03lldZ"
                                                  : "%+05lld-%02u-%02uT%02lld:%02lld:%02lld.%03lldZ",
                static_cast<long long>(date.year), date.month, date.day,
                static_cast<long long>(in_day / kMsPerHour),
                static_cast<long long>(in_day / kMsPerMinute % 60),
                static_cast<long long>(in_day / kMsPerSecond % 60),
                static_cast<long long>(in_day % kMsPerSecond));
  return buffer;
}

}  // namespace halvern::cedar
