/*
 * Checks Decimal, a number kept as a signed 64-bit count of ten-thousandths, through its parsing,
 * ordering and printing. The parse tests compare with that raw count, so they do not depend on
 * printing; the last test starts from raw counts and goes to text and back. The ends of the range
 * appear in both directions, since an error in sign or overflow handling shows there first.
 */
#include "cedar/extensions/decimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace halvern::cedar {
namespace {

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

struct AcceptedCase {
  std::string_view name;
  std::string_view text;
  // The value times 10'000, so 1.5 is 15'000.
  std::int64_t raw;
};

TEST(DecimalParse, AcceptsCedarForms) {
  // The sign has to survive a whole part of zero: -0.0123 is -123. The smallest value has the
  // magnitude 2^63, one more than kMax, so it cannot be built as a positive int64 and then
  // negated.
  const AcceptedCase cases[] = {
      {"one_fraction_digit", "1.0", 10'000},
      {"negative", "-1.5", -15'000},
      {"three_fraction_digits", "123.456", 1'234'560},
      {"four_fraction_digits", "0.1234", 1'234},
      {"negative_small", "-0.0123", -123},
      {"zeros_everywhere", "00.000", 0},
      {"negative_zero_is_zero", "-0.0", 0},
      {"leading_zeros_cost_nothing", "0000000000000000000001.0", 10'000},
      {"largest", "922337203685477.5807", kMax},
      {"smallest", "-922337203685477.5808", kMin},
  };
  for (const auto& c : cases) {
    const auto parsed = Decimal::parse(c.text);
    ASSERT_TRUE(parsed.has_value()) << c.name << ": " << parsed.error();
    EXPECT_EQ(parsed->raw(), c.raw) << c.name;
  }
}

struct RefusedCase {
  std::string_view name;
  std::string_view text;
  std::string_view message_part;
};

TEST(DecimalParse, RefusesEverythingElse) {
  // The large values fail at different points. 1000000000000000.0 is 10^19 ten-thousandths, which
  // fits in an unsigned 64-bit integer but not in a signed one, while the whole part of
  // beyond_uint64 alone exceeds both.
  const RefusedCase cases[] = {
      {"empty", "", "expected a digit before"},
      {"no_point", "1234", "expected a '.'"},
      {"stray_point", "1.0.", "unexpected characters"},
      {"no_fraction", "1.", "expected a digit after"},
      {"no_whole_part", ".1", "expected a digit before"},
      {"letter_fraction", "1.a", "expected a digit after"},
      {"sign_only", "-.", "expected a digit before"},
      {"double_sign", "--1.0", "expected a digit before"},
      {"plus_sign", "+1.0", "expected a digit before"},
      {"leading_blank", " 1.0", "expected a digit before"},
      {"trailing_blank", "1.0 ", "unexpected characters"},
      {"comma", "1,0", "expected a '.'"},
      {"exponent", "1.0e1", "unexpected characters"},
      {"non_ascii_digits", "\u0661.\u0660", "expected a digit before"},
      {"five_fraction_digits", "0.12345", "more than 4 digits"},
      {"whole_part_too_large", "1000000000000000.0", "out of range"},
      {"one_above_largest", "922337203685477.5808", "out of range"},
      {"one_below_smallest", "-922337203685477.5809", "out of range"},
      {"beyond_uint64", "99999999999999999999999.0", "out of range"},
  };
  for (const auto& c : cases) {
    const auto parsed = Decimal::parse(c.text);
    ASSERT_FALSE(parsed.has_value()) << c.name;
    EXPECT_NE(parsed.error().find(c.message_part), std::string::npos) << c.name << ": " << parsed.error();
    EXPECT_TRUE(parsed.error().starts_with("invalid decimal \"")) << c.name << ": " << parsed.error();
  }
}

TEST(DecimalParse, MessageQuotesHostileTextSafely) {
  // A control byte, a quote and a backslash come first, and the message must show each one
  // escaped. The 200 nines after them make the input 203 bytes long, so a message below 200 bytes
  // must have been cut.
  const auto parsed = Decimal::parse(std::string("\x01\"\\") + std::string(200, '9'));
  ASSERT_FALSE(parsed.has_value());
  EXPECT_TRUE(parsed.error().starts_with("invalid decimal \"\\x01\\\"\\\\999")) << parsed.error();
  EXPECT_LT(parsed.error().size(), 200u) << "long input is cut in the message";
}

TEST(DecimalCompare, OrdersNumerically) {
  struct Case {
    std::string_view left;
    std::string_view right;
    std::strong_ordering expected;
  };
  // 0.1 against 0.09 is 1'000 against 900; comparing the fraction digits as whole numbers, 1 and
  // 9, would reverse it.
  const Case cases[] = {
      {"1.23", "1.24", std::strong_ordering::less},
      {"1.23", "1.23", std::strong_ordering::equal},
      {"123.45", "1.23", std::strong_ordering::greater},
      {"-1.23", "1.23", std::strong_ordering::less},
      {"-1.23", "-1.24", std::strong_ordering::greater},
      {"1.0", "1.0000", std::strong_ordering::equal},
      {"0.1", "0.09", std::strong_ordering::greater},
      {"-0.0001", "0.0", std::strong_ordering::less},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(*Decimal::parse(c.left) <=> *Decimal::parse(c.right), c.expected)
        << c.left << " vs " << c.right;
  }
}

TEST(DecimalText, IsCanonicalAndReadsBack) {
  struct Case {
    std::int64_t raw;
    std::string_view text;
  };
  // Four fraction digits are always written, so 123.456 prints as 123.4560. For -5'000 the whole
  // part is 0 and carries no sign, so the minus must be written separately.
  const Case cases[] = {
      {0, "0.0000"},           {1, "0.0001"},
      {-5'000, "-0.5000"},     {1'234'560, "123.4560"},
      {kMax, "922337203685477.5807"}, {kMin, "-922337203685477.5808"},
  };
  for (const auto& c : cases) {
    const Decimal value = Decimal::from_raw(c.raw);
    EXPECT_EQ(value.to_string(), c.text);
    EXPECT_EQ(Decimal::parse(value.to_string()), value) << c.text;
  }
}

}  // namespace
}  // namespace halvern::cedar
