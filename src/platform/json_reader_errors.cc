// The reader's error builders: record-level messages and the one description
// of an unexpected value ("integer `5`", "string \"abc\"", "sequence", ...),
// for a value the reader meets in its text and for one already parsed.
//
// A scalar is read before it is described, so its error points after it; a
// container is described from its bracket alone. Strings are quoted the way
// Rust's Debug formatting quotes them, since the message family is Rust's.
//
// Tests: tests/platform/json_reader_test.cc (error table).
#include "platform/json_reader.h"

#include "platform/debug_text.h"
#include "platform/json_writer.h"
#include "platform/result_macros.h"
#include "platform/str_cat.h"

namespace halvern::json {

using internal::kEnd;

Error Reader::error(std::string message) const { return cursor_.error(std::move(message)); }

Error Reader::peek_error(std::string message) {
  cursor_.skip_whitespace();
  return cursor_.peek_error(std::move(message));
}

Error Reader::error_after_closing(std::string message, char closing) {
  // If the bracket is not next, only white space is skipped. depth_ is not lowered, so it still
  // counts the container as open.
  if (cursor_.skip_whitespace() == static_cast<unsigned char>(closing)) cursor_.advance();
  return cursor_.error(std::move(message));
}

// Int and UInt share the word "integer", so -5 and 5 read alike in messages although they are
// stored as different kinds.
std::string describe_unexpected(const Value& value, Quoting quoting) {
  switch (value.kind()) {
    case Kind::Null: return "null";
    case Kind::Bool: return value.as_bool() ? "boolean `true`" : "boolean `false`";
    case Kind::Int: return str_cat("integer `", value.as_int(), "`");
    case Kind::UInt: return str_cat("integer `", value.as_uint(), "`");
    case Kind::Double: {
      std::string text = "floating point `";
      append_double(text, value.as_double());
      return text + "`";
    }
    case Kind::String: {
      std::string text = "string ";
      quoting == Quoting::Debug ? append_debug_quoted(text, value.as_string()) : append_string(text, value.as_string());
      return text;
    }
    case Kind::Array: return "sequence";
    case Kind::Object: return "map";
  }
  // Each kind listed above returns; this serves only a value outside them and gives the function a
  // result on every path.
  return "value";
}

// Fails when the next value is itself malformed or absent; that error then takes the place of the
// description.
Result<std::string> Reader::describe_next() {
  const int next = cursor_.skip_whitespace();
  switch (next) {
    case kEnd: return std::unexpected(cursor_.peek_error("EOF while parsing a value"));
    // An empty container stands in for the real one, so the wording comes from describe_unexpected
    // without reading any children. The bracket stays unconsumed.
    case '[': return describe_unexpected(Value(Array()));
    case '{': return describe_unexpected(Value(Object()));
    case 'n':
    case 't':
    case 'f': {
      HALVERN_ASSIGN_OR_RETURN(const auto literal, cursor_.literal());
      return describe_unexpected(literal);
    }
    case '"': {
      cursor_.advance();
      std::string text;
      HALVERN_RETURN_IF_ERROR(cursor_.string_into(text));
      return describe_unexpected(Value(std::move(text)));
    }
    default: break;
  }
  // Bytes that can start no value end here, so number() is entered only at a digit or a minus
  // sign.
  if (next != '-' && (next < '0' || next > '9')) return std::unexpected(cursor_.peek_error("expected value"));
  HALVERN_ASSIGN_OR_RETURN(const auto number, cursor_.number());
  return describe_unexpected(number.to_value());
}

// Must be called while the offending value is still unread. For read_bool on `"abc"`,
// describe_next consumes all five bytes, so the error lands at column 5.
Error Reader::invalid_type(std::string_view expected) {
  const auto found = describe_next();
  if (!found) return found.error();
  return error("invalid type: " + *found + ", expected " + std::string(expected));
}

// Unlike invalid_type, this reads nothing: the caller has already consumed the value and passes
// its description.
Error Reader::invalid_value(std::string_view found, std::string_view expected) const {
  return error("invalid value: " + std::string(found) + ", expected " + std::string(expected));
}

Error Reader::invalid_length(std::size_t count, std::string_view expected) const {
  return error("invalid length " + std::to_string(count) + ", expected " + std::string(expected));
}

// After next_key has returned nullopt, the closing brace is consumed, so the error is placed at
// that brace.
Error Reader::missing_field(std::string_view key) const {
  return error("missing field `" + std::string(key) + "`");
}

// Call it before reading the member's value: keys of a nested object read with next_key overwrite
// key_end_. In `{"a":1,"a":2}` the second key leaves key_end_ at 10, while the cursor, past the
// colon, is at 11.
Error Reader::duplicate_field(std::string_view key) const {
  return cursor_.error_after(key_end_, "duplicate field `" + std::string(key) + "`");
}

// The variant name goes into the message as it is, without the escaping that describe_unexpected
// applies to strings.
Error Reader::unknown_variant(std::string_view variant, std::initializer_list<std::string_view> expected) const {
  std::string message = "unknown variant `" + std::string(variant) + "`, ";
  if (expected.size() == 0) return error(message + "there are no variants");
  message += expected.size() <= 2 ? "expected " : "expected one of ";
  std::size_t index = 0;
  for (const std::string_view name : expected) {
    // The separator precedes each name but the first. The word "or" is used for exactly two names;
    // longer lists have commas throughout.
    if (index > 0) message += expected.size() == 2 ? " or " : ", ";
    message += str_cat("`", name, "`");
    ++index;
  }
  return error(message);
}

}  // namespace halvern::json
