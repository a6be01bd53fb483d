// Small shared tools for the extension parsers: a forward-only cursor over
// ASCII text, digit runs with overflow detection, and error messages that
// quote untrusted input safely.
//
// Internal to src/cedar/extensions; not part of the engine's API.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace halvern::cedar::extensions::internal {

[[nodiscard]] constexpr bool is_ascii_digit(char c) noexcept { return c >= '0' && c <= '9'; }

// A cursor that only moves forward, so every parser built on it is linear.
class TextCursor {
 public:
  constexpr explicit TextCursor(std::string_view text) noexcept : text_(text) {}

  [[nodiscard]] constexpr bool at_end() const noexcept { return pos_ == text_.size(); }

  // The next character, or '\0' at the end (never a valid character in any
  // of the forms read here, so callers need no separate end check).
  [[nodiscard]] constexpr char peek() const noexcept { return at_end() ? '\0' : text_[pos_]; }

  // Consumes `c` when it is next; says whether it did.
  constexpr bool consume(char c) noexcept {
    if (peek() != c || at_end()) return false;
    ++pos_;
    return true;
  }

  // Exactly `count` ASCII digits as a number; nullopt (nothing consumed)
  // when fewer are there. `count` is at most 18, so the value fits.
  [[nodiscard]] std::optional<std::int64_t> fixed_digits(std::size_t count) noexcept;

  // The run of ASCII digits starting here (possibly empty); consumed.
  [[nodiscard]] std::string_view digit_run() noexcept;

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// The value of a run of ASCII digits if it is at most `limit`; nullopt when
// larger. Leading zeros are allowed and cost nothing. `digits` must be all
// ASCII digits.
[[nodiscard]] std::optional<std::uint64_t> digits_value_at_most(std::string_view digits,
                                                                std::uint64_t limit) noexcept;

// `text` for an error message: in double quotes, printable ASCII as is,
// '"' and '\' escaped, every other byte as \xNN, cut after 64 bytes with
// "..." so a huge input cannot make a huge message.
[[nodiscard]] std::string quote_for_message(std::string_view text);

// std::unexpected("invalid <type_name> <quoted text>: <reason>").
[[nodiscard]] std::unexpected<std::string> invalid_text(std::string_view type_name,
                                                        std::string_view text,
                                                        std::string_view reason);

}  // namespace halvern::cedar::extensions::internal
