// The reader's error builders: record-level messages and the description of
// an unexpected value ("integer `5`", "string \"abc\"", "sequence", ...).
//
// A scalar is read before it is described, so its error points after it; a
// container is described from its bracket alone. Strings are quoted the way
// Rust's Debug formatting quotes them, since the message family is Rust's.
//
// Tests: tests/platform/json_reader_test.cc (error table).
#include "platform/json_reader.h"

#include "platform/debug_text.h"
#include "platform/str_cat.h"

namespace halvern::json {

using detail::kEnd;

Error Reader::error(std::string message) const { return cursor_.error(std::move(message)); }

Error Reader::peek_error(std::string message) {
  cursor_.skip_whitespace();
  return cursor_.peek_error(std::move(message));
}

Error Reader::error_after_closing(std::string message, char closing) {
  if (cursor_.skip_whitespace() == static_cast<unsigned char>(closing)) cursor_.advance();
  return cursor_.error(std::move(message));
}

Result<std::string> Reader::describe_next() {
  const int next = cursor_.skip_whitespace();
  switch (next) {
    case kEnd: return std::unexpected(cursor_.peek_error("EOF while parsing a value"));
    case '[': return "sequence";
    case '{': return "map";
    case 'n':
    case 't':
    case 'f': {
      const auto literal = cursor_.literal();
      if (!literal) return std::unexpected(literal.error());
      if (literal->is_null()) return "null";
      return literal->as_bool() ? "boolean `true`" : "boolean `false`";
    }
    case '"': {
      cursor_.advance();
      std::string text;
      if (auto scanned = cursor_.string_into(text); !scanned) return std::unexpected(scanned.error());
      return "string " + debug_quoted(text);
    }
    default: break;
  }
  if (next != '-' && (next < '0' || next > '9')) return std::unexpected(cursor_.peek_error("expected value"));
  const auto number = cursor_.number();
  if (!number) return std::unexpected(number.error());
  return number->describe();
}

Error Reader::invalid_type(std::string_view expected) {
  const auto found = describe_next();
  if (!found) return found.error();
  return error("invalid type: " + *found + ", expected " + std::string(expected));
}

Error Reader::invalid_value(std::string_view found, std::string_view expected) const {
  return error("invalid value: " + std::string(found) + ", expected " + std::string(expected));
}

Error Reader::invalid_length(std::size_t count, std::string_view expected) const {
  return error("invalid length " + std::to_string(count) + ", expected " + std::string(expected));
}

Error Reader::missing_field(std::string_view key) const {
  return error("missing field `" + std::string(key) + "`");
}

Error Reader::duplicate_field(std::string_view key) const {
  return cursor_.error_after(key_end_, "duplicate field `" + std::string(key) + "`");
}

Error Reader::unknown_variant(std::string_view variant, std::initializer_list<std::string_view> expected) const {
  std::string message = "unknown variant `" + std::string(variant) + "`, ";
  if (expected.size() == 0) return error(message + "there are no variants");
  message += expected.size() <= 2 ? "expected " : "expected one of ";
  std::size_t index = 0;
  for (const std::string_view name : expected) {
    if (index > 0) message += expected.size() == 2 ? " or " : ", ";
    message += str_cat("`", name, "`");
    ++index;
  }
  return error(message);
}

}  // namespace halvern::json
