// UTC instants with nanosecond precision and their RFC 3339 forms.
//
// An instant is whole seconds since 1970-01-01T00:00:00Z plus nanoseconds.
// A leap second is held as nanoseconds >= 1,000,000,000 on the preceding
// second (second 59 plus one), and written back as second 60.
// The range covers every date-time whose local year is 0000..9999 after any
// offset (so UTC years -0001..10000 occur).
#pragma once

#include <compare>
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
// "hh:mm:ss" with an optional fraction of up to 9 digits, second 60 as a leap
// second, and a required offset: 'Z', 'z', "UTC" in any case, or "+hh:mm" /
// "-hh:mm" (the minus may be U+2212). Converts to UTC. On failure returns the
// parser's message ("input contains invalid characters", "premature end of
// input", "input is out of range", "trailing input").
[[nodiscard]] std::expected<UtcTime, std::string> parse_rfc3339(std::string_view text);

// Fraction: none when nanos are 0; else 3, 6 or 9 digits (whole milli-,
// micro-, nanoseconds). Years outside 0000..9999 carry a sign and >= 4 digits.
// Record style ends in "Z"; message style ends in "+00:00".
[[nodiscard]] std::string format_rfc3339_z(UtcTime t);
[[nodiscard]] std::string format_rfc3339_offset(UtcTime t);

// Adds whole seconds; nullopt when the result leaves the supported range
// (years -9999..9999 in UTC, wider than any parsed value) or overflows.
[[nodiscard]] std::optional<UtcTime> add_seconds(UtcTime t, std::int64_t seconds);

// Civil calendar helpers (proleptic Gregorian).
[[nodiscard]] std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day);

}  // namespace halvern
