// Whole values: read_value builds a Value, skip_value walks over one.
//
// Both run one loop with an explicit stack instead of recursion, so the
// nesting limit, not the thread's stack, bounds what a text may hold. The
// builder keeps the children of all open containers on two shared stacks
// (elements, object members) and moves them into an exactly sized Array or
// Object when the container closes: one allocation per container, none per
// element. A key repeated in one object keeps its first position and takes
// the last value.
//
// Tests: tests/platform/json_reader_test.cc (nesting, errors, fuzz).
#include <tuple>
#include <vector>

#include "platform/json_reader.h"

namespace halvern::json {
namespace {

using detail::Cursor;
using detail::kEnd;

// One open container: whether it is an object, and where its children start
// on the element or member stack.
struct Frame {
  bool object;
  std::size_t start;
};

// What follows a value inside a container.
enum class After : std::uint8_t { NextValue, Closed };

// After a child of an array or object: ',' (then the next child) or the
// closing bracket, consumed.
Result<After> after_child(Cursor& cursor, bool object) {
  const char closing = object ? '}' : ']';
  int next = cursor.skip_whitespace();
  if (next == closing) {
    cursor.advance();
    return After::Closed;
  }
  if (next == kEnd) {
    return std::unexpected(cursor.peek_error(object ? "EOF while parsing an object" : "EOF while parsing a list"));
  }
  if (next != ',') return std::unexpected(cursor.peek_error(object ? "expected `,` or `}`" : "expected `,` or `]`"));
  cursor.advance();
  next = cursor.skip_whitespace();
  if (next == closing) return std::unexpected(cursor.peek_error("trailing comma"));
  if (next == kEnd) return std::unexpected(cursor.peek_error("EOF while parsing a value"));
  return After::NextValue;
}

// At the opening quote of a key or where one must be, after '{' or ','.
Result<void> expect_key(Cursor& cursor, int next) {
  if (next == kEnd) return std::unexpected(cursor.peek_error("EOF while parsing an object"));
  if (next != '"') return std::unexpected(cursor.peek_error("key must be a string"));
  cursor.advance();
  return {};
}

Result<void> expect_colon(Cursor& cursor) {
  const int next = cursor.skip_whitespace();
  if (next == ':') {
    cursor.advance();
    return {};
  }
  return std::unexpected(cursor.peek_error(next == kEnd ? "EOF while parsing an object" : "expected `:`"));
}

// After a member value: ',' (then a key, consumed up to its opening quote) or '}'.
Result<After> after_member(Cursor& cursor) {
  const auto after = after_child(cursor, true);
  if (after && *after == After::NextValue) {
    if (auto key = expect_key(cursor, cursor.peek()); !key) return std::unexpected(key.error());
  }
  return after;
}

// Reads a scalar at `next` (not consumed) into a Value.
Result<Value> read_scalar(Cursor& cursor, int next) {
  switch (next) {
    case kEnd: return std::unexpected(cursor.peek_error("EOF while parsing a value"));
    case 'n':
    case 't':
    case 'f': return cursor.literal();
    case '"': {
      cursor.advance();
      std::string text;
      if (auto scanned = cursor.string_into(text); !scanned) return std::unexpected(scanned.error());
      return Value(std::move(text));
    }
    default: break;
  }
  if (next != '-' && (next < '0' || next > '9')) return std::unexpected(cursor.peek_error("expected value"));
  const auto number = cursor.number();
  if (!number) return std::unexpected(number.error());
  return number->to_value();
}

class TreeBuilder {
 public:
  TreeBuilder(Cursor& cursor, std::size_t depth, std::size_t max_depth)
      : cursor_(cursor), base_depth_(depth), max_depth_(max_depth) {}

  Result<Value> run() {
    while (true) {
      // Read one value; containers are opened and their first child awaited.
      const int next = cursor_.skip_whitespace();
      Value value;
      if (next == '[' || next == '{') {
        auto opened = open(next == '{');
        if (!opened) return std::unexpected(opened.error());
        if (!*opened) continue;  // a child follows
        value = next == '{' ? Value(Object()) : Value(Array());
      } else {
        auto scalar = read_scalar(cursor_, next);
        if (!scalar) return scalar;
        value = std::move(*scalar);
      }
      // Hand the value to its container, closing containers as they end.
      while (true) {
        if (frames_.empty()) return value;
        auto after = attach(std::move(value));
        if (!after) return std::unexpected(after.error());
        if (*after == After::NextValue) break;
        value = close();
      }
    }
  }

 private:
  // Consumes '[' or '{'. Returns true when the container is empty and closed
  // at once, false when a child follows (for objects: after its key).
  Result<bool> open(bool object) {
    if (base_depth_ + frames_.size() + 1 >= max_depth_) {
      return std::unexpected(cursor_.peek_error("recursion limit exceeded"));
    }
    cursor_.advance();
    const int next = cursor_.skip_whitespace();
    if (next == (object ? '}' : ']')) {
      cursor_.advance();
      return true;
    }
    if (!object) {
      if (next == kEnd) return std::unexpected(cursor_.peek_error("EOF while parsing a list"));
      frames_.push_back({false, elements_.size()});
      return false;
    }
    if (auto key = expect_key(cursor_, next); !key) return std::unexpected(key.error());
    frames_.push_back({true, members_.size()});
    if (auto member = begin_member(); !member) return std::unexpected(member.error());
    return false;
  }

  // After a key's opening quote: reads the key and the colon.
  Result<void> begin_member() {
    std::string key;
    if (auto scanned = cursor_.string_into(key); !scanned) return scanned;
    members_.emplace_back(std::piecewise_construct, std::forward_as_tuple(std::move(key)), std::tuple<>());
    return expect_colon(cursor_);
  }

  Result<After> attach(Value value) {
    if (!frames_.back().object) {
      elements_.push_back(std::move(value));
      return after_child(cursor_, false);
    }
    members_.back().second = std::move(value);
    auto after = after_member(cursor_);
    if (after && *after == After::NextValue) {
      if (auto member = begin_member(); !member) return std::unexpected(member.error());
    }
    return after;
  }

  Value close() {
    const Frame frame = frames_.back();
    frames_.pop_back();
    if (!frame.object) {
      const auto first = elements_.begin() + static_cast<std::ptrdiff_t>(frame.start);
      Array array(std::make_move_iterator(first), std::make_move_iterator(elements_.end()));
      elements_.erase(first, elements_.end());
      return Value(std::move(array));
    }
    Object object;
    object.reserve(members_.size() - frame.start);
    for (std::size_t i = frame.start; i < members_.size(); ++i) {
      object.set(std::move(members_[i].first), std::move(members_[i].second));
    }
    members_.resize(frame.start);
    return Value(std::move(object));
  }

  Cursor& cursor_;
  std::size_t base_depth_;
  std::size_t max_depth_;
  std::vector<Frame> frames_;
  std::vector<Value> elements_;
  std::vector<Object::Entry> members_;
};

}  // namespace

Result<Value> Reader::read_value() {
  TreeBuilder builder(cursor_, depth_, max_depth_);
  return builder.run();
}

Result<void> Reader::skip_value() {
  // Only the kinds of the open containers matter: true for an object.
  std::vector<bool> open;
  while (true) {
    int next = cursor_.skip_whitespace();
    if (next == '[' || next == '{') {
      if (depth_ + open.size() + 1 >= max_depth_) {
        return std::unexpected(cursor_.peek_error("recursion limit exceeded"));
      }
      const bool object = next == '{';
      cursor_.advance();
      next = cursor_.skip_whitespace();
      if (next == (object ? '}' : ']')) {
        cursor_.advance();
      } else if (!object) {
        if (next == kEnd) return std::unexpected(cursor_.peek_error("EOF while parsing a list"));
        open.push_back(false);
        continue;
      } else {
        if (auto key = expect_key(cursor_, next); !key) return key;
        if (auto skipped = cursor_.skip_string(); !skipped) return skipped;
        if (auto colon = expect_colon(cursor_); !colon) return colon;
        open.push_back(true);
        continue;
      }
    } else if (next == '"') {
      cursor_.advance();
      if (auto skipped = cursor_.skip_string(); !skipped) return skipped;
    } else if (next == '-' || (next >= '0' && next <= '9')) {
      if (auto number = cursor_.number(); !number) return std::unexpected(number.error());
    } else if (auto scalar = read_scalar(cursor_, next); !scalar) {
      return std::unexpected(scalar.error());
    }
    // A value ended: move on in the enclosing containers.
    while (true) {
      if (open.empty()) return {};
      const auto after = open.back() ? after_member(cursor_) : after_child(cursor_, false);
      if (!after) return std::unexpected(after.error());
      if (*after == After::Closed) {
        open.pop_back();
        continue;
      }
      if (open.back()) {
        if (auto skipped = cursor_.skip_string(); !skipped) return skipped;
        if (auto colon = expect_colon(cursor_); !colon) return colon;
      }
      break;
    }
  }
}

}  // namespace halvern::json
