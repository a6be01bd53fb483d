// UTC instants with nanosecond precision and their RFC 3339 forms.
//
// An instant is whole seconds since 1970-01-01T00:00:00Z plus nanoseconds.
// A leap second is held as nanoseconds >= 1,000,000,000 on the preceding
// second (second 59 plus one), and written back as second 60.
// The range covers every date-time whose local year is 0000..9999 after any
// offset (so UTC years -0001..10000 occur).
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace halvern {

struct UtcTime {
  std::int64_t seconds = 0;     // since the Unix epoch
  std::uint32_t nanos = 0;      // 0..1,999,999,999 (>= 1e9 only for a leap second)

  friend auto operator<=>(const UtcTime&, const UtcTime&) = default;
};

// Parses RFC 3339: date "YYYY-MM-DD", separator 'T', 't' or one blank,
// "hh:mm:ss" with an optional fraction (digits after the ninth are read and
// dropped), second 60 as a leap second, and a required offset: 'Z', 'z', "UTC"
// in any case, or "+hh:mm" / "-hh:mm" (hh 00-23, mm 00-59; the minus may be
// U+2212). Converts to UTC. Nothing else is accepted (no blanks inside, no
// offset without its colon). Pure and thread-safe.
//
// On failure returns the parser's message, the first found while reading left
// to right: "input contains invalid characters" (a wrong character),
// "premature end of input" (the text stops early), "input is out of range" (a
// field beyond its range, e.g. month 13, hour 24, second 61); then after the
// offset "trailing input" (anything left over, white space included); and
// last "input is out of range" again for a day the month does not have
// (February 30).
[[nodiscard]] std::expected<UtcTime, std::string> parse_rfc3339(std::string_view text);

// Fraction: none when nanos are 0; else 3, 6 or 9 digits (whole milli-,
// micro-, nanoseconds). Years outside 0000..9999 carry a sign and >= 4 digits.
// Record style ends in "Z"; message style ends in "+00:00".
[[nodiscard]] std::string format_rfc3339_z(UtcTime t);
[[nodiscard]] std::string format_rfc3339_offset(UtcTime t);

// The record-style text held in place, for writers that copy it on: the
// bytes of format_rfc3339_z without a heap allocation. Pure and thread-safe.
struct Rfc3339Text {
  // The longest text: a sign and nineteen year digits, "-MM-DDThh:mm:ss",
  // a nine-digit fraction and "Z".
  static constexpr std::size_t kCapacity = 20 + 15 + 10 + 1;
  std::array<char, kCapacity> bytes;
  std::uint8_t size = 0;

  [[nodiscard]] std::string_view view() const noexcept { return {bytes.data(), size}; }
};
[[nodiscard]] Rfc3339Text format_rfc3339_z_text(UtcTime t);

// The instants whose UTC form has a four-digit year, 0000-01-01T00:00:00Z to
// 9999-12-31T23:59:60.999999999Z: the ones format_rfc3339_z writes in a form
// parse_rfc3339 reads back. An offset can carry a parsed text one year past
// either end.
inline constexpr std::int64_t kFirstFourDigitYearSeconds = -62167219200;
inline constexpr std::int64_t kLastFourDigitYearSeconds = 253402300799;
[[nodiscard]] constexpr bool has_four_digit_utc_year(UtcTime t) noexcept {
  return t.seconds >= kFirstFourDigitYearSeconds && t.seconds <= kLastFourDigitYearSeconds;
}

// Whether an instant has a faithful text form: nanos below two seconds, a
// leap second only on second 59, and a UTC year within -262143..262142 (the
// range common date libraries represent, far wider than any clock or parsed
// time). The formatters above print anything; writers of records call this
// first. On failure the reason, beginning "cannot write time: ".
[[nodiscard]] std::expected<void, std::string> check_writable_time(UtcTime t);

// Adds whole seconds; nullopt when the result leaves the supported range or
// the arithmetic overflows. The supported range is the UTC years
// -262144..262143 (kMinSupportedSeconds..kMaxSupportedSeconds), far wider than any
// parsed value. A leap second has no length of its own: adding n > 0 seconds
// to hh:mm:60.f gives the instant n seconds after hh:mm:59.f, subtracting
// gives the instant n - 1 seconds before it; adding 0 leaves it unchanged.
[[nodiscard]] std::optional<UtcTime> add_seconds(UtcTime t, std::int64_t seconds);

// The bounds of add_seconds: -262144-01-01T00:00:00Z and
// +262143-12-31T23:59:59.999999999Z.
inline constexpr std::int64_t kMinSupportedSeconds = -8334632851200;
inline constexpr std::int64_t kMaxSupportedSeconds = 8210298412799;

// Integer division and remainder rounding toward negative infinity, as
// calendar arithmetic before 1970 needs (floor_div(-1, 86400) == -1,
// floor_mod(-1, 86400) == 86399). Exact for every value; divisor != 0 and,
// as with `/`, not -1 when value is the int64 minimum.
[[nodiscard]] constexpr std::int64_t floor_div(std::int64_t value, std::int64_t divisor) noexcept {
  const std::int64_t quotient = value / divisor;
  return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}
[[nodiscard]] constexpr std::int64_t floor_mod(std::int64_t value, std::int64_t divisor) noexcept {
  const std::int64_t remainder = value % divisor;
  return (remainder != 0 && (remainder < 0) != (divisor < 0)) ? remainder + divisor : remainder;
}

// Civil calendar helpers (proleptic Gregorian, astronomical year numbering:
// year 0 is 1 BC). days_from_civil counts days since 1970-01-01; month 1-12,
// day 1-31 (not checked against the month). Exact for |year| < 2^40.
[[nodiscard]] std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day);

struct CivilDate {
  std::int64_t year = 1970;
  unsigned month = 1;  // 1..12
  unsigned day = 1;    // 1..31
  friend bool operator==(const CivilDate&, const CivilDate&) = default;
};
[[nodiscard]] CivilDate civil_from_days(std::int64_t days_since_epoch);

// Days in the month of the year (28..31).
[[nodiscard]] unsigned days_in_month(std::int64_t year, unsigned month);

}  // namespace halvern
