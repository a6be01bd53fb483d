// Cedar `decimal`: a fixed-point number with exactly four fraction digits.
//
// The value is held as an int64 count of ten-thousandths, so the range is
// -922337203685477.5808 ..= 922337203685477.5807. Values are immutable,
// trivially copyable and safe to share between threads.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace halvern::cedar {

class Decimal {
 public:
  static constexpr int kFractionDigits = 4;
  static constexpr std::int64_t kScale = 10'000;

  // Cedar's `decimal("...")`: an optional '-', one or more ASCII digits, a
  // '.', then 1 to 4 ASCII digits; nothing else (no '+', blanks or
  // exponent). Fails with a message naming the text when the form is wrong
  // or the value is outside the range above. Linear in the text's length.
  [[nodiscard]] static std::expected<Decimal, std::string> parse(std::string_view text);

  // The value whose ten-thousandths count is `raw` (every int64 is valid).
  [[nodiscard]] static constexpr Decimal from_raw(std::int64_t raw) noexcept { return Decimal(raw); }

  // The value times 10,000.
  [[nodiscard]] constexpr std::int64_t raw() const noexcept { return raw_; }

  // Canonical text, which parse() reads back to the same value: the whole
  // part, '.', and all four fraction digits ("-1.5000", "0.0001").
  [[nodiscard]] std::string to_string() const;

  // Numeric order: lessThan, lessThanOrEqual, greaterThan and
  // greaterThanOrEqual, and Cedar's `==` ("1.0" equals "1.0000").
  friend constexpr auto operator<=>(Decimal, Decimal) = default;
  friend constexpr bool operator==(Decimal, Decimal) = default;

 private:
  constexpr explicit Decimal(std::int64_t raw) noexcept : raw_(raw) {}
  std::int64_t raw_ = 0;
};

}  // namespace halvern::cedar

template <>
struct std::hash<halvern::cedar::Decimal> {
  std::size_t operator()(halvern::cedar::Decimal d) const noexcept {
    return std::hash<std::int64_t>{}(d.raw());
  }
};
