// decimal("...") reading and writing.
//
// The text is read in one pass: sign, whole digits, '.', 1 to 4 fraction
// digits. The magnitude is built as an unsigned count of ten-thousandths and
// checked against 2^63 - 1 (positive) or 2^63 (negative) before the sign is
// applied, so the full int64 range, INT64_MIN included, is reachable without
// signed overflow. Covered by tests/cedar/extension_decimal_test.cc.
#include "cedar/extensions/decimal.h"

#include <limits>

#include "cedar/extensions/internal/text_scan.h"
#include "platform/str_cat.h"

namespace halvern::cedar {
namespace {

using extensions::internal::digits_value_at_most;
using extensions::internal::invalid_text;
using extensions::internal::TextCursor;

constexpr std::string_view kTypeName = "decimal";
constexpr std::uint64_t kMaxPositiveMagnitude = std::numeric_limits<std::int64_t>::max();
constexpr std::uint64_t kMaxNegativeMagnitude = kMaxPositiveMagnitude + 1;

// 10^(kFractionDigits - n): scales n fraction digits to ten-thousandths.
constexpr std::uint64_t fraction_scale(std::size_t digit_count) {
  std::uint64_t scale = 1;
  for (std::size_t i = digit_count; i < Decimal::kFractionDigits; ++i) scale *= 10;
  return scale;
}

}  // namespace

std::expected<Decimal, std::string> Decimal::parse(std::string_view text) {
  TextCursor cursor(text);
  const bool negative = cursor.consume('-');
  const std::string_view whole_digits = cursor.digit_run();
  if (whole_digits.empty()) return invalid_text(kTypeName, text, "expected a digit before the '.'");
  if (!cursor.consume('.')) return invalid_text(kTypeName, text, "expected a '.' after the whole part");
  const std::string_view fraction_digits = cursor.digit_run();
  if (fraction_digits.empty()) return invalid_text(kTypeName, text, "expected a digit after the '.'");
  if (!cursor.at_end()) return invalid_text(kTypeName, text, "unexpected characters after the number");
  if (fraction_digits.size() > kFractionDigits) {
    return invalid_text(kTypeName, text, "more than 4 digits after the '.'");
  }

  const std::uint64_t limit = negative ? kMaxNegativeMagnitude : kMaxPositiveMagnitude;
  const auto overflow = [&] {
    return invalid_text(kTypeName, text,
                        "out of range -922337203685477.5808 to 922337203685477.5807");
  };
  const auto whole = digits_value_at_most(whole_digits, limit / kScale);
  if (!whole) return overflow();
  // Fraction digits are at most 4, so the value and its scaling are small.
  const auto fraction = *digits_value_at_most(fraction_digits, kScale) *
                        fraction_scale(fraction_digits.size());
  const std::uint64_t scaled_whole = *whole * kScale;
  if (fraction > limit - scaled_whole) return overflow();
  const std::uint64_t magnitude = scaled_whole + fraction;

  // Two's complement negation of a magnitude up to 2^63 is exact.
  const auto raw = negative ? static_cast<std::int64_t>(0 - magnitude)
                            : static_cast<std::int64_t>(magnitude);
  return Decimal(raw);
}

std::string Decimal::to_string() const {
  // Work on the unsigned magnitude so INT64_MIN needs no special case.
  const bool negative = raw_ < 0;
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(raw_) : static_cast<std::uint64_t>(raw_);
  std::string fraction = std::to_string(magnitude % kScale);
  fraction.insert(0, kFractionDigits - fraction.size(), '0');
  return str_cat(negative ? "-" : "", magnitude / kScale, ".", fraction);
}

}  // namespace halvern::cedar
