// Compact JSON writing into one growing buffer.
//
// Strings: '"' and '\\' escaped with a backslash; \b \t \n \f \r; every other
// character below U+0020 as \u00XX with lower-case hex; everything else,
// '/' and non-ASCII included, written as UTF-8.
// Numbers: integers in plain decimal. Doubles in the shortest form that reads
// back to the same value: magnitudes in [1e-5, 1e16) in plain notation with a
// decimal point (3 -> "3.0"), others in exponent form ("1e16", "1.5e-7");
// non-finite doubles as null.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json_value.h"

namespace halvern::json {

void append_string(std::string& out, std::string_view text);  // with quotes
void append_strings(std::string& out, std::span<const std::string> texts);  // an array of them
void append_double(std::string& out, double value);
void append_value(std::string& out, const Value& value);

// Compact text of a value.
[[nodiscard]] std::string to_string(const Value& value);

// Streaming writer; commas between members and elements are inserted for you.
class Writer {
 public:
  Writer& begin_object();
  Writer& end_object();
  Writer& begin_array();
  Writer& end_array();
  Writer& key(std::string_view name);
  Writer& null();
  Writer& boolean(bool value);
  Writer& integer(std::int64_t value);
  Writer& unsigned_integer(std::uint64_t value);
  Writer& number(double value);
  Writer& string(std::string_view value);
  Writer& value(const Value& value);

  [[nodiscard]] const std::string& text() const { return out_; }
  [[nodiscard]] std::string take() { return std::move(out_); }

 private:
  void separate();
  std::string out_;
  std::vector<bool> first_in_container_;
  bool after_key_ = false;
};

}  // namespace halvern::json
