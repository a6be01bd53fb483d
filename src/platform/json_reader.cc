// The pull reader: scalars, object keys and array elements one at a time.
//
// Containers opened with begin_object/begin_array are counted in depth_ and
// closed by next_key (at '}') or end_array. One flag, container_start_, says
// that the bracket was just consumed: it is cleared by the first next_key or
// has_next_element, so nested containers need no stack of their own.
//
// Tests: tests/platform/json_reader_test.cc.
#include "platform/json_reader.h"

#include <algorithm>
#include <limits>

#include "platform/internal/json_fast_read.h"
#include "platform/internal/json_scan.h"
#include "platform/result_macros.h"

namespace halvern::json {

using internal::kEnd;

// Under a cap of 0 or 1 scalars can still be read, but each container is refused, since
// enter_container compares depth_ + 1 with the cap.
Reader::Reader(std::string_view text, std::size_t max_depth)
    : cursor_(text), max_depth_(std::min(max_depth, kMaxSupportedDepth)) {}

// Judges by the first byte alone: a text starting with `nul` is still Next::Null, and the
// misspelling surfaces only when the value is read.
Reader::Next Reader::peek() {
  switch (cursor_.skip_whitespace()) {
    case kEnd: return Next::End;
    case 'n': return Next::Null;
    case 't':
    case 'f': return Next::Bool;
    case '"': return Next::String;
    case '[': return Next::Array;
    case '{': return Next::Object;
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9': return Next::Number;
    default: return Next::Invalid;
  }
}

Result<std::string> Reader::read_string(std::string_view expected) {
  const int next = cursor_.skip_whitespace();
  if (next == kEnd) return std::unexpected(cursor_.peek_error("EOF while parsing a value"));
  // invalid_type reads the offending value to describe it, so a malformed one is reported with its
  // own syntax error instead of a type mismatch.
  if (next != '"') return std::unexpected(invalid_type(expected));
  cursor_.advance();
  std::string text;
  HALVERN_RETURN_IF_ERROR(cursor_.string_into(text));
  return text;
}

Result<bool> Reader::read_bool(std::string_view expected) {
  const int next = cursor_.skip_whitespace();
  if (next == kEnd) return std::unexpected(cursor_.peek_error("EOF while parsing a value"));
  // A null must be turned away here: literal() accepts it too, and as_bool() needs a boolean.
  if (next != 't' && next != 'f') return std::unexpected(invalid_type(expected));
  HALVERN_ASSIGN_OR_RETURN(const auto literal, cursor_.literal());
  return literal.as_bool();
}

// Shared start of the numeric reads. A minus sign is let through even for unsigned targets, so -5
// read as u64 becomes "invalid value: integer `-5`" and not a type error.
Result<internal::Number> Reader::number_for(std::string_view expected) {
  const int next = cursor_.skip_whitespace();
  if (next == kEnd) return std::unexpected(cursor_.peek_error("EOF while parsing a value"));
  if (next != '-' && (next < '0' || next > '9')) return std::unexpected(invalid_type(expected));
  return cursor_.number();
}

Result<std::uint64_t> Reader::read_u64(std::string_view expected) {
  HALVERN_ASSIGN_OR_RETURN(const auto n, number_for(expected));
  // Only the literal's form counts, not its numeric value: 1.0, 1e3 and -0 are doubles and are
  // refused as a wrong type.
  if (n.form == internal::Number::Form::Unsigned) return n.u;
  return std::unexpected(out_of_range(n, expected));
}

Result<std::uint32_t> Reader::read_u32(std::string_view expected) {
  HALVERN_ASSIGN_OR_RETURN(const auto n, number_for(expected));
  // 4294967295 passes; 4294967296 is still Unsigned but falls through to the range error.
  if (n.form == internal::Number::Form::Unsigned && n.u <= std::numeric_limits<std::uint32_t>::max()) {
    return static_cast<std::uint32_t>(n.u);
  }
  return std::unexpected(out_of_range(n, expected));
}

Result<std::int64_t> Reader::read_i64(std::string_view expected) {
  HALVERN_ASSIGN_OR_RETURN(const auto n, number_for(expected));
  if (n.form == internal::Number::Form::Signed) return n.i;
  // Non-negative literals arrive as Unsigned, so they need a check of their own. Comparing as
  // unsigned before the cast keeps 9223372036854775808 from wrapping to a negative number.
  if (n.form == internal::Number::Form::Unsigned &&
      n.u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return static_cast<std::int64_t>(n.u);
  }
  return std::unexpected(out_of_range(n, expected));
}

// An integer outside the wanted range is an invalid value; a double is of
// the wrong type altogether.
Error Reader::out_of_range(const internal::Number& n, std::string_view expected) const {
  // The number is already consumed, so the message is built from `n`; invalid_type would describe
  // whatever follows it. For 1.5 read as u64 this gives "invalid type: floating point `1.5`,
  // expected u64".
  if (n.form == internal::Number::Form::Floating) {
    return error("invalid type: " + describe_unexpected(n.to_value()) + ", expected " + std::string(expected));
  }
  return invalid_value(describe_unexpected(n.to_value()), expected);
}

Result<double> Reader::read_f64(std::string_view expected) {
  HALVERN_ASSIGN_OR_RETURN(const auto n, number_for(expected));
  // Integer literals are accepted as well; beyond 2^53 they may be rounded to the nearest double.
  return n.to_double();
}

Result<bool> Reader::consume_null() {
  // False also covers the end of the text and bytes that start no value; the typed read that
  // follows reports those.
  if (cursor_.skip_whitespace() != 'n') return false;
  HALVERN_RETURN_IF_ERROR(cursor_.literal());
  return true;
}

Result<void> Reader::enter_container() {
  // Tested before the bracket is consumed, so the error points at it. With max_depth_ 3, depths 0
  // and 1 may open a container (1 and 2 are below 3), while depth 2 may not.
  if (depth_ + 1 >= max_depth_) return std::unexpected(cursor_.peek_error("recursion limit exceeded"));
  cursor_.advance();
  ++depth_;
  container_start_ = true;
  return {};
}

Result<void> Reader::begin_object(std::string_view expected) {
  const int next = cursor_.skip_whitespace();
  if (next == kEnd) return std::unexpected(cursor_.peek_error("EOF while parsing a value"));
  if (next != '{') return std::unexpected(invalid_type(expected));
  return enter_container();
}

Result<std::optional<std::string_view>> Reader::next_key() {
  int next = cursor_.skip_whitespace();
  if (next == kEnd) return std::unexpected(cursor_.peek_error("EOF while parsing an object"));
  // Comes before the container_start_ test, so one branch closes both an empty object and one
  // whose last member was read.
  if (next == '}') {
    cursor_.advance();
    --depth_;
    // Needed for an empty object: a flag left set would let the enclosing object take its next key
    // without a comma, as in `{"a":{} "b":1}`.
    container_start_ = false;
    return std::nullopt;
  }
  if (container_start_) {
    // Cleared before the member's value is read, so a container closing inside it cannot make the
    // following key look like a first one.
    container_start_ = false;
  } else if (next == ',') {
    cursor_.advance();
    next = cursor_.skip_whitespace();
    if (next == '}') return std::unexpected(cursor_.peek_error("trailing comma"));
    if (next == kEnd) return std::unexpected(cursor_.peek_error("EOF while parsing a value"));
  } else {
    return std::unexpected(cursor_.peek_error("expected `,` or `}`"));
  }
  // Also catches a comma directly after the opening brace, since the first key skips the comma
  // branch.
  if (next != '"') return std::unexpected(cursor_.peek_error("key must be a string"));
  cursor_.advance();
  // A key with escapes is unescaped into scratch_, which a later key may overwrite; callers that
  // keep a key must copy it.
  HALVERN_ASSIGN_OR_RETURN(const auto key, cursor_.string_view(scratch_));
  cursor_.skip_whitespace();
  // Recorded before the colon is consumed, because duplicate_field reports this place after the
  // cursor has moved on.
  key_end_ = cursor_.offset();
  HALVERN_RETURN_IF_ERROR(read_colon());
  return key;
}

Result<void> Reader::read_colon() {
  const int next = cursor_.skip_whitespace();
  if (next == ':') {
    cursor_.advance();
    return {};
  }
  return std::unexpected(cursor_.peek_error(next == kEnd ? "EOF while parsing an object" : "expected `:`"));
}

Result<void> Reader::begin_array(std::string_view expected) {
  const int next = cursor_.skip_whitespace();
  if (next == kEnd) return std::unexpected(cursor_.peek_error("EOF while parsing a value"));
  if (next != '[') return std::unexpected(invalid_type(expected));
  return enter_container();
}

Result<bool> Reader::has_next_element() {
  const int next = cursor_.skip_whitespace();
  if (next == kEnd) return std::unexpected(cursor_.peek_error("EOF while parsing a list"));
  // The flag is copied and cleared at once, so the next call demands a comma whatever the element
  // contains.
  const bool first = container_start_;
  container_start_ = false;
  // The bracket stays unconsumed, so asking again gives false again; end_array must still be
  // called to leave the array and lower depth_.
  if (next == ']') return false;
  // The byte is not examined further: for `[,1]` this returns true and the element's own read
  // fails at the comma.
  if (first) return true;
  if (next != ',') return std::unexpected(cursor_.peek_error("expected `,` or `]`"));
  cursor_.advance();
  switch (cursor_.skip_whitespace()) {
    case ']': return std::unexpected(cursor_.peek_error("trailing comma"));
    case kEnd: return std::unexpected(cursor_.peek_error("EOF while parsing a value"));
    default: return true;
  }
}

Result<void> Reader::end_array() {
  // end_array may directly follow begin_array; a flag left set would then excuse a missing comma
  // in the enclosing container.
  container_start_ = false;
  switch (cursor_.skip_whitespace()) {
    case ']':
      cursor_.advance();
      --depth_;
      return {};
    case ',':
      cursor_.advance();
      // The inner skip_whitespace runs before peek_error takes its position: `[1,]` is reported at
      // the bracket, `[1,2]` at the 2.
      return std::unexpected(
          cursor_.peek_error(cursor_.skip_whitespace() == ']' ? "trailing comma" : "trailing characters"));
    case kEnd: return std::unexpected(cursor_.peek_error("EOF while parsing a list"));
    default: return std::unexpected(cursor_.peek_error("trailing characters"));
  }
}

Result<void> Reader::begin_variant_object() {
  if (cursor_.skip_whitespace() != '{') return std::unexpected(cursor_.peek_error("expected value"));
  if (auto entered = enter_container(); !entered) return entered;
  // The variant name is read with read_string, so no next_key call would clear the flag. Left set,
  // it would make has_next_element accept `[{"a":1} {"b":2}]` without the comma.
  container_start_ = false;
  return {};
}

Result<void> Reader::end_variant_object() {
  switch (cursor_.skip_whitespace()) {
    case '}':
      cursor_.advance();
      --depth_;
      return {};
    // error() rather than peek_error(): the position is that of the last byte consumed, not of the
    // byte found.
    case kEnd: return std::unexpected(cursor_.error("EOF while parsing an object"));
    default: return std::unexpected(cursor_.error("expected value"));
  }
}

Result<void> Reader::finish() {
  if (cursor_.skip_whitespace() != kEnd) return std::unexpected(cursor_.peek_error("trailing characters"));
  return {};
}

// An Error carries its line and column, so one with an empty message serves to compute the
// position.
std::size_t Reader::line() const { return cursor_.error({}).line; }
std::size_t Reader::column() const { return cursor_.error({}).column; }
std::size_t Reader::depth() const { return depth_; }

Result<Value> parse(std::string_view text, std::size_t max_depth) {
  // An empty result is not an error yet: the Reader below starts over from the first byte and
  // settles the value or the exact message. The cap is applied here because only Reader's
  // constructor does so itself.
  if (auto value = internal::read_validated(text, std::min(max_depth, kMaxSupportedDepth))) return std::move(*value);
  Reader reader(text, max_depth);
  auto value = reader.read_value();
  if (!value) return value;
  HALVERN_RETURN_IF_ERROR(reader.finish());
  return value;
}

std::optional<Object> try_parse_object(std::string_view text, std::string_view declined, std::size_t max_depth) {
  // Beyond this size the text would grow the thread's parser past what it keeps.
  if (text.size() > internal::kRetainedCapacity) return std::nullopt;
  // A plain search of the raw text, so a match inside a nested object or a string value declines
  // it too.
  if (!declined.empty() && internal::holds(text, declined)) return std::nullopt;
  // Repeated root keys must be refused here: parse() would merge them, and the record reader could
  // no longer see the duplicate.
  auto value = internal::read_validated(text, std::min(max_depth, kMaxSupportedDepth), internal::RootKeys::Refuse);
  if (!value || !value->is_object()) return std::nullopt;
  return std::move(value->as_object());
}

}  // namespace halvern::json
