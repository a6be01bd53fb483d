/*
 * Checks Datetime as a count of milliseconds since 1970-01-01 UTC: which texts become which count,
 * how counts compare, shift and split into days, and how they print. Instants come either from
 * text or straight from a count; the second way reaches the ends of the 64-bit range, which no
 * accepted text does. Parsing and printing are first tested against literal numbers, and the
 * arithmetic tests then use parsed texts as shorthand, so a parsing fault can make those fail as
 * well. Results that leave the range must come back as errors, not wrap around.
 */
#include "cedar/extensions/datetime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>


namespace halvern::cedar {
namespace {

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kDay = Duration::kMillisecondsPerDay;

Datetime at(std::int64_t ms) { return Datetime::from_milliseconds_since_epoch(ms); }
// Dereferences the parse result unchecked, as does duration below, so pass only text that is known
// to parse. Refusals are tested through Datetime::parse itself.
Datetime datetime(std::string_view text) { return *Datetime::parse(text); }
Duration duration(std::string_view text) { return *Duration::parse(text); }

TEST(DatetimeParse, AcceptsTheFiveForms) {
  struct Case {
    std::string_view name;
    std::string_view text;
    std::int64_t milliseconds;
  };
  // The offset is subtracted to get UTC: midnight at +0100 is 23:00 the day before, or -3'600'000,
  // and midnight at -0130 is 01:30, or 5'400'000. The largest offset, 23:59, is 86'340'000 ms; it
  // carries the earliest and latest constructible instants that far beyond the years 0000 and
  // 9999.
  const Case cases[] = {
      {"epoch", "1970-01-01", 0},
      {"date_only", "2024-10-15", 1'728'950'400'000},
      {"utc", "2024-10-15T11:35:00Z", 1'728'992'100'000},
      {"utc_milliseconds", "2024-10-15T11:35:00.123Z", 1'728'992'100'123},
      {"ahead_of_utc", "1970-01-01T00:00:00+0100", -3'600'000},
      {"behind_utc_half_hour", "1970-01-01T00:00:00-0130", 5'400'000},
      {"negative_zero_offset", "2024-10-15T11:35:00-0000", 1'728'992'100'000},
      {"milliseconds_and_offset", "2024-10-15T11:35:00.000+2359", 1'728'905'760'000},
      {"largest_offset_behind", "2024-10-15T11:35:00.000-2359", 1'729'078'440'000},
      {"last_millisecond_before_epoch", "1969-12-31T23:59:59.999Z", -1},
      {"leap_day", "2024-02-29", 1'709'164'800'000},
      {"leap_day_in_400th_year", "2000-02-29", 951'782'400'000},
      {"leap_day_in_year_zero", "0000-02-29", -62'162'121'600'000},
      {"earliest_constructible", "0000-01-01T00:00:00+2359", -62'167'305'540'000},
      {"latest_constructible", "9999-12-31T23:59:59-2359", 253'402'387'139'000},
  };
  for (const auto& c : cases) {
    const auto parsed = Datetime::parse(c.text);
    // Fatal, because the next line dereferences the result.
    ASSERT_TRUE(parsed.has_value()) << c.name << ": " << parsed.error();
    EXPECT_EQ(parsed->milliseconds_since_epoch(), c.milliseconds) << c.name;
  }
}

TEST(DatetimeParse, RefusesEverythingElse) {
  struct Case {
    std::string_view name;
    std::string_view text;
    std::string_view message_part;
  };
  // The message shows how far parsing got. With four fraction digits the first three are taken and
  // the fourth stands where a zone is due, so the zone is what the message asks for. 1900 is
  // divisible by 100 but not by 400 and has no leap day. The non-ASCII digits take two bytes each
  // in UTF-8, none of them '0' to '9'.
  const Case cases[] = {
      {"empty", "", "YYYY-MM-DD"},
      {"five_digit_year", "00011-12-13", "YYYY-MM-DD"},
      {"signed_year", "+2024-10-15", "YYYY-MM-DD"},
      {"one_digit_month", "2024-1-15", "YYYY-MM-DD"},
      {"non_ascii_digits", "\u0662\u0660\u0662\u0664-10-15", "YYYY-MM-DD"},
      {"month_zero", "2024-00-15", "month must be 01 to 12"},
      {"month_thirteen", "2024-13-01", "month must be 01 to 12"},
      {"day_zero", "2024-10-00", "no such day"},
      {"february_thirtieth", "2024-02-30", "no such day"},
      {"leap_day_in_common_year", "2023-02-29", "no such day"},
      {"leap_day_in_century", "1900-02-29", "no such day"},
      {"april_thirty_first", "2024-04-31", "no such day"},
      {"trailing_blank", "2022-10-10 ", "expected 'T'"},
      {"zulu_on_date", "2024-10-15Z", "expected 'T'"},
      {"lower_case_t", "2024-10-15t11:35:00Z", "expected 'T'"},
      {"blank_separator", "2024-10-15 11:35:00Z", "expected 'T'"},
      {"t_only", "2024-10-15T", "hh:mm:ss"},
      {"no_seconds", "2024-01-01T01:02", "hh:mm:ss"},
      {"no_time_zone", "2024-01-01T00:00:00", "expected 'Z' or an offset"},
      {"double_zulu", "2024-10-15T11:38:02ZZ", "unexpected characters"},
      {"lower_case_z", "2024-10-15T11:35:00z", "expected 'Z' or an offset"},
      {"hour_24", "2024-10-15T24:00:00Z", "23:59:59"},
      {"minute_60", "2024-10-15T11:60:00Z", "23:59:59"},
      {"leap_second", "2016-12-31T23:59:60.000Z", "no leap seconds"},
      {"one_fraction_digit", "2024-10-15T11:35:00.1Z", "exactly 3 digits"},
      {"four_fraction_digits", "2024-10-15T11:35:00.1234Z", "expected 'Z' or an offset"},
      {"signed_fraction", "2024-10-15T11:35:00.-01Z", "exactly 3 digits"},
      {"fraction_without_zone", "2024-10-15T11:35:00.000", "expected 'Z' or an offset"},
      {"offset_hours_only", "2024-10-15T11:35:00+01", "expected 'Z' or an offset"},
      {"offset_with_colon", "2024-10-15T11:35:00+01:00", "expected 'Z' or an offset"},
      {"offset_hour_24", "2024-10-15T11:35:00+2400", "offset must be"},
      {"offset_minute_60", "2024-10-15T11:35:00+0060", "offset must be"},
      {"text_after_offset", "2024-10-15T11:35:00+0100x", "unexpected characters"},
  };
  for (const auto& c : cases) {
    const auto parsed = Datetime::parse(c.text);
    ASSERT_FALSE(parsed.has_value()) << c.name;
    EXPECT_NE(parsed.error().find(c.message_part), std::string::npos) << c.name << ": " << parsed.error();
    EXPECT_TRUE(parsed.error().starts_with("invalid datetime \"")) << c.name << ": " << parsed.error();
  }
}

TEST(DatetimeCompare, ComparesInstantsWhateverTheOffset) {
  EXPECT_EQ(datetime("2024-10-15"), datetime("2024-10-15T01:00:00+0100"));
  EXPECT_LT(datetime("1970-01-01"), datetime("1970-01-02"));
  // 11:35 at +0100 is 10:35:00.000 UTC, one millisecond after the right side, although the clock
  // times are an hour apart.
  EXPECT_GT(datetime("2024-10-15T11:35:00.000+0100"), datetime("2024-10-15T10:34:59.999Z"));
}

TEST(DatetimeArithmetic, OffsetAndDurationSince) {
  EXPECT_EQ(datetime("2024-10-15").offset(duration("1h")), datetime("2024-10-15T01:00:00Z"));
  EXPECT_EQ(datetime("2024-10-15T00:18:00Z").offset(duration("42m")), datetime("2024-10-15T01:00:00Z"));
  EXPECT_EQ(datetime("2024-10-16T01:00:00Z").offset(duration("-1d")), datetime("2024-10-15T01:00:00Z"));
  EXPECT_EQ(datetime("2024-10-15T01:00:00Z").duration_since(datetime("2024-10-15")), duration("1h"));
  EXPECT_EQ(datetime("2024-10-14T23:18:00Z").duration_since(datetime("2024-10-15")), duration("-42m"));
  // Midnight at -0500 is 05:00 UTC on the 16th, 29 hours after the start of the 15th.
  EXPECT_EQ(datetime("2024-10-16T00:00:00-0500").duration_since(datetime("2024-10-15")), duration("1d5h"));
  // The extremes themselves are reachable; one step further is an error.
  EXPECT_EQ(at(0).offset(Duration::from_milliseconds(kMax)), at(kMax));
  EXPECT_EQ(at(0).offset(Duration::from_milliseconds(kMin)), at(kMin));
  EXPECT_EQ(at(kMin + 1).duration_since(at(0)), Duration::from_milliseconds(kMin + 1));
}

TEST(DatetimeArithmetic, OverflowIsAnError) {
  struct Case {
    std::string_view name;
    std::expected<Datetime, std::string> datetime_result;
  };
  // In huge_both_ways the true sum is -2^64, which wraps to exactly 0 in 64 bits. Without an
  // overflow check the result would look like a valid datetime, the epoch.
  const Case offsets[] = {
      {"past_the_latest", at(kMax).offset(duration("1ms"))},
      {"before_the_earliest", at(kMin).offset(duration("-1ms"))},
      {"huge_both_ways", at(kMin).offset(Duration::from_milliseconds(kMin))},
  };
  for (const auto& c : offsets) {
    ASSERT_FALSE(c.datetime_result.has_value()) << c.name;
    EXPECT_TRUE(c.datetime_result.error().starts_with("datetime overflow: ")) << c.datetime_result.error();
  }
  const auto since = at(kMin).duration_since(datetime("1970-01-02"));
  ASSERT_FALSE(since.has_value());
  EXPECT_TRUE(since.error().starts_with("duration overflow: ")) << since.error();
  // Subtracting -1 adds one to the largest count, so a difference can overflow upwards too.
  EXPECT_FALSE(at(kMax).duration_since(at(-1)).has_value());
}

// toDate rounds down to midnight UTC, also before the epoch; toTime is what
// is left, always in [0, 1 day).
TEST(DatetimeDayParts, SplitIntoDateAndTimeOfDay) {
  struct Case {
    std::string_view name;
    std::int64_t milliseconds;
    std::int64_t date;
    std::int64_t time;
  };
  // Rounding goes down, not towards zero: -1 belongs to the day starting at -86'400'000 and is
  // 86'399'999 ms into it, where truncation would give date 0 and time -1. The last row is the
  // first midnight after kMin, which itself lies 60'424'192 ms into its day.
  const Case cases[] = {
      {"epoch", 0, 0, 0},
      {"just_before_epoch", -1, -kDay, kDay - 1},
      {"noon_before_epoch", -kDay / 2, -kDay, kDay / 2},
      {"midnight_before_epoch", -kDay, -kDay, 0},
      {"latest_instant", kMax, 9'223'372'036'828'800'000, 25'975'807},
      {"first_representable_midnight", kMin + (kDay - 60'424'192), kMin + (kDay - 60'424'192), 0},
  };
  for (const auto& c : cases) {
    const Datetime instant = at(c.milliseconds);
    EXPECT_EQ(instant.to_date(), at(c.date)) << c.name;
    EXPECT_EQ(instant.to_time(), Duration::from_milliseconds(c.time)) << c.name;
  }
  EXPECT_EQ(datetime("2025-02-20T10:35:00Z").to_date(), datetime("2025-02-20"));
  EXPECT_EQ(datetime("2025-02-20T22:00:00-0500").to_date(), datetime("2025-02-21"));
  EXPECT_EQ(datetime("2025-02-20T10:35:00-0500").to_time(), duration("15h35m"));
  EXPECT_EQ(datetime("2025-02-20T22:00:00-0500").to_time(), duration("3h"));
}

// The midnight before kMin would be 60'424'192 ms below the smallest count, so to_date fails. The
// time of day still fits, so to_time must not depend on to_date succeeding.
TEST(DatetimeDayParts, EarliestDayHasNoRepresentableMidnight) {
  const auto date = at(kMin).to_date();
  ASSERT_FALSE(date.has_value());
  EXPECT_TRUE(date.error().starts_with("datetime overflow: ")) << date.error();
  EXPECT_EQ(at(kMin).to_time(), Duration::from_milliseconds(60'424'192));
}

TEST(DatetimeText, WritesUtcAndReadsBack) {
  struct Case {
    std::int64_t milliseconds;
    std::string_view text;
  };
  const Case cases[] = {
      {0, "1970-01-01T00:00:00.000Z"},
      {-1, "1969-12-31T23:59:59.999Z"},
      {1'728'992'100'123, "2024-10-15T11:35:00.123Z"},
      {-62'167'219'200'000, "0000-01-01T00:00:00.000Z"},
      {253'402'300'799'999, "9999-12-31T23:59:59.999Z"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(at(c.milliseconds).to_string(), c.text);
    EXPECT_EQ(datetime(c.text), at(c.milliseconds)) << c.text;
  }
  // Beyond the constructible years the year carries a sign.
  EXPECT_EQ(at(-62'167'219'200'001).to_string(), "-0001-12-31T23:59:59.999Z");
  EXPECT_EQ(at(253'402'300'800'000).to_string(), "+10000-01-01T00:00:00.000Z");
  EXPECT_EQ(at(kMin).to_string(), "-292275055-05-16T16:47:04.192Z");
  EXPECT_EQ(at(kMax).to_string(), "+292278994-08-17T07:12:55.807Z");
}

}  // namespace
}  // namespace halvern::cedar
