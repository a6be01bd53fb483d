// Internal to the JSON reader: the byte cursor and the token scanners
// (literals, strings, numbers) that the pull Reader and the value builder
// share. Not for use outside src/platform/json_*.
//
// Positions: errors are placed either at the last consumed byte ("error") or
// at the next, looked-at byte ("peek_error"); line and column are computed
// from the byte offset only when an error is built, so the hot path carries
// no line bookkeeping.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "platform/json_error.h"
#include "platform/json_value.h"

namespace halvern::json::internal {

inline constexpr int kEnd = -1;  // "byte" returned at the end of the text

// A number exactly as written: non-negative integers unsigned, negative
// ones signed, everything else (fractions, exponents, beyond 64 bits) double.
struct Number {
  enum class Form : std::uint8_t { Unsigned, Signed, Floating };
  Form form = Form::Unsigned;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double d = 0.0;

  [[nodiscard]] Value to_value() const;
  [[nodiscard]] double to_double() const;
};

// How a string's \u escapes are checked: Strict refuses unpaired surrogates
// (strings that are kept); Lenient only checks the four hex digits (strings
// that are skipped, whose text is never used).
enum class Surrogates : std::uint8_t { Strict, Lenient };

class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  // Skips blank, tab, line feed and carriage return; returns the next byte
  // (not consumed) or kEnd.
  int skip_whitespace() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return static_cast<unsigned char>(c);
      ++pos_;
    }
    return kEnd;
  }
  [[nodiscard]] int peek() const {
    return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : kEnd;
  }
  void advance() { ++pos_; }
  [[nodiscard]] std::size_t offset() const { return pos_; }
  [[nodiscard]] std::string_view text() const { return text_; }

  // Errors positioned after the consumed bytes, at the next byte, or after
  // the first `consumed` bytes of the text.
  [[nodiscard]] Error error(std::string message) const { return error_after(pos_, std::move(message)); }
  [[nodiscard]] Error peek_error(std::string message) const;
  [[nodiscard]] Error error_after(std::size_t consumed, std::string message) const;

  // null, true or false; the cursor stands at its first byte.
  [[nodiscard]] std::expected<Value, Error> literal();

  // Strings: the cursor stands after the opening quote; on success it stands
  // after the closing quote.
  // Appends the unescaped text to `out`.
  [[nodiscard]] std::expected<void, Error> string_into(std::string& out);
  // A view of the text: into the input when it holds no escape, else into
  // `scratch` (overwritten).
  [[nodiscard]] std::expected<std::string_view, Error> string_view(std::string& scratch);
  [[nodiscard]] std::expected<void, Error> skip_string();

  // A number; the cursor stands at its '-' or first digit.
  [[nodiscard]] std::expected<Number, Error> number();
  // Steps over a number of any magnitude, checking only its grammar (with
  // the errors and positions of number()): a skipped value is never used, so
  // a magnitude beyond the double range is no error there.
  [[nodiscard]] std::expected<void, Error> skip_number();

 private:
  template <typename Sink>
  std::expected<void, Error> scan_string(Sink& sink, Surrogates surrogates);
  template <typename Sink>
  std::expected<void, Error> scan_escape(Sink& sink, Surrogates surrogates);
  std::expected<std::uint16_t, Error> hex_escape();
  std::expected<bool, Error> exponent(bool all_digits_zero);
  [[nodiscard]] std::expected<Number, Error> floating(std::size_t start) const;

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace halvern::json::internal
