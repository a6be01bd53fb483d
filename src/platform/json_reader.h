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
// "recursion limit exceeded"; max_depth is capped at kMaxSupportedDepth.
// Invalid UTF-8 in strings and unpaired surrogate escapes in strings that
// are kept are refused; skip_value only checks that a \u escape has four hex
// digits and that a number is well-formed (of any magnitude), since the
// skipped text is never used.
//
// Numbers: a non-negative integer literal is Kind::UInt, a negative one
// Kind::Int; fractions, exponents, integers beyond 64 bits and "-0" are
// doubles (correctly rounded). A double too large is refused with
// "number out of range" (except by skip_value); one too small reads as zero.
//
// Errors are worded and positioned like those of the widely used Rust JSON
// reader (serde_json), whose messages callers already know. A failed call
// leaves the reader in an unspecified position: stop reading.
//
// Thread-safety: one reader per thread; the text must outlive the reader.
#pragma once

#include <cstdint>
#include <expected>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/internal/json_cursor.h"
#include "platform/json_error.h"
#include "platform/json_value.h"

namespace halvern::json {

template <typename T>
using Result = std::expected<T, Error>;

inline constexpr std::size_t kDefaultMaxDepth = 128;
inline constexpr std::size_t kMaxSupportedDepth = 1024;

class Reader {
 public:
  enum class Next : std::uint8_t { Null, Bool, Number, String, Array, Object, End, Invalid };

  explicit Reader(std::string_view text, std::size_t max_depth = kDefaultMaxDepth);

  // Skips white space (blank, tab, line feed, carriage return) and says what the
  // next value starts with. Consumes nothing else; never fails.
  [[nodiscard]] Next peek();

  // Scalars. On a value of another kind the error is
  // "invalid type: {found}, expected {expected}" (see invalid_type()); an
  // integer outside the wanted range gives
  // "invalid value: integer `{n}`, expected {expected}".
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
  // caller then reads or skips the value. The returned view (into the text, or
  // into the reader when the key holds escapes) is valid until the next call
  // on this reader.
  [[nodiscard]] Result<void> begin_object(std::string_view expected);
  [[nodiscard]] Result<std::optional<std::string_view>> next_key();

  // Arrays: begin_array, then has_next_element before each element (it
  // consumes the separating comma); after the last wanted element, end_array
  // consumes the closing bracket or fails with "trailing comma" or
  // "trailing characters" when more elements follow.
  [[nodiscard]] Result<void> begin_array(std::string_view expected);
  [[nodiscard]] Result<bool> has_next_element();
  [[nodiscard]] Result<void> end_array();

  // Externally tagged enum values, {"variant": value}: begin_variant_object
  // consumes the brace (counted in depth; anything but '{' next fails with
  // "expected value" at that byte); read the name with read_string(...), then
  // read_colon(), then the value; end_variant_object consumes the closing
  // brace, or fails with "expected value" when another entry follows and
  // "EOF while parsing an object" at the end of the text.
  [[nodiscard]] Result<void> begin_variant_object();
  [[nodiscard]] Result<void> read_colon();
  [[nodiscard]] Result<void> end_variant_object();

  // A whole value under the nesting limit. In objects a repeated key keeps
  // its first position and takes the last value.
  [[nodiscard]] Result<Value> read_value();
  [[nodiscard]] Result<void> skip_value();

  // After the top-level value: only white space may follow ("trailing characters").
  [[nodiscard]] Result<void> finish();

  // Error builders. error() places the error after the bytes consumed so far;
  // peek_error() at the next byte after white space (its 1-based column).
  [[nodiscard]] Error error(std::string message) const;
  [[nodiscard]] Error peek_error(std::string message);
  // Skips white space and `closing` ('}' or ']') when it is next, then places
  // the error there: where record readers report errors that a nested enum
  // value raises without a position of its own (e.g. an unknown variant).
  [[nodiscard]] Error error_after_closing(std::string message, char closing);
  // Reads the next value to describe it ("string \"abc\"", "integer `5`",
  // "floating point `1.5`", "boolean `true`", "null", "sequence", "map") and
  // returns "invalid type: {found}, expected {expected}". Scalars are consumed
  // first; containers are described without being consumed.
  [[nodiscard]] Error invalid_type(std::string_view expected);
  [[nodiscard]] Error invalid_length(std::size_t count, std::string_view expected) const;
  // "invalid value: {found}, expected {expected}", found as in invalid_type().
  [[nodiscard]] Error invalid_value(std::string_view found, std::string_view expected) const;
  [[nodiscard]] Error missing_field(std::string_view key) const;
  // Placed right after the last key read by next_key (and the white space
  // that follows it), before its colon.
  [[nodiscard]] Error duplicate_field(std::string_view key) const;
  // "unknown variant `{v}`, expected one of `a`, `b`, `c`"; with two choices
  // "expected `a` or `b`", with one "expected `a`", with none
  // "unknown variant `{v}`, there are no variants".
  [[nodiscard]] Error unknown_variant(std::string_view variant,
                                      std::initializer_list<std::string_view> expected) const;

  // The position after the bytes consumed so far (counted from the start of
  // the text on each call: meant for error reports), and the number of
  // containers opened with begin_object/begin_array and not yet closed.
  [[nodiscard]] std::size_t line() const;
  [[nodiscard]] std::size_t column() const;
  [[nodiscard]] std::size_t depth() const;

 private:
  [[nodiscard]] Result<void> enter_container();  // at '[' or '{', not consumed
  [[nodiscard]] Result<internal::Number> number_for(std::string_view expected);
  [[nodiscard]] Error out_of_range(const internal::Number& n, std::string_view expected) const;
  [[nodiscard]] Result<std::string> describe_next();

  internal::Cursor cursor_;
  std::size_t depth_ = 0;
  std::size_t max_depth_;
  bool container_start_ = false;  // begin_object/begin_array just consumed the bracket
  std::size_t key_end_ = 0;       // offset after the last key (and its trailing white space)
  std::string scratch_;           // unescaped key text when a key holds escapes
};

// How a string is quoted when a message describes it.
enum class Quoting : bool {
  Debug,  // as Rust's Debug formatting quotes it (debug_text.h), as the reader does
  Json,   // as JSON text (json_writer.h), as the Cedar schema reader's messages have it
};

// A value found where another kind was expected, as the message "invalid
// type: {found}, expected {what}" describes it: "null", "boolean `true`",
// "integer `5`", "floating point `1.5`", "string \"abc\"", "sequence" or
// "map". The reader describes the next value of its text the same way.
[[nodiscard]] std::string describe_unexpected(const Value& value, Quoting quoting = Quoting::Debug);

// Parses a whole text as one value followed only by white space.
[[nodiscard]] Result<Value> parse(std::string_view text, std::size_t max_depth = kDefaultMaxDepth);

// A quick first try for readers of records, which refuse a repeated key: the
// object parse() would read from the text, when the text is one object
// whose own keys are all distinct and parse() would read it on its fast
// path. Otherwise nullopt, which says nothing about the text (it may well be
// valid: texts beyond 256 KiB, for one, are never tried); read it then with
// Reader, which gives the exact result or error. A text that holds
// `declined` anywhere (when given) is not tried at all: a reader passes the
// quoted key of a member that only its pull reader reads, so that texts
// with such a member cost no second reading.
[[nodiscard]] std::optional<Object> try_parse_object(std::string_view text, std::string_view declined = {},
                                                     std::size_t max_depth = kDefaultMaxDepth);

}  // namespace halvern::json
