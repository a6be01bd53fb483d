// Compact JSON writing.
//
// Doubles: std::to_chars gives the shortest digits that read back to the
// same double; they are laid out in plain notation for magnitudes in
// [1e-5, 1e16) and in exponent notation otherwise, the same layout as the
// Rust `ryu` crate (and so as the usual Rust JSON writer).
//
// Tests: tests/platform/json_writer_test.cc.
#include "platform/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/hex.h"
#include "platform/json_scan.h"
#include "platform/json_walk.h"

namespace halvern::json {
namespace {

void append_escape(std::string& out, unsigned char c) {
  switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: break;
  }
  const char escaped[] = {'\\', 'u', '0', '0', hex::kLowerDigits[c >> 4], hex::kLowerDigits[c & 0xF]};
  out.append(escaped, sizeof escaped);
}

template <typename Integer>
void append_integer(std::string& out, Integer value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

}  // namespace

void append_string(std::string& out, std::string_view text) {
  std::size_t i = detail::find_special<detail::StopAt::Escapes>(text.data(), 0, text.size());
  if (i == text.size()) {
    // Nothing to escape (the usual case): quotes and text in one write. The
    // size handed to the callback is not used: g++ 12's library passes the
    // grown capacity there, not the size asked for.
    const std::size_t start = out.size();
    const std::size_t end = start + text.size() + 2;
    out.resize_and_overwrite(end, [&](char* buffer, std::size_t) {
      buffer[start] = '"';
      std::memcpy(buffer + start + 1, text.data(), text.size());
      buffer[end - 1] = '"';
      return end;
    });
    return;
  }
  out.reserve(out.size() + text.size() + 2);
  out += '"';
  std::size_t run_start = 0;
  while (true) {
    out.append(text.data() + run_start, i - run_start);
    if (i == text.size()) break;
    append_escape(out, static_cast<unsigned char>(text[i]));
    run_start = i + 1;
    i = detail::find_special<detail::StopAt::Escapes>(text.data(), run_start, text.size());
  }
  out += '"';
}

void append_double(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  if (value == 0.0) {
    out += std::signbit(value) ? "-0.0" : "0.0";
    return;
  }
  // Shortest digits in scientific form: "-d.ddde±xx".
  char scientific[32];
  const auto end = std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific).ptr;
  const std::string_view text(scientific, static_cast<std::size_t>(end - scientific));
  const std::size_t e = text.find('e');
  char digit_buffer[20];
  std::size_t digit_count = 0;
  for (const char c : text.substr(0, e)) {
    if (c >= '0' && c <= '9') digit_buffer[digit_count++] = c;
  }
  const std::string_view digits(digit_buffer, digit_count);
  int exponent = 0;
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);

  if (value < 0) out += '-';
  const int length = static_cast<int>(digits.size());
  const int point = exponent + 1;  // digits before the decimal point
  if (point > 0 && point <= 16) {
    if (length <= point) {
      out += digits;
      out.append(static_cast<std::size_t>(point - length), '0');
      out += ".0";
    } else {
      out += digits.substr(0, static_cast<std::size_t>(point));
      out += '.';
      out += digits.substr(static_cast<std::size_t>(point));
    }
  } else if (point > -5 && point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else {
    out += digits[0];
    if (length > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    append_integer(out, exponent);
  }
}

namespace {

// A scalar, or the opening bracket of a container. Inlined: it is most of
// the work per value.
[[gnu::always_inline]] inline void append_start(std::string& out, const Value& value) {
  switch (value.kind()) {
    case Kind::Null: out += "null"; return;
    case Kind::Bool: out += value.as_bool() ? "true" : "false"; return;
    case Kind::Int: append_integer(out, value.as_int()); return;
    case Kind::UInt: append_integer(out, value.as_uint()); return;
    case Kind::Double: append_double(out, value.as_double()); return;
    case Kind::String: append_string(out, value.as_string()); return;
    case Kind::Array: out += '['; return;
    case Kind::Object: out += '{'; return;
  }
}

// One loop over an explicit stack of open containers, so that any depth of
// nesting is written without recursion.
void append_deep_value(std::string& out, const Value& value) {
  append_start(out, value);
  if (!value.is_array() && !value.is_object()) return;
  struct Open {
    const Value* container;
    std::size_t next;
  };
  detail::SmallStack<Open, detail::kWalkStackSize> open;
  open.push({&value, 0});
  while (!open.empty()) {
    const Value& container = *open.back().container;
    std::size_t next = open.back().next;
    const Value* nested = nullptr;
    if (container.is_array()) {
      const Array& elements = container.as_array();
      while (next < elements.size() && nested == nullptr) {
        if (next > 0) out += ',';
        const Value& element = elements[next++];
        append_start(out, element);
        if (element.is_array() || element.is_object()) nested = &element;
      }
      if (nested == nullptr) out += ']';
    } else {
      const auto& members = container.as_object().entries();
      while (next < members.size() && nested == nullptr) {
        if (next > 0) out += ',';
        const auto& [key, member] = members[next++];
        append_string(out, key);
        out += ':';
        append_start(out, member);
        if (member.is_array() || member.is_object()) nested = &member;
      }
      if (nested == nullptr) out += '}';
    }
    if (nested == nullptr) {
      open.pop();
      continue;
    }
    open.back().next = next;
    open.push({nested, 0});
  }
}

// By recursion, the fastest way for the usual shallow value, down to
// kRecursionDepth levels; below those with the explicit stack.
void append_nested(std::string& out, const Value& value, unsigned depth) {
  const bool array = value.is_array();
  if (depth == detail::kRecursionDepth && (array || value.is_object())) {
    append_deep_value(out, value);
    return;
  }
  append_start(out, value);
  bool first = true;
  if (array) {
    for (const Value& element : value.as_array()) {
      if (!first) out += ',';
      first = false;
      append_nested(out, element, depth + 1);
    }
    out += ']';
  } else if (value.is_object()) {
    for (const auto& [key, member] : value.as_object()) {
      if (!first) out += ',';
      first = false;
      append_string(out, key);
      out += ':';
      append_nested(out, member, depth + 1);
    }
    out += '}';
  }
}

}  // namespace

void append_value(std::string& out, const Value& value) { append_nested(out, value, 0); }

std::string to_string(const Value& value) {
  std::string out;
  append_value(out, value);
  return out;
}

void Writer::separate() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (first_in_container_.empty()) return;
  if (!first_in_container_.back()) out_ += ',';
  first_in_container_.back() = false;
}

Writer& Writer::begin_object() {
  separate();
  out_ += '{';
  first_in_container_.push_back(true);
  return *this;
}

Writer& Writer::end_object() {
  out_ += '}';
  if (!first_in_container_.empty()) first_in_container_.pop_back();
  return *this;
}

Writer& Writer::begin_array() {
  separate();
  out_ += '[';
  first_in_container_.push_back(true);
  return *this;
}

Writer& Writer::end_array() {
  out_ += ']';
  if (!first_in_container_.empty()) first_in_container_.pop_back();
  return *this;
}

Writer& Writer::key(std::string_view name) {
  separate();
  append_string(out_, name);
  out_ += ':';
  after_key_ = true;
  return *this;
}

Writer& Writer::null() {
  separate();
  out_ += "null";
  return *this;
}

Writer& Writer::boolean(bool value) {
  separate();
  out_ += value ? "true" : "false";
  return *this;
}

Writer& Writer::integer(std::int64_t value) {
  separate();
  append_integer(out_, value);
  return *this;
}

Writer& Writer::unsigned_integer(std::uint64_t value) {
  separate();
  append_integer(out_, value);
  return *this;
}

Writer& Writer::number(double value) {
  separate();
  append_double(out_, value);
  return *this;
}

Writer& Writer::string(std::string_view value) {
  separate();
  append_string(out_, value);
  return *this;
}

Writer& Writer::value(const Value& value) {
  separate();
  append_value(out_, value);
  return *this;
}

}  // namespace halvern::json
