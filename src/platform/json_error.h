// Errors of the JSON reader and writer, worded in one family:
//   "invalid type: {found}, expected {what}", "invalid length {n}, expected {what}",
//   "missing field `{k}`", "duplicate field `{k}`", "unknown variant `{v}`, expected ...",
//   "expected value", "trailing characters", "trailing comma", "EOF while parsing ...",
//   "recursion limit exceeded", ...
// followed, when the position is known, by " at line {line} column {column}".
#pragma once

#include <cstddef>
#include <string>

namespace halvern::json {

struct Error {
  std::string message;  // without the position suffix
  std::size_t line = 0;
  std::size_t column = 0;
  bool has_position = false;

  // The message with " at line {line} column {column}" when the position is known.
  [[nodiscard]] std::string to_string() const;
};

}  // namespace halvern::json
