// Canonical JSON text (json_canonical.h). One loop over an explicit stack
// of open containers: a value is written where it stands when it is a
// scalar, or opens a frame, whose members go out one by one (an object's in
// key order, sorted when the frame opens) until it closes.
//
// Tests: tests/platform/json_canonical_test.cc.
#include "platform/json_canonical.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <vector>

#include "platform/json_writer.h"

namespace halvern::json {
namespace {

template <typename Integer>
void append_integer(std::string& out, Integer value) {
  char text[24];
  out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

void append_number(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "NaN";
  } else if (std::isinf(value)) {
    out += value > 0 ? "Infinity" : "-Infinity";
  } else {
    append_double(out, value);
  }
}

// An open array or object and how far it is written.
struct Frame {
  const Value* container;
  std::vector<const Object::Entry*> members;  // an object's, in key order
  std::size_t next = 0;

  [[nodiscard]] std::size_t size() const {
    return container->is_array() ? container->as_array().size() : members.size();
  }
};

Frame open_object(const Object& object, const Value& container, OmitKey omit) {
  Frame frame{.container = &container, .members = {}};
  frame.members.reserve(object.size());
  for (const Object::Entry& entry : object) {
    if (omit == nullptr || !omit(entry.first)) frame.members.push_back(&entry);
  }
  // Keys are distinct, so the order is total; string_view compares bytes
  // as unsigned, which for UTF-8 is also code point order.
  std::ranges::sort(frame.members, {}, [](const Object::Entry* entry) { return std::string_view(entry->first); });
  return frame;
}

// Writes a scalar whole; opens a container (its bracket written) on `stack`.
void write_or_open(std::string& out, const Value& value, std::vector<Frame>& stack, OmitKey omit) {
  switch (value.kind()) {
    case Kind::Null: out += "null"; return;
    case Kind::Bool: out += value.as_bool() ? "true" : "false"; return;
    case Kind::Int: append_integer(out, value.as_int()); return;
    case Kind::UInt: append_integer(out, value.as_uint()); return;
    case Kind::Double: append_number(out, value.as_double()); return;
    case Kind::String: append_string(out, value.as_string()); return;
    case Kind::Array:
      out += '[';
      stack.push_back(Frame{.container = &value, .members = {}});
      return;
    case Kind::Object:
      out += '{';
      stack.push_back(open_object(value.as_object(), value, omit));
      return;
  }
}

}  // namespace

void append_canonical(std::string& out, const Value& value, OmitKey omit_top_level) {
  std::vector<Frame> stack;
  write_or_open(out, value, stack, omit_top_level);
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.size()) {
      out += top.container->is_array() ? ']' : '}';
      stack.pop_back();
      continue;
    }
    if (top.next > 0) out += ',';
    const std::size_t index = top.next++;
    if (top.container->is_array()) {
      write_or_open(out, top.container->as_array()[index], stack, nullptr);
    } else {
      const Object::Entry& member = *top.members[index];
      append_string(out, member.first);
      out += ':';
      write_or_open(out, member.second, stack, nullptr);
    }
  }
}

}  // namespace halvern::json
