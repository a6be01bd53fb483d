// Shared machinery of the record readers: a record is read from a JSON object
// (known keys matched exactly, unknown keys skipped, a repeated known key
// refused) or from a positional array of its fields, and every reader words
// and positions its errors alike (see record_names.h for the texts).
//
// Positions: an error raised where no position is known yet (such as a bare
// "custom" category) is placed where the enclosing record stands after it
// tries to close: past the closing '}' or ']' when that is next, past a ','
// in the array form, else where reading stopped.
//
// Thread-safety: plain functions over the caller's reader.
#pragma once

#include <bitset>
#include <concepts>
#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/json_reader.h"
#include "platform/time.h"

namespace halvern {

inline constexpr std::size_t kMaxRecordFields = 32;

// Which fields a record text held, by declaration index.
using FieldsSeen = std::bitset<kMaxRecordFields>;

struct RecordForm {
  std::string_view type_text;              // "struct X": expected text for a value of the wrong kind
  std::string_view elements_text;          // "struct X with N elements": for a short array
  std::span<const std::string_view> keys;  // JSON keys in declaration (= array) order; at most 32
  std::size_t required_elements = 0;       // leading array elements that must be present
};

// A non-owning reference to the caller's field reader, called with the
// declaration index of each field present, in text order.
// It must not outlive the callable it refers to (pass a lambda straight in).
class FieldReader {
 public:
  template <typename F>
    requires(!std::same_as<std::remove_cvref_t<F>, FieldReader>)
  FieldReader(F&& read_field)  // NOLINT: implicit by design, like a function_ref
      : object_(static_cast<const void*>(&read_field)),
        call_([](const void* f, std::size_t index) {
          return (*static_cast<std::remove_reference_t<F>*>(const_cast<void*>(f)))(index);
        }) {}
  [[nodiscard]] json::Result<void> operator()(std::size_t index) const { return call_(object_, index); }

 private:
  const void* object_;
  json::Result<void> (*call_)(const void*, std::size_t);
};

// Reads one record at the reader's position and returns which fields it held.
// The caller then checks required fields in its own order with
// reader.missing_field(key); the closing brace is already consumed, so the
// error stands where it must. A short array fails here with
// "invalid length {n}, expected {elements_text}"; a further element after the
// last field with the reader's "trailing characters" (or "trailing comma").
// Any other value fails with "invalid type: {found}, expected {type_text}".
[[nodiscard]] json::Result<FieldsSeen> read_record(json::Reader& reader, const RecordForm& form,
                                                   FieldReader read_field);

// Gives an error without a position the place the enclosing record assigns
// (see the file comment); `closing` is '}' for the object form, ']' for the
// array form. Errors that know their position are returned unchanged.
[[nodiscard]] json::Error place_in_record(json::Reader& reader, json::Error error, char closing);

// Moves a read value into its field, or passes the error on: the one line
// each field reader's switch arm needs.
template <typename T, typename Target>
[[nodiscard]] json::Result<void> store_field(json::Result<T> value, Target& target) {
  if (!value) return std::unexpected(std::move(value.error()));
  target = std::move(*value);
  return {};
}

// Field values.
// A string, or none for null; else "invalid type: {found}, expected a string".
[[nodiscard]] json::Result<std::optional<std::string>> read_optional_string(json::Reader& reader);
// An array of strings (null refused: "expected a sequence").
[[nodiscard]] json::Result<std::vector<std::string>> read_string_list(json::Reader& reader);
// An RFC 3339 string with an offset (platform/time.h), converted to UTC. A
// value that is not a string fails with "invalid type: {found}, expected an
// RFC 3339 formatted date and time string"; a malformed text with the
// date-time parser's message, placed after the string; a time whose offset
// moves it outside the UTC years 0000-9999 (which no record could be written
// back with) with kUtcYearOutOfRange, placed after the string.
inline constexpr std::string_view kUtcYearOutOfRange = "date and time out of range: its UTC year is outside 0000-9999";
[[nodiscard]] json::Result<UtcTime> read_utc_time(json::Reader& reader);
// The rule of every record time, for a string already read: the date-time
// parser's message, or kUtcYearOutOfRange, without a position.
[[nodiscard]] std::expected<UtcTime, std::string> utc_time_from_text(std::string_view text);
// The same, or none for null.
[[nodiscard]] json::Result<std::optional<UtcTime>> read_optional_utc_time(json::Reader& reader);

// Records read from an already parsed value (the policy form) word their
// errors alike but carry no position:
// "invalid type: {found}, expected {expected}", the value described as the
// pull reader describes the same text (json::describe_unexpected).
[[nodiscard]] json::Error invalid_type(const json::Value& found, std::string_view expected);

}  // namespace halvern
