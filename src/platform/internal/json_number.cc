// Number scanning.
//
// The grammar is checked byte by byte so that every error lands on the byte
// the usual Rust reader reports. Integers without fraction or exponent stay
// exact: non-negative ones as unsigned 64-bit, negative ones as signed 64-bit.
// Everything else, integers beyond 64 bits and "-0" included, is a double,
// converted exactly by Clinger's fast path when it applies and otherwise
// with std::from_chars (both correctly rounded). A double whose
// magnitude is too large is refused ("number out of range"); one too small
// becomes zero with its sign. A skipped number is only checked against the
// grammar, with the same errors at the same bytes.
//
// Tests: tests/platform/json_reader_test.cc (number kinds, ranges, errors).
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/internal/json_cursor.h"
#include "platform/result_macros.h"

namespace halvern::json::internal {
namespace {

constexpr bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Whether significand * 10 + digit exceeds the u64 range.
constexpr bool overflows_u64(std::uint64_t significand, unsigned digit) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  return significand > kMax / 10 || (significand == kMax / 10 && digit > kMax % 10);
}

Number double_number(double value) {
  Number n;
  n.form = Number::Form::Floating;
  n.d = value;
  return n;
}

// For a decimal text outside the double range: whether it is too large (as
// opposed to too small). Such a text is at least 1e308 or below 1e-320, so
// the decimal exponent of its first significant digit decides.
bool is_too_large(std::string_view text) {
  std::size_t i = text.front() == '-' ? 1 : 0;
  const bool integer_part_nonzero = text[i] != '0';  // no leading zeros in JSON
  std::int64_t lead = -1;                             // exponent of the first significant digit
  while (i < text.size() && is_digit(text[i])) {
    if (integer_part_nonzero) ++lead;
    ++i;
  }
  if (!integer_part_nonzero && i < text.size() && text[i] == '.') {
    ++i;
    for (std::int64_t k = 1; i < text.size() && is_digit(text[i]) && text[i] == '0'; ++i) lead = -++k;
  }
  while (i < text.size() && (is_digit(text[i]) || text[i] == '.')) ++i;
  std::int64_t exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    const bool negative = text[i] == '-';
    if (text[i] == '-' || text[i] == '+') ++i;
    for (; i < text.size(); ++i) exponent = exponent * 10 + (text[i] - '0');  // below 2^31
    if (negative) exponent = -exponent;
  }
  return lead + exponent > 0;
}

// Clinger's fast path: a significand below 2^53 scaled by an exact power of
// ten up to 1e22 is rounded once, so the result is correctly rounded. Covers
// the usual short decimals ("12.5", "0.87") without the general conversion.
std::optional<double> exact_small_decimal(std::string_view literal) {
  static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  constexpr std::uint64_t kExactLimit = std::uint64_t{1} << 53;
  constexpr int kMaxPower = 22;
  std::size_t i = literal.front() == '-' ? 1 : 0;
  std::uint64_t significand = 0;
  int exponent = 0;
  bool in_fraction = false;
  for (; i < literal.size() && (is_digit(literal[i]) || literal[i] == '.'); ++i) {
    if (literal[i] == '.') {
      in_fraction = true;
      continue;
    }
    significand = significand * 10 + static_cast<unsigned>(literal[i] - '0');
    if (significand >= kExactLimit) return std::nullopt;
    if (in_fraction) --exponent;
  }
  if (i < literal.size()) {  // 'e' or 'E', an optional sign, digits
    ++i;
    const bool negative = literal[i] == '-';
    if (literal[i] == '-' || literal[i] == '+') ++i;
    int written = 0;
    for (; i < literal.size(); ++i) {
      written = written * 10 + (literal[i] - '0');
      if (written > 2 * kMaxPower + 20) return std::nullopt;
    }
    exponent += negative ? -written : written;
  }
  if (exponent < -kMaxPower || exponent > kMaxPower) return std::nullopt;
  const double magnitude = static_cast<double>(significand);
  const double value = exponent >= 0 ? magnitude * kPowersOfTen[exponent] : magnitude / kPowersOfTen[-exponent];
  return literal.front() == '-' ? -value : value;
}

}  // namespace

Value Number::to_value() const {
  switch (form) {
    case Form::Unsigned: return Value(u);
    case Form::Signed: return Value(i);
    case Form::Floating: return Value(d);
  }
  return Value(d);
}

double Number::to_double() const {
  switch (form) {
    case Form::Unsigned: return static_cast<double>(u);
    case Form::Signed: return static_cast<double>(i);
    case Form::Floating: return d;
  }
  return d;
}

std::expected<Number, Error> Cursor::number() {
  const std::size_t start = pos_;
  const bool negative = peek() == '-';
  if (negative) ++pos_;
  if (pos_ == text_.size()) return std::unexpected(error("EOF while parsing a value"));

  const char first = text_[pos_++];
  std::uint64_t significand = 0;
  bool fits = true;
  bool all_digits_zero = first == '0';
  if (first == '0') {
    if (is_digit(peek())) return std::unexpected(peek_error("invalid number"));
  } else if (first >= '1' && first <= '9') {
    significand = static_cast<std::uint64_t>(first - '0');
    while (is_digit(peek())) {
      const auto digit = static_cast<unsigned>(text_[pos_++] - '0');
      fits = fits && !overflows_u64(significand, digit);
      if (fits) significand = significand * 10 + digit;
    }
  } else {
    return std::unexpected(error("invalid number"));
  }

  bool integral = fits;
  if (peek() == '.') {
    ++pos_;
    const std::size_t fraction_start = pos_;
    while (is_digit(peek())) {
      all_digits_zero = all_digits_zero && text_[pos_] == '0';
      ++pos_;
    }
    if (pos_ == fraction_start) {
      return std::unexpected(peek_error(peek() == kEnd ? "EOF while parsing a value" : "invalid number"));
    }
    integral = false;
  }
  if (peek() == 'e' || peek() == 'E') {
    ++pos_;
    HALVERN_ASSIGN_OR_RETURN(const auto vanishes, exponent(all_digits_zero));
    if (vanishes) return double_number(negative ? -0.0 : 0.0);
    integral = false;
  }

  if (!integral) return floating(start);
  Number n;
  if (!negative) {
    n.form = Number::Form::Unsigned;
    n.u = significand;
  } else if (significand == 0 || significand > std::uint64_t{1} << 63) {
    n = double_number(-static_cast<double>(significand));  // "-0" keeps its sign as a double
  } else {
    n.form = Number::Form::Signed;
    n.i = static_cast<std::int64_t>(0 - significand);  // modular: 2^63 gives i64 min
  }
  return n;
}

std::expected<void, Error> Cursor::skip_number() {
  if (peek() == '-') ++pos_;
  if (pos_ == text_.size()) return std::unexpected(error("EOF while parsing a value"));
  const char first = text_[pos_++];
  if (first == '0') {
    if (is_digit(peek())) return std::unexpected(peek_error("invalid number"));
  } else if (first >= '1' && first <= '9') {
    while (is_digit(peek())) ++pos_;
  } else {
    return std::unexpected(error("invalid number"));
  }
  if (peek() == '.') {
    ++pos_;
    const std::size_t fraction_start = pos_;
    while (is_digit(peek())) ++pos_;
    if (pos_ == fraction_start) {
      return std::unexpected(peek_error(peek() == kEnd ? "EOF while parsing a value" : "invalid number"));
    }
  }
  if (peek() == 'e' || peek() == 'E') {
    ++pos_;
    // Read as if every digit were zero, the one case in which exponent()
    // checks no magnitude: its grammar and errors are all that is wanted.
    HALVERN_RETURN_IF_ERROR(exponent(/*all_digits_zero=*/true));
  }
  return {};
}

// After 'e' or 'E'. Returns true when the exponent is so negative (or the
// digits all zero) that the value is zero; refuses a huge positive exponent.
std::expected<bool, Error> Cursor::exponent(bool all_digits_zero) {
  bool positive = true;
  if (peek() == '+' || peek() == '-') positive = text_[pos_++] == '+';
  if (pos_ == text_.size()) return std::unexpected(error("EOF while parsing a value"));
  if (!is_digit(text_[pos_++])) return std::unexpected(error("invalid number"));
  std::int32_t value = text_[pos_ - 1] - '0';
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  while (is_digit(peek())) {
    const int digit = text_[pos_++] - '0';
    if (value > kMax / 10 || (value == kMax / 10 && digit > kMax % 10)) {
      if (!all_digits_zero && positive) return std::unexpected(error("number out of range"));
      while (is_digit(peek())) ++pos_;
      return true;
    }
    value = value * 10 + digit;
  }
  return false;
}

std::expected<Number, Error> Cursor::floating(std::size_t start) const {
  const std::string_view literal = text_.substr(start, pos_ - start);
  if (const auto exact = exact_small_decimal(literal)) return double_number(*exact);
  double value = 0.0;
  const auto [end, ec] = std::from_chars(literal.data(), literal.data() + literal.size(), value);
  if (ec == std::errc::result_out_of_range) {
    if (is_too_large(literal)) return std::unexpected(error("number out of range"));
    value = literal.front() == '-' ? -0.0 : 0.0;
  } else if (ec != std::errc() || end != literal.data() + literal.size() || std::isinf(value)) {
    return std::unexpected(error("number out of range"));  // not reached for checked literals
  }
  return double_number(value);
}

}  // namespace halvern::json::internal
