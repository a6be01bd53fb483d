/*
 * Table-driven tests that pin down how a duration text becomes a signed 64-bit count of
 * milliseconds and how that count turns back into text. A row's text is parsed, then its value,
 * error message or converted units are compared with the rest of the row. Several tables reach the
 * ends of the 64-bit range, where scaling a unit or adding the parts can overflow. The last test
 * goes the other way, from a count to text and back to an equal value.
 */
#include "cedar/extensions/duration.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace halvern::cedar {
namespace {

// The two ends are not symmetric: the magnitude of kMin is one more than kMax, so a parser that
// built a positive 64-bit total and negated it at the end could not reach the smallest value.
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

TEST(DurationParse, AcceptsCedarForms) {
  struct Case {
    std::string_view name;
    std::string_view text;
    std::int64_t milliseconds;
  };
  // A leading minus covers the whole text, so -1d12h is -(86,400,000 + 43,200,000) = -129,600,000.
  // The largest value in all units adds up exactly: 106751991167 days are
  // 9,223,372,036,828,800,000 ms, and 7h12m55s807ms supplies the remaining 25,975,807.
  const Case cases[] = {
      {"hours_minutes", "2h30m", 9'000'000},
      {"negative_applies_to_all", "-1d12h", -129'600'000},
      {"hours_minutes_seconds", "1h30m45s", 5'445'000},
      {"all_units", "1d2h3m4s5ms", 93'784'005},
      {"minutes_then_milliseconds", "1m1ms", 60'001},
      {"days_then_seconds", "1d5s", 86'405'000},
      {"zero", "0ms", 0},
      {"zero_days", "0d", 0},
      {"negative_zero", "-0s", 0},
      {"leading_zero", "01h", 3'600'000},
      {"many_leading_zeros", "0000000000000000000000000000001ms", 1},
      {"largest_in_ms", "9223372036854775807ms", kMax},
      {"smallest_in_ms", "-9223372036854775808ms", kMin},
      {"largest_in_all_units", "106751991167d7h12m55s807ms", kMax},
      {"smallest_in_all_units", "-106751991167d7h12m55s808ms", kMin},
      {"smallest_in_seconds", "-9223372036854775s808ms", kMin},
  };
  for (const auto& c : cases) {
    const auto parsed = Duration::parse(c.text);
    // A refused text ends the test here, so the dereference below never meets an empty result;
    // error() is evaluated only when this assertion fails.
    ASSERT_TRUE(parsed.has_value()) << c.name << ": " << parsed.error();
    EXPECT_EQ(parsed->to_milliseconds(), c.milliseconds) << c.name;
  }
}

TEST(DurationParse, RefusesEverythingElse) {
  struct Case {
    std::string_view name;
    std::string_view text;
    std::string_view message_part;
  };
  // In 1mss the unit is read as ms, which leaves an s without an amount. The row
  // repeated_milliseconds would also overflow when summed, yet the order error is the one
  // expected. One day more than the largest whole count, 106751991168d, already passes kMax by
  // 60,424,193 ms.
  const Case cases[] = {
      {"empty", "", "expected a quantity and a unit"},
      {"sign_only", "-", "expected a quantity and a unit"},
      {"trailing_blank", "1d2h3m4s5ms ", "expected a quantity"},
      {"trailing_amount", "1d2h3m4s5ms6", "expected a unit"},
      {"unit_without_amount", "d", "expected a quantity"},
      {"two_units_one_amount", "1dh", "expected a quantity"},
      {"wrong_order", "1s1d", "in the order d, h, m, s, ms"},
      {"milliseconds_before_seconds", "1ms1s", "in the order"},
      {"repeated_unit", "1s1s", "in the order"},
      {"repeated_milliseconds", "9223372036854775807ms1ms", "in the order"},
      {"sign_on_a_unit", "1d-1s", "expected a quantity"},
      {"plus_sign", "+1h", "expected a quantity"},
      {"double_sign", "--1h", "expected a quantity"},
      {"upper_case_unit", "1H", "expected a unit"},
      {"unknown_unit", "1y", "expected a unit"},
      {"blank_before_unit", "1 h", "expected a unit"},
      {"ms_then_s", "1mss", "expected a quantity"},
      {"ms_then_m", "1msm", "expected a quantity"},
      {"sum_overflows", "1d9223372036854775807ms", "out of range"},
      {"one_above_largest", "9223372036854775808ms", "out of range"},
      {"one_below_smallest", "-9223372036854775809ms", "out of range"},
      {"days_overflow", "106751991168d", "out of range"},
      {"parts_sum_above_largest", "106751991167d7h12m55s808ms", "out of range"},
      {"beyond_uint64", "99999999999999999999ms", "out of range"},
  };
  for (const auto& c : cases) {
    const auto parsed = Duration::parse(c.text);
    ASSERT_FALSE(parsed.has_value()) << c.name;
    // Matching a fragment leaves the rest of the wording free to change, while the next check
    // fixes how the message begins.
    EXPECT_NE(parsed.error().find(c.message_part), std::string::npos) << c.name << ": " << parsed.error();
    EXPECT_TRUE(parsed.error().starts_with("invalid duration \"")) << c.name << ": " << parsed.error();
  }
}

TEST(DurationConvert, TruncatesTowardZero) {
  struct Case {
    std::string_view text;
    std::int64_t seconds, minutes, hours, days;
  };
  // Conversions use the whole span, not the unit as written: 4d30h is 126 hours, and 126 / 24 =
  // 5.25 gives 5 days. Negative spans drop the fraction too, so -1500ms is -1 second, where
  // rounding down would give -2.
  const Case cases[] = {
      {"1d", 86'400, 1'440, 24, 1},
      {"4s100ms", 4, 0, 0, 0},
      {"4m70s", 310, 5, 0, 0},
      {"4d30h", 453'600, 7'560, 126, 5},
      {"100ms", 0, 0, 0, 0},
      {"-1500ms", -1, 0, 0, 0},
      {"-25h", -90'000, -1'500, -25, -1},
      {"-9223372036854775808ms", -9'223'372'036'854'775, -153'722'867'280'912, -2'562'047'788'015,
       -106'751'991'167},
  };
  for (const auto& c : cases) {
    // The result is dereferenced unchecked, so a new row must hold a text that parses.
    const Duration d = *Duration::parse(c.text);
    EXPECT_EQ(d.to_seconds(), c.seconds) << c.text;
    EXPECT_EQ(d.to_minutes(), c.minutes) << c.text;
    EXPECT_EQ(d.to_hours(), c.hours) << c.text;
    EXPECT_EQ(d.to_days(), c.days) << c.text;
  }
}

// Spelling plays no part: 3h30m is 12,600 seconds and so less than 15000s, although its leading
// number and its unit suggest otherwise.
TEST(DurationCompare, OrdersBySpan) {
  EXPECT_LT(*Duration::parse("3h30m"), *Duration::parse("15000s"));
  EXPECT_EQ(*Duration::parse("1h"), *Duration::parse("60m"));
  EXPECT_GT(*Duration::parse("-1ms"), *Duration::parse("-1s"));
}

TEST(DurationText, IsCanonicalAndReadsBack) {
  struct Case {
    std::int64_t milliseconds;
    std::string_view text;
  };
  // Units with a zero amount are left out, so 86,400,000 is written 1d; zero itself still needs
  // one unit and becomes 0ms.
  const Case cases[] = {
      {0, "0ms"},
      {-1'500, "-1s500ms"},
      {93'784'005, "1d2h3m4s5ms"},
      {86'400'000, "1d"},
      {kMax, "106751991167d7h12m55s807ms"},
      {kMin, "-106751991167d7h12m55s808ms"},
  };
  for (const auto& c : cases) {
    const Duration d = Duration::from_milliseconds(c.milliseconds);
    EXPECT_EQ(d.to_string(), c.text);
    EXPECT_EQ(Duration::parse(d.to_string()), d) << c.text;
  }
}

}  // namespace
}  // namespace halvern::cedar
