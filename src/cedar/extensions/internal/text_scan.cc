/*
 * Reads digits out of ASCII text and builds the error for input that is refused. The cursor
 * methods share one position, which never passes the end of the text. A digit run comes back
 * unconverted, so its length can still be checked before digits_value_at_most turns it into a
 * number.
 */
#include "cedar/extensions/internal/text_scan.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

namespace halvern::cedar::extensions::internal {

std::optional<std::int64_t> TextCursor::fixed_digits(std::size_t count) noexcept {
  // Comparing with what is left cannot wrap, since pos_ never exceeds the size; pos_ + count
  // could.
  if (text_.size() - pos_ < count) return std::nullopt;
  std::int64_t value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char c = text_[pos_ + i];
    if (!is_ascii_digit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  pos_ += count;
  return value;
}

std::string_view TextCursor::digit_run() noexcept {
  const std::size_t start = pos_;
  while (!at_end() && is_ascii_digit(text_[pos_])) ++pos_;
  return text_.substr(start, pos_ - start);
}

std::optional<std::uint64_t> digits_value_at_most(std::string_view digits,
                                                  std::uint64_t limit) noexcept {
  assert(std::ranges::all_of(digits, is_ascii_digit) && "digits_value_at_most reads ASCII digits only");
  std::uint64_t value = 0;
  for (const char c : digits) {
    // With limit 255 and value 25, a next digit 5 passes, as (255 - 5) / 10 is 25, but 6 gives 24
    // and is refused. Testing digit > limit first keeps limit - digit from wrapping.
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // value * 10 + digit <= limit, checked without overflowing.
    if (digit > limit || value > (limit - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::string quote_for_message(std::string_view text) {
  constexpr std::size_t kMaxQuotedBytes = 64;
  const bool cut = text.size() > kMaxQuotedBytes;
  if (cut) text = text.substr(0, kMaxQuotedBytes);

  std::string out = "\"";
  for (const char c : text) {
    // Unsigned, so that a byte such as 0xe9 prints as two hex digits and fits the five-byte
    // buffer.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte >= 0x20 && byte < 0x7f) {
      out += c;
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      out += escaped;
    }
  }
  out += cut ? "...\"" : "\"";
  return out;
}

std::unexpected<std::string> invalid_text(std::string_view type_name, std::string_view text,
                                          std::string_view reason) {
  std::string message = "invalid ";
  message += type_name;
  message += ' ';
  message += quote_for_message(text);
  message += ": ";
  message += reason;
  return std::unexpected(std::move(message));
}

}  // namespace halvern::cedar::extensions::internal
