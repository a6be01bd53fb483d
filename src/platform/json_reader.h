// A pull reader over UTF-8 JSON text.
//
// Record readers walk the text token by token: they peek the kind of the next
// value, read scalars, and iterate object keys one by one so that they can
// refuse duplicates and skip unknown keys. Free-form values are read whole
// with read_value().
//
// Positions follow the usual convention: lines count from 1; the column is the
// number of bytes consumed on the current line, i.e. the column of the last
// character read (0 before any). Errors found at a character that is looked at
// but not consumed (trailing characters, trailing comma) point at that character.
//
// Limits: containers may nest `max_depth - 1` levels (127 by default); the
// container that would open level `max_depth` is refused with
// "recursion limit exceeded". Invalid UTF-8 and lone surrogate escapes are refused.
//
// Thread-safety: one reader per thread; the text must outlive the reader.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json_error.h"
#include "platform/json_value.h"

namespace halvern::json {

template <typename T>
using Result = std::expected<T, Error>;

inline constexpr std::size_t kDefaultMaxDepth = 128;

class Reader {
 public:
  enum class Next : std::uint8_t { Null, Bool, Number, String, Array, Object, End, Invalid };

  explicit Reader(std::string_view text, std::size_t max_depth = kDefaultMaxDepth);

  // Skips white space (blank, tab, line feed, carriage return) and says what the
  // next value starts with. Consumes nothing else; never fails.
  [[nodiscard]] Next peek();

  // Scalars. On a value of another kind the error is
  // "invalid type: {found}, expected {expected}" (see invalid_type()).
  [[nodiscard]] Result<std::string> read_string(std::string_view expected = "a string");
  [[nodiscard]] Result<bool> read_bool(std::string_view expected = "a boolean");
  [[nodiscard]] Result<std::uint64_t> read_u64(std::string_view expected = "u64");
  [[nodiscard]] Result<std::uint32_t> read_u32(std::string_view expected = "u32");
  [[nodiscard]] Result<std::int64_t> read_i64(std::string_view expected = "i64");
  [[nodiscard]] Result<double> read_f64(std::string_view expected = "f64");
  // Consumes a literal null if one is next; returns whether it did.
  [[nodiscard]] Result<bool> consume_null();

  // Objects: begin_object, then next_key until it yields nullopt (the closing
  // brace, consumed). next_key consumes the separating comma and the colon; the
  // caller then reads or skips the value. The returned view is valid until the
  // next call on this reader.
  [[nodiscard]] Result<void> begin_object(std::string_view expected);
  [[nodiscard]] Result<std::optional<std::string_view>> next_key();

  // Arrays: begin_array, then has_next_element before each element (it
  // consumes the separating comma); after the last wanted element, end_array
  // consumes the closing bracket or fails with "trailing comma" or
  // "trailing characters" when more elements follow.
  [[nodiscard]] Result<void> begin_array(std::string_view expected);
  [[nodiscard]] Result<bool> has_next_element();
  [[nodiscard]] Result<void> end_array();

  // A whole value under the nesting limit.
  [[nodiscard]] Result<Value> read_value();
  [[nodiscard]] Result<void> skip_value();

  // After the top-level value: only white space may follow ("trailing characters").
  [[nodiscard]] Result<void> finish();

  // Error builders at the current position.
  [[nodiscard]] Error error(std::string message) const;
  // Reads the next value to describe it ("string \"abc\"", "integer `5`",
  // "floating point `1.5`", "boolean `true`", "null", "sequence", "map") and
  // returns "invalid type: {found}, expected {expected}". Scalars are consumed
  // first; containers are described without being consumed.
  [[nodiscard]] Error invalid_type(std::string_view expected);
  [[nodiscard]] Error invalid_length(std::size_t count, std::string_view expected) const;
  [[nodiscard]] Error missing_field(std::string_view key) const;
  [[nodiscard]] Error duplicate_field(std::string_view key) const;
  // "unknown variant `{v}`, expected one of `a`, `b`, ..."
  [[nodiscard]] Error unknown_variant(std::string_view variant,
                                      std::initializer_list<std::string_view> expected) const;

  [[nodiscard]] std::size_t line() const;
  [[nodiscard]] std::size_t column() const;
  [[nodiscard]] std::size_t depth() const;

 private:
  struct State;
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
  std::size_t line_start_ = 0;
  std::size_t depth_ = 0;
  std::size_t max_depth_;
  std::string scratch_;  // unescaped key text when a key holds escapes
};

// Parses a whole text as one value followed only by white space.
[[nodiscard]] Result<Value> parse(std::string_view text, std::size_t max_depth = kDefaultMaxDepth);

}  // namespace halvern::json
