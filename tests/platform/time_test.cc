#include "platform/time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace halvern {
namespace {

constexpr std::int64_t k2025 = 1'735'689'600;  // 2025-01-01T00:00:00Z

// One row of the parse table. The name becomes part of the test's name, so it must be unique in
// its table and made of letters, digits or underscores.
struct ParseCase {
  const char* name;
  std::string text;
  std::string expected;  // the instant written back with "Z", or the error message
};

class ParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, ReadsOrRefuses) {
  const ParseCase& c = GetParam();
  auto parsed = parse_rfc3339(c.text);
  // Success and failure fold into one string, so a row that expects an error cannot pass by
  // parsing, and a mismatch shows the instant or message that came instead.
  const std::string got = parsed ? format_rfc3339_z(*parsed) : parsed.error();
  EXPECT_EQ(got, c.expected) << c.text;
}

// The messages are matched word for word, so a change of wording in the parser must be made here
// as well.
const char* kInvalid = "input contains invalid characters";
const char* kShort = "premature end of input";
const char* kRange = "input is out of range";
const char* kTrailing = "trailing input";

// The offset is subtracted to reach UTC: 23:30 at -01:45 is 01:15 the next day. Digits past the
// ninth are cut, not rounded: .1234567899 gives .123456789. Some rows fix which error wins: month
// 13 is refused before the xx after it is looked at, but February 30 followed by Zx reports
// trailing input, so a day is checked against the length of its month only after the end of the
// text.
INSTANTIATE_TEST_SUITE_P(
    Rfc3339, ParseTest,
    testing::Values(
        ParseCase{"Zulu", "2025-01-01T08:00:00Z", "2025-01-01T08:00:00Z"},
        ParseCase{"BlankAndOffset", "2025-01-01 10:00:00+02:00", "2025-01-01T08:00:00Z"},
        ParseCase{"LowerCaseUtcWord", "2025-01-01t08:00:00utc", "2025-01-01T08:00:00Z"},
        ParseCase{"MixedCaseUtcWord", "2025-01-01T08:00:00uTc", "2025-01-01T08:00:00Z"},
        ParseCase{"LowerZ", "2025-01-01T08:00:00z", "2025-01-01T08:00:00Z"},
        ParseCase{"OffsetCrossesYear", "2025-01-01T00:00:00+02:00", "2024-12-31T22:00:00Z"},
        ParseCase{"NegativeOffset", "2024-12-31T23:30:00-01:45", "2025-01-01T01:15:00Z"},
        ParseCase{"UnicodeMinus", "2024-12-31T23:30:00\u221201:45", "2025-01-01T01:15:00Z"},
        ParseCase{"NegativeZeroOffset", "2025-01-01T08:00:00-00:00", "2025-01-01T08:00:00Z"},
        ParseCase{"Millis", "2025-01-01T08:00:00.25Z", "2025-01-01T08:00:00.250Z"},
        ParseCase{"Micros", "2025-01-01T08:00:00.1205Z", "2025-01-01T08:00:00.120500Z"},
        ParseCase{"Nanos", "2025-01-01T08:00:00.000000001Z", "2025-01-01T08:00:00.000000001Z"},
        ParseCase{"FractionBeyondNanosDropped", "2025-01-01T08:00:00.1234567899Z",
                  "2025-01-01T08:00:00.123456789Z"},
        ParseCase{"LeapSecond", "2016-12-31T23:59:60Z", "2016-12-31T23:59:60Z"},
        ParseCase{"LeapSecondWithFraction", "2016-12-31T23:59:60.5Z", "2016-12-31T23:59:60.500Z"},
        ParseCase{"LeapDay", "2024-02-29T00:00:00Z", "2024-02-29T00:00:00Z"},
        ParseCase{"YearZeroToMinusOne", "0000-01-01T00:00:00+01:00", "-0001-12-31T23:00:00Z"},
        ParseCase{"Year9999ToTenThousand", "9999-12-31T23:00:00-02:00", "+10000-01-01T01:00:00Z"},
        ParseCase{"Empty", "", kShort},
        ParseCase{"NoOffset", "2025-01-01T08:00:00", kShort},
        ParseCase{"DateOnly", "2025-01-01", kShort},
        ParseCase{"DotWithoutDigits", "2025-01-01T08:00:00.Z", kInvalid},
        ParseCase{"CutUtcWord", "2025-01-01T08:00:00ut", kInvalid},
        ParseCase{"SlashDate", "2025/01/01T08:00:00Z", kInvalid},
        ParseCase{"ShortYear", "925-01-01T08:00:00Z", kInvalid},
        ParseCase{"WrongSeparator", "2025-01-01x08:00:00Z", kInvalid},
        ParseCase{"OffsetWithoutColon", "2025-01-01T08:00:00+0200", kInvalid},
        ParseCase{"OffsetHoursOnly", "2025-01-01T08:00:00+02", kShort},
        ParseCase{"BadOffsetSign", "2025-01-01T08:00:00*02:00", kInvalid},
        ParseCase{"Month13", "2025-13-01T08:00:00Z", kRange},
        ParseCase{"Day0", "2025-01-00T08:00:00Z", kRange},
        ParseCase{"Hour24", "2025-01-01T24:00:00Z", kRange},
        ParseCase{"Second61", "2025-01-01T08:00:61Z", kRange},
        ParseCase{"OffsetHour24", "2025-01-01T08:00:00+24:00", kRange},
        ParseCase{"OffsetMinute60", "2025-01-01T08:00:00+01:60", kRange},
        ParseCase{"RangeBeforeBadCharacter", "2025-13-xx", kRange},
        ParseCase{"TrailingText", "2025-01-01T08:00:00Zx", kTrailing},
        ParseCase{"TrailingBlank", "2025-01-01T08:00:00Z ", kTrailing},
        ParseCase{"February30", "2025-02-30T08:00:00Z", kRange},
        ParseCase{"April31", "2025-04-31T08:00:00Z", kRange},
        ParseCase{"February29NotLeap", "2100-02-29T08:00:00Z", kRange},
        ParseCase{"TrailingBeforeBadDay", "2025-02-30T08:00:00Zx", kTrailing}),
    [](const auto& info) { return std::string(info.param.name); });

struct FormatCase {
  const char* name;
  // Seconds from 1970 and nanoseconds; 1'000'000'000 nanoseconds or more mean a leap second, held
  // on second 59 and written as 60.
  UtcTime time;
  std::string z_form;
  std::string offset_form;
};

class FormatTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, WritesBothStyles) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(format_rfc3339_z(c.time), c.z_form);
  EXPECT_EQ(format_rfc3339_offset(c.time), c.offset_form);
  // Within the four-digit years the record style reads back to the same instant.
  const bool signed_year = c.z_form[0] == '+' || c.z_form[0] == '-';
  // The parser takes four year digits without a sign, so a text such as +10000-01-01T00:00:00Z is
  // written but does not read back.
  if (!signed_year) {
    EXPECT_EQ(parse_rfc3339(c.z_form), c.time);
  }
}

// The fraction grows in steps of three digits until it is exact: 120'000'000 gives .120,
// 120'500'000 gives .120500, 1 gives .000000001, and zero leaves it out. Years outside 0000 to
// 9999 carry a sign, and short ones are still padded to four digits, as in -0001.
INSTANTIATE_TEST_SUITE_P(
    Rfc3339, FormatTest,
    testing::Values(
        FormatCase{"Epoch", {0, 0}, "1970-01-01T00:00:00Z", "1970-01-01T00:00:00+00:00"},
        FormatCase{"WholeMillis", {k2025, 120'000'000}, "2025-01-01T00:00:00.120Z",
                   "2025-01-01T00:00:00.120+00:00"},
        FormatCase{"WholeMicros", {k2025, 120'500'000}, "2025-01-01T00:00:00.120500Z",
                   "2025-01-01T00:00:00.120500+00:00"},
        FormatCase{"OneNano", {k2025, 1}, "2025-01-01T00:00:00.000000001Z",
                   "2025-01-01T00:00:00.000000001+00:00"},
        FormatCase{"LeapSecond", {k2025 - 1, 1'000'000'000}, "2024-12-31T23:59:60Z",
                   "2024-12-31T23:59:60+00:00"},
        FormatCase{"BeforeEpoch", {-1, 0}, "1969-12-31T23:59:59Z", "1969-12-31T23:59:59+00:00"},
        FormatCase{"YearMinusOne", {-62'167'222'800, 0}, "-0001-12-31T23:00:00Z",
                   "-0001-12-31T23:00:00+00:00"},
        FormatCase{"YearTenThousand", {253'402'300'800, 0}, "+10000-01-01T00:00:00Z",
                   "+10000-01-01T00:00:00+00:00"},
        FormatCase{"SupportedMinimum", {kMinSupportedSeconds, 0}, "-262144-01-01T00:00:00Z",
                   "-262144-01-01T00:00:00+00:00"},
        FormatCase{"SupportedMaximum", {kMaxSupportedSeconds, 999'999'999},
                   "+262143-12-31T23:59:59.999999999Z", "+262143-12-31T23:59:59.999999999+00:00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(FormatTest, HoldsTheRecordStyleInPlace) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(format_rfc3339_z_text(c.time).view(), c.z_form);
}

// The in-place text at the edges of its digit writers: fractions whose
// trailing zeros pick three, six or nine digits, year and day boundaries,
// and the longest texts any instant gives.
TEST(Rfc3339, InPlaceTextAtDigitBoundaries) {
  // Nanoseconds count forward even before 1970: {-1, 500'000'000} is half a second before the
  // epoch and reads 23:59:59.500. With 1'999'999'000, the first 1'000'000'000 selects second 60
  // and the rest gives .999999.
  const struct {
    UtcTime time;
    std::string_view text;
  } cases[] = {
      {{0, 0}, "1970-01-01T00:00:00Z"},
      {{0, 1'000'000}, "1970-01-01T00:00:00.001Z"},
      {{0, 10'000}, "1970-01-01T00:00:00.000010Z"},
      {{0, 100}, "1970-01-01T00:00:00.000000100Z"},
      {{0, 999'999'999}, "1970-01-01T00:00:00.999999999Z"},
      {{k2025 - 1, 999'000'000}, "2024-12-31T23:59:59.999Z"},
      {{k2025 - 1, 1'999'999'000}, "2024-12-31T23:59:60.999999Z"},
      {{-1, 500'000'000}, "1969-12-31T23:59:59.500Z"},
      {{-86'401, 0}, "1969-12-30T23:59:59Z"},
      {{951'782'400, 0}, "2000-02-29T00:00:00Z"},
      {{kFirstFourDigitYearSeconds, 0}, "0000-01-01T00:00:00Z"},
      {{kFirstFourDigitYearSeconds - 1, 0}, "-0001-12-31T23:59:59Z"},
      {{kLastFourDigitYearSeconds, 999'999'999}, "9999-12-31T23:59:59.999999999Z"},
      {{kLastFourDigitYearSeconds + 1, 0}, "+10000-01-01T00:00:00Z"},
      {{std::numeric_limits<std::int64_t>::max(), 999'999'999}, "+292277026596-12-04T15:30:07.999999999Z"},
      {{std::numeric_limits<std::int64_t>::min(), 0}, "-292277022657-01-27T08:29:52Z"},
  };
  for (const auto& c : cases) {
    const Rfc3339Text text = format_rfc3339_z_text(c.time);
    EXPECT_EQ(text.view(), c.text) << c.time.seconds << "s " << c.time.nanos << "ns";
    EXPECT_EQ(format_rfc3339_z(c.time), c.text);
  }
}

struct AddCase {
  const char* name;
  UtcTime start;
  std::int64_t seconds;
  std::optional<UtcTime> expected;
};

class AddSecondsTest : public testing::TestWithParam<AddCase> {};

TEST_P(AddSecondsTest, AddsOrRefuses) {
  const AddCase& c = GetParam();
  EXPECT_EQ(add_seconds(c.start, c.seconds), c.expected);
}

constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();

// A leap second counts as a second that passes. From 23:59:60.3, ten seconds on is 00:00:09.3,
// since 0.7 of them go to reach midnight, and ten seconds back is 23:59:50.3. In the fields that
// is k2025 - 1 + 10 = k2025 + 9 forward, but k2025 - 1 - 10 + 1 = k2025 - 10 backward. A sum past
// either bound is refused, not clamped, and the last two rows would overflow int64 if added before
// any check.
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, AddSecondsTest,
    testing::Values(
        AddCase{"Forward", {k2025, 5}, 3600, UtcTime{k2025 + 3600, 5}},
        AddCase{"Backward", {k2025, 5}, -86'400, UtcTime{k2025 - 86'400, 5}},
        AddCase{"Zero", {k2025, 5}, 0, UtcTime{k2025, 5}},
        AddCase{"LeapSecondForward", {k2025 - 1, 1'300'000'000}, 10, UtcTime{k2025 + 9, 300'000'000}},
        AddCase{"LeapSecondBackward", {k2025 - 1, 1'300'000'000}, -10, UtcTime{k2025 - 10, 300'000'000}},
        AddCase{"ToMaximum", {kMaxSupportedSeconds - 1, 0}, 1, UtcTime{kMaxSupportedSeconds, 0}},
        AddCase{"PastMaximum", {kMaxSupportedSeconds, 0}, 1, std::nullopt},
        AddCase{"PastMinimum", {kMinSupportedSeconds, 0}, -1, std::nullopt},
        AddCase{"OverflowUp", {k2025, 0}, kMax64, std::nullopt},
        AddCase{"OverflowDown", {-k2025, 0}, kMin64, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Any instant can be written, even far outside the supported range, without
// overflowing (the sanitizer build checks the arithmetic).
TEST(Rfc3339, WritesExtremeInstants) {
  const std::string latest = format_rfc3339_z({std::numeric_limits<std::int64_t>::max(), 999'999'999});
  const std::string earliest = format_rfc3339_z({std::numeric_limits<std::int64_t>::min(), 0});
  EXPECT_EQ(latest.front(), '+');
  EXPECT_TRUE(latest.ends_with(".999999999Z")) << latest;
  EXPECT_EQ(earliest.front(), '-');
  EXPECT_TRUE(earliest.ends_with("Z")) << earliest;
}

// Exactly the instants written with a four-digit year read back; an offset
// can move a parsed text one year past either end.
TEST(Rfc3339, FourDigitUtcYearsAreExactlyTheOnesThatReadBack) {
  // The false rows leave the four-digit years through their offset: +00:30 puts the start of year
  // 0000 back into year -1, and -00:01 moves 9999-12-31T23:59:59 to 00:00:59 in year 10000. The
  // leap second stays in 9999 because it is held on second 59.
  const struct {
    std::string_view text;
    bool four_digits;
  } cases[] = {
      {"0000-01-01T00:00:00Z", true},       {"9999-12-31T23:59:59.999999999Z", true},
      {"9999-12-31T23:59:60Z", true},       {"0000-01-01T00:00:00+00:30", false},
      {"9999-12-31T23:59:59-00:01", false}, {"9999-12-31T23:30:00-23:59", false},
  };
  for (const auto& c : cases) {
    const auto time = parse_rfc3339(c.text);
    // Fatal, because the next lines dereference the result.
    ASSERT_TRUE(time.has_value()) << c.text;
    EXPECT_EQ(has_four_digit_utc_year(*time), c.four_digits) << c.text;
    EXPECT_EQ(parse_rfc3339(format_rfc3339_z(*time)).has_value(), c.four_digits) << c.text;
  }
}

TEST(CivilCalendar, RoundTripsAcrossErasAndLeapRules) {
  // Of the century years 1900 and 2000 only the second, divisible by 400, is a leap year. The
  // negative years expose division that truncates toward zero, and the outermost two are the first
  // and last supported years.
  for (std::int64_t year : {-262'144LL, -401LL, -1LL, 0LL, 1LL, 1900LL, 2000LL, 2024LL, 9999LL, 262'143LL}) {
    for (unsigned month = 1; month <= 12; ++month) {
      const unsigned last = days_in_month(year, month);
      for (unsigned day : {1U, last}) {
        const CivilDate date{year, month, day};
        EXPECT_EQ(civil_from_days(days_from_civil(year, month, day)), date) << year << "-" << month;
      }
    }
  }
  EXPECT_EQ(days_in_month(2000, 2), 29U);
  EXPECT_EQ(days_in_month(1900, 2), 28U);
  // A round trip would still hold if both conversions were off by the same number of days; this
  // ties day 0 to the epoch.
  EXPECT_EQ(days_from_civil(1970, 1, 1), 0);
}

TEST(CivilCalendar, DayNumbersAndDatesAreInverse) {
  // Starts from the day number, where the test above starts from the date. The long loop below
  // asserts, so a broken conversion stops at its first wrong day and does not report up to
  // 5'880'001 of them.
  const auto round_trip = [](std::int64_t day) {
    const CivilDate date = civil_from_days(day);
    return days_from_civil(date.year, date.month, date.day);
  };
  // Every day from 4000 BCE to 12000 CE, then the days of the extreme int64
  // millisecond counts (Cedar datetimes) and of years near 2^40.
  for (std::int64_t day = -2'180'000; day <= 3'700'000; ++day) ASSERT_EQ(round_trip(day), day);
  for (const std::int64_t day : {-106'751'991'168LL, 106'751'991'168LL, -401'000'000'000'000LL,
                                  401'000'000'000'000LL}) {
    EXPECT_EQ(round_trip(day), day);
  }
}

// C++ division truncates, so -7 / 2 is -3 with remainder -1; here it must be -4 and 1. The
// remainder takes the divisor's sign: 7 by -2 gives -4 and -1, as -4 * -2 - 1 = 7. Second -1 by
// 86'400 gives day -1 and second 86'399, the last one of 1969.
TEST(FloorDivision, RoundsTowardNegativeInfinity) {
  struct Case {
    std::int64_t value;
    std::int64_t divisor;
    std::int64_t quotient;
    std::int64_t remainder;
  };
  const Case cases[] = {
      {7, 2, 3, 1}, {-7, 2, -4, 1}, {-8, 2, -4, 0}, {-1, 86'400, -1, 86'399}, {7, -2, -4, -1}, {0, 5, 0, 0},
      // The extremes of int64 milliseconds (the sanitizer build checks for overflow).
      {std::numeric_limits<std::int64_t>::min(), 86'400'000, -106'751'991'168, 60'424'192},
      {std::numeric_limits<std::int64_t>::max(), 86'400'000, 106'751'991'167, 25'975'807},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(floor_div(c.value, c.divisor), c.quotient) << c.value << " / " << c.divisor;
    EXPECT_EQ(floor_mod(c.value, c.divisor), c.remainder) << c.value << " % " << c.divisor;
  }
}

TEST(ManualClock, MovesOnlyWhenTold) {
  ManualClock clock(UtcTime{k2025, 900'000'000});
  EXPECT_EQ(clock.now(), (UtcTime{k2025, 900'000'000}));
  // 900'000'000 + 200'000'000 passes a full second, so one is carried and 100'000'000 remains.
  clock.advance_nanos(200'000'000);
  EXPECT_EQ(clock.now(), (UtcTime{k2025 + 1, 100'000'000}));
  EXPECT_EQ(clock.monotonic_nanos(), 200'000'000);
  // Going 1.2 s back from k2025 + 1.1 s lands 0.1 s before k2025, held as k2025 - 1 and
  // 900'000'000, so the nanoseconds stay non-negative.
  clock.advance_nanos(-1'200'000'000);
  EXPECT_EQ(clock.now(), (UtcTime{k2025 - 1, 900'000'000}));
  EXPECT_EQ(clock.monotonic_nanos(), 200'000'000);  // never backwards
  clock.set(UtcTime{0, 0});
  EXPECT_EQ(clock.now(), (UtcTime{0, 0}));
  EXPECT_EQ(clock.monotonic_nanos(), 200'000'000);
}

TEST(SystemClock, ReadsAPlausibleTimeAndAMonotonicCounter) {
  const UtcTime now = utc_now();
  // 366 days before k2025 is 2024-01-01, since 2024 has a leap day; a machine whose clock is set
  // right is past it.
  EXPECT_GT(now.seconds, k2025 - 366 * 86'400);
  EXPECT_LT(now.nanos, 1'000'000'000U);
  const auto first = SystemClock::instance().monotonic_nanos();
  // Two reads may fall on the same count, so equality is allowed.
  EXPECT_LE(first, SystemClock::instance().monotonic_nanos());
}

}  // namespace
}  // namespace halvern
