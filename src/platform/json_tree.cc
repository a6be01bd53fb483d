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
#include <algorithm>
#include <tuple>
#include <vector>

#include "platform/json_reader.h"
#include "platform/result_macros.h"
#include "platform/thread_kept.h"

namespace halvern::json {
namespace {

using internal::Cursor;
using internal::kEnd;

// One open container: whether it is an object, where its children start on
// the element or member stack, and (objects) the key of the member being
// read: a view into the text, or the unescaped text when it held escapes.
struct Frame {
  bool object;
  std::size_t start;
  std::string_view key = {};
  bool key_escaped = false;
  std::string escaped_key = {};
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
    HALVERN_RETURN_IF_ERROR(expect_key(cursor, cursor.peek()));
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
      HALVERN_RETURN_IF_ERROR(cursor.string_into(text));
      return Value(std::move(text));
    }
    default: break;
  }
  if (next != '-' && (next < '0' || next > '9')) return std::unexpected(cursor.peek_error("expected value"));
  HALVERN_ASSIGN_OR_RETURN(const auto number, cursor.number());
  return number.to_value();
}

class TreeBuilder {
 public:
  TreeBuilder(Cursor& cursor, std::size_t depth, std::size_t max_depth)
      : cursor_(cursor),
        base_depth_(depth),
        max_depth_(max_depth),
        frames_(thread_stacks_.get().frames),
        elements_(thread_stacks_.get().elements),
        members_(thread_stacks_.get().members) {
    frames_.clear();  // a failed read may have left children behind
    elements_.clear();
    members_.clear();
  }

  // Lets go of stacks that a very large text has grown.
  ~TreeBuilder() { thread_stacks_.trim(); }

  TreeBuilder(const TreeBuilder&) = delete;
  TreeBuilder& operator=(const TreeBuilder&) = delete;

  Result<Value> run() {
    while (true) {
      // One value: a scalar, or a container whose first child is awaited.
      const int next = cursor_.skip_whitespace();
      if (next == '[' || next == '{') {
        HALVERN_ASSIGN_OR_RETURN(const auto opened, open(next == '{'));
        if (!opened) continue;  // a child follows
        if (frames_.empty()) return next == '{' ? Value(Object()) : Value(Array());
        next == '{' ? place(Object()) : place(Array());
      } else if (next == '"') {
        cursor_.advance();
        std::string text;
        HALVERN_RETURN_IF_ERROR(cursor_.string_into(text));
        if (frames_.empty()) return Value(std::move(text));
        place(std::move(text));
      } else {
        auto scalar = read_scalar(cursor_, next);
        if (!scalar || frames_.empty()) return scalar;
        place(std::move(*scalar));
      }
      // Separators, and the containers that end here.
      while (true) {
        HALVERN_ASSIGN_OR_RETURN(const auto after, after_child(cursor_, frames_.back().object));
        if (after == After::NextValue) {
          if (frames_.back().object) {
            HALVERN_RETURN_IF_ERROR(next_key());
          }
          break;
        }
        Value closed = close();
        if (frames_.empty()) return closed;
        place(std::move(closed));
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
    if (!object && next == kEnd) return std::unexpected(cursor_.peek_error("EOF while parsing a list"));
    frames_.push_back({object, object ? members_.size() : elements_.size()});
    if (object) {
      HALVERN_RETURN_IF_ERROR(next_key());
    }
    return false;
  }

  // At the opening quote of a key (or where it must be): the key and the colon.
  Result<void> next_key() {
    if (auto quote = expect_key(cursor_, cursor_.peek()); !quote) return quote;
    Frame& frame = frames_.back();
    HALVERN_ASSIGN_OR_RETURN(const auto key, cursor_.string_view(frame.escaped_key));
    frame.key = key;
    frame.key_escaped = key.data() == frame.escaped_key.data();
    return expect_colon(cursor_);
  }

  // Constructs a finished value in place in the innermost container.
  template <typename T>
  void place(T&& value) {
    const Frame& frame = frames_.back();
    if (frame.object) {
      // An escaped key is read from its frame's own string: a short one is
      // kept inside the string, so the view taken when the key was read may
      // point to where the frame stood before the frame stack grew.
      const std::string_view key = frame.key_escaped ? std::string_view(frame.escaped_key) : frame.key;
      members_.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                            std::forward_as_tuple(std::forward<T>(value)));
    } else {
      elements_.emplace_back(std::forward<T>(value));
    }
  }

  Value close() {
    const Frame& frame = frames_.back();
    const std::size_t start = frame.start;
    const bool object = frame.object;
    frames_.pop_back();
    if (!object) {
      const auto first = elements_.begin() + static_cast<std::ptrdiff_t>(start);
      Array array(std::make_move_iterator(first), std::make_move_iterator(elements_.end()));
      elements_.erase(first, elements_.end());
      return Value(std::move(array));
    }
    const auto first = members_.begin() + static_cast<std::ptrdiff_t>(start);
    std::vector<Object::Entry> entries(std::make_move_iterator(first), std::make_move_iterator(members_.end()));
    members_.erase(first, members_.end());
    return Value(Object::from_entries(std::move(entries)));
  }

  Cursor& cursor_;
  std::size_t base_depth_;
  std::size_t max_depth_;
  // The stacks are kept per thread between reads, so that reading a request
  // allocates only what its value holds. A read runs to completion before
  // another can start on the same thread.
  static constexpr std::size_t kRetained = 4096;
  struct Stacks {
    std::vector<Frame> frames;
    std::vector<Value> elements;
    std::vector<Object::Entry> members;

    [[nodiscard]] std::size_t capacity() const {
      return std::max({frames.capacity(), elements.capacity(), members.capacity()});
    }
  };
  static thread_local inline ThreadKept<Stacks> thread_stacks_{kRetained};
  std::vector<Frame>& frames_;
  std::vector<Value>& elements_;
  std::vector<Object::Entry>& members_;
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
      if (auto skipped = cursor_.skip_number(); !skipped) return skipped;
    } else {
      HALVERN_RETURN_IF_ERROR(read_scalar(cursor_, next));
    }
    // A value ended: move on in the enclosing containers.
    while (true) {
      if (open.empty()) return {};
      HALVERN_ASSIGN_OR_RETURN(const auto after, open.back() ? after_member(cursor_) : after_child(cursor_, false));
      if (after == After::Closed) {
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
