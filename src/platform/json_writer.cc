// Compact JSON writing.
//
// Strings are copied sixteen bytes at a time, each block tested for bytes
// that need an escape (json_scan.h) as it goes; a text with none, the usual
// case, is written with its quotes in one pass. append_string copies a
// short one (up to 32 bytes) into a buffer that already has room for it in
// straight-line code, with one compare for room and no call. Values are
// written through a raw cursor into the output's buffer (Cursor below), so
// that each piece costs one check for room rather than the string's
// bookkeeping for every character, and scalars inside containers are
// written in the loop over their container without a call per value. An
// object written member by member (ObjectWriter) has its usual members,
// head and value together, inlined into the layout that writes them
// (internal/json_member_text.h); only the unusual ones come here.
//
// Doubles: std::to_chars gives the shortest digits that read back to the
// same double; they are laid out in plain notation for magnitudes in
// [1e-5, 1e16) and in exponent notation otherwise, the same layout as the
// Rust `ryu` crate (and so as the usual Rust JSON writer).
//
// Tests: tests/platform/json_writer_test.cc.
#include "platform/json_writer.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/internal/copy_bytes.h"
#include "platform/hex.h"
#include "platform/internal/json_member_text.h"
#include "platform/internal/json_scan.h"
#include "platform/internal/json_walk.h"
#include "platform/internal/simd.h"

namespace halvern::json {
namespace {

using internal::append_in_room;
using internal::append_short_clean;
using internal::append_unusual_member;
using internal::copy_short;
using internal::copy_short_clean;
using internal::kShortText;

// The longest escape: \u00XX.
constexpr std::size_t kMaxEscapeBytes = 6;
// Room for any integer (a sign and twenty digits) and any double (at most
// 24 bytes: a sign, "0.", four zeros and seventeen digits; or a sign,
// seventeen digits, a point and "e-308").
constexpr std::size_t kMaxNumberBytes = 32;

char* put(char* to, std::string_view text) {
  std::memcpy(to, text.data(), text.size());
  return to + text.size();
}

char* write_escape(char* to, unsigned char c) {
  char letter = 0;
  switch (c) {
    case '"': letter = '"'; break;
    case '\\': letter = '\\'; break;
    case '\b': letter = 'b'; break;
    case '\f': letter = 'f'; break;
    case '\n': letter = 'n'; break;
    case '\r': letter = 'r'; break;
    case '\t': letter = 't'; break;
    default: {
      const char escaped[] = {'\\', 'u', '0', '0', hex::kLowerDigits[c >> 4], hex::kLowerDigits[c & 0xF]};
      return put(to, std::string_view(escaped, sizeof escaped));
    }
  }
  to[0] = '\\';
  to[1] = letter;
  return to + 2;
}

template <typename Integer>
char* write_integer(char* to, Integer value) {
  return std::to_chars(to, to + kMaxNumberBytes, value).ptr;
}

// At most kMaxNumberBytes bytes.
char* write_double(char* to, double value) {
  if (!std::isfinite(value)) return put(to, "null");
  if (value == 0.0) return put(to, std::signbit(value) ? "-0.0" : "0.0");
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

  if (value < 0) *to++ = '-';
  const int length = static_cast<int>(digits.size());
  const int point = exponent + 1;  // digits before the decimal point
  if (point > 0 && point <= 16) {
    if (length <= point) {
      to = put(to, digits);
      to = std::fill_n(to, point - length, '0');
      return put(to, ".0");
    }
    to = put(to, digits.substr(0, static_cast<std::size_t>(point)));
    *to++ = '.';
    return put(to, digits.substr(static_cast<std::size_t>(point)));
  }
  if (point > -5 && point <= 0) {
    to = put(to, "0.");
    to = std::fill_n(to, -point, '0');
    return put(to, digits);
  }
  *to++ = digits[0];
  if (length > 1) {
    *to++ = '.';
    to = put(to, digits.substr(1));
  }
  *to++ = 'e';
  return write_integer(to, exponent);
}

// Room for writing into a std::string through a raw pointer. The string is
// extended ahead of the writing, zero-filled (it never holds indeterminate
// bytes), and cut back to what was written when the cursor goes away, also
// when a growth throws. The writing position is passed along by value (so it
// stays in a register): each writer takes it, asks room() for space and
// returns where it stopped; finish() takes the final one. Nothing else may
// touch the string while a cursor is open.
class Cursor {
 public:
  explicit Cursor(std::string& out) : out_(out), written_(out.size()), end_(out.data() + out.size()) {}
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;
  ~Cursor() { out_.resize(written_); }

  [[nodiscard]] char* start() const { return out_.data() + written_; }
  void finish(char* to) { written_ = offset(to); }

  // `to`, or where it moved to, with room for at least `count` bytes.
  [[nodiscard]] char* room(char* to, std::size_t count) {
    if (static_cast<std::size_t>(end_ - to) < count) [[unlikely]] return grow(to, count);
    return to;
  }
  [[nodiscard]] char* put(char* to, char c) {
    to = room(to, 1);
    *to = c;
    return to + 1;
  }
  [[nodiscard]] char* put(char* to, std::string_view text) { return json::put(room(to, text.size()), text); }

 private:
  // The string is extended in steps of about this size: filling a whole
  // large capacity at once would cost more than writing a small value. A
  // step stops at the capacity when what is asked for fits in it, so that
  // a buffer reserved for the whole text is never moved.
  static constexpr std::size_t kGrowStep = 1024;

  [[nodiscard]] std::size_t offset(const char* to) const { return static_cast<std::size_t>(to - out_.data()); }

  [[gnu::noinline]] char* grow(char* to, std::size_t count) {
    finish(to);
    out_.resize(written_);  // only what was written moves when the buffer does
    std::size_t size = written_ + std::max(count, kGrowStep);
    if (written_ + count <= out_.capacity()) size = std::min(size, out_.capacity());
    out_.resize(size);
    end_ = out_.data() + out_.size();
    return start();
  }

  std::string& out_;
  std::size_t written_;  // kept up to date only by finish() and grow()
  char* end_;
};

// Copies the `size` (16 or more) bytes at `from` to `to` in blocks of
// sixteen (the last one overlapping the one before), testing each for bytes
// that need an escape, up to the first block that holds one. Returns how
// many leading bytes are known to need none: `size` when none does, else at
// most the offset of the first that does (bytes copied after those are to
// be overwritten).
std::size_t copy_clean_blocks(const char* from, std::size_t size, char* to) {
  constexpr auto kEscapes = internal::StopAt::Escapes;
  const auto copy_block = [&](std::size_t at) {
    const simd::Block block = simd::load(from + at);
    simd::store(to + at, block);
    return internal::special_bytes<kEscapes>(block) == 0;
  };
  std::size_t at = 0;
  while (at + 16 <= size && copy_block(at)) at += 16;
  if (at + 16 <= size) return at;
  if (at < size && !copy_block(size - 16)) return size - 16;
  return size;
}

// Copies a text of any length, touching no byte outside either range, and
// tells whether none of its bytes needs an escape: a short one in
// straight-line code, a longer one (ids and names can run past kShortText:
// a UUID is 36 bytes) in blocks.
[[gnu::always_inline]] inline bool copy_clean(const char* from, std::size_t size, char* to) {
  if (size <= kShortText) [[likely]] return copy_short_clean(from, size, to);
  return copy_clean_blocks(from, size, to) == size;
}

// Writes the opening quote and copies the text after it. When no byte
// needs an escape, writes the closing quote too and returns size + 2.
// Otherwise returns one more than the count of leading text bytes known to
// need none (copy_clean_blocks); bytes written after those are to be
// overwritten. `to` has room for size + 2 bytes. Inlined into
// append_any_string, where it is most of the work for each text; the value
// writer calls it out of line (write_clean_quoted_apart), which keeps its
// own loop's registers free.
[[gnu::always_inline]] inline std::size_t write_clean_quoted(std::string_view text, char* to) {
  const char* from = text.data();
  const std::size_t size = text.size();
  *to++ = '"';
  std::size_t clean = size;
  if (size < 16) {
    if (!copy_short_clean(from, size, to)) clean = 0;
  } else {
    clean = copy_clean_blocks(from, size, to);
  }
  if (clean < size) return 1 + clean;
  to[size] = '"';
  return size + 2;
}

[[gnu::noinline]] std::size_t write_clean_quoted_apart(std::string_view text, char* to) {
  return write_clean_quoted(text, to);
}

// Writes a text of at most kShortText bytes with its escapes at `to`, which
// has room for kMaxEscapeBytes bytes per byte of it, and returns the end.
// One scan of its one or two blocks finds every byte that needs an escape,
// then each clean run between them is copied at once: an entity reference
// like Agent::"agent-7", the usual principal, costs three runs and two
// escapes, where write_escaped scans a text of sixteen bytes or more twice.
char* write_short_escaped(char* to, std::string_view text) {
  constexpr auto kEscapes = internal::StopAt::Escapes;
  const char* from = text.data();
  const std::size_t size = text.size();
  std::uint32_t mask = 0;
  if (size < 16) {
    char padded[16];
    std::memset(padded, ' ', sizeof padded);
    copy_short(from, size, padded);
    mask = internal::special_bytes<kEscapes>(padded);
  } else {
    mask = internal::special_bytes<kEscapes>(from) |
           std::uint32_t{internal::special_bytes<kEscapes>(from + size - 16)} << (size - 16);
  }
  std::size_t at = 0;
  for (; mask != 0; mask &= mask - 1) {
    const auto special = static_cast<std::size_t>(std::countr_zero(mask));
    copy_short_bytes(to, from + at, special - at);
    to = write_escape(to + (special - at), static_cast<unsigned char>(from[special]));
    at = special + 1;
  }
  copy_short_bytes(to, from + at, size - at);
  return to + (size - at);
}

// Writes `part` of a string with its escapes at `to`, which has room for
// kMaxEscapeBytes bytes per byte of it, and returns the end: sixteen bytes
// at a time up to each byte that needs an escape (the bytes copied past it
// are overwritten), the last fifteen or fewer run by run.
char* write_escaped(char* to, std::string_view part) {
  const char* from = part.data();
  std::size_t left = part.size();
  while (left >= 16) {
    const simd::Block block = simd::load(from);
    simd::store(to, block);
    const unsigned mask = internal::special_bytes<internal::StopAt::Escapes>(block);
    const std::size_t clean = mask == 0 ? 16 : static_cast<std::size_t>(std::countr_zero(mask));
    to += clean;
    from += clean;
    left -= clean;
    if (clean < 16) {
      to = write_escape(to, static_cast<unsigned char>(*from++));
      --left;
    }
  }
  if (left == 0) return to;
  // The last fifteen or fewer bytes: one scan finds all their escapes, then
  // each clean run between them is copied at once.
  return write_short_escaped(to, std::string_view(from, left));
}

// The rest of a string is escaped in pieces of at most this many bytes, each
// given room for its worst case: a long text with an escape takes at most a
// few kilobytes more room than it needs, not six times its size.
constexpr std::size_t kEscapePiece = 1024;

// The rest of a string from offset `clean` (its bytes before are written)
// and the closing quote. Out of line: few strings need it.
[[gnu::noinline]] char* write_escaped_rest(Cursor& cursor, char* to, std::string_view text, std::size_t clean) {
  for (std::size_t at = clean; at < text.size(); at += kEscapePiece) {
    const std::string_view piece = text.substr(at, kEscapePiece);
    to = write_escaped(cursor.room(to, piece.size() * kMaxEscapeBytes), piece);
  }
  return cursor.put(to, '"');
}

char* write_string(Cursor& cursor, char* to, std::string_view text) {
  to = cursor.room(to, text.size() + 2);
  const std::size_t written = write_clean_quoted_apart(text, to);
  if (written == text.size() + 2) [[likely]] return to + written;
  return write_escaped_rest(cursor, to + written, text, written - 1);
}

// A scalar, or the opening bracket of a container. Inlined: it is most of
// the work per value.
[[gnu::always_inline]] inline char* write_start(Cursor& cursor, char* to, const Value& value) {
  switch (value.kind()) {
    case Kind::Null: return cursor.put(to, "null");
    case Kind::Bool: return cursor.put(to, value.as_bool() ? std::string_view("true") : std::string_view("false"));
    case Kind::Int: return write_integer(cursor.room(to, kMaxNumberBytes), value.as_int());
    case Kind::UInt: return write_integer(cursor.room(to, kMaxNumberBytes), value.as_uint());
    case Kind::Double: return write_double(cursor.room(to, kMaxNumberBytes), value.as_double());
    case Kind::String: return write_string(cursor, to, value.as_string());
    case Kind::Array: return cursor.put(to, '[');
    case Kind::Object: return cursor.put(to, '{');
  }
  return to;
}

bool is_container(const Value& value) { return value.is_array() || value.is_object(); }

// One loop over an explicit stack of open containers, so that any depth of
// nesting is written without recursion.
char* write_deep_value(Cursor& cursor, char* to, const Value& value) {
  to = write_start(cursor, to, value);
  if (!is_container(value)) return to;
  struct Open {
    const Value* container;
    std::size_t next;
  };
  internal::SmallStack<Open, internal::kWalkStackSize> open;
  open.push({&value, 0});
  while (!open.empty()) {
    const Value& container = *open.back().container;
    std::size_t next = open.back().next;
    const Value* nested = nullptr;
    if (container.is_array()) {
      const Array& elements = container.as_array();
      while (next < elements.size() && nested == nullptr) {
        if (next > 0) to = cursor.put(to, ',');
        const Value& element = elements[next++];
        to = write_start(cursor, to, element);
        if (is_container(element)) nested = &element;
      }
      if (nested == nullptr) to = cursor.put(to, ']');
    } else {
      const auto& members = container.as_object().entries();
      while (next < members.size() && nested == nullptr) {
        if (next > 0) to = cursor.put(to, ',');
        const auto& [key, member] = members[next++];
        to = write_string(cursor, to, key);
        to = cursor.put(to, ':');
        to = write_start(cursor, to, member);
        if (is_container(member)) nested = &member;
      }
      if (nested == nullptr) to = cursor.put(to, '}');
    }
    if (nested == nullptr) {
      open.pop();
      continue;
    }
    open.back().next = next;
    open.push({nested, 0});
  }
  return to;
}

char* write_nested(Cursor& cursor, char* to, const Value& value, unsigned depth);

// An element or member: a scalar in place, a container by recursion.
[[gnu::always_inline]] inline char* write_inner(Cursor& cursor, char* to, const Value& value, unsigned depth) {
  if (is_container(value)) return write_nested(cursor, to, value, depth);
  return write_start(cursor, to, value);
}

// By recursion over containers, the fastest way for the usual shallow
// value, down to kRecursionDepth levels; below those with the explicit stack.
char* write_nested(Cursor& cursor, char* to, const Value& value, unsigned depth) {
  if (depth == internal::kRecursionDepth && is_container(value)) return write_deep_value(cursor, to, value);
  to = write_start(cursor, to, value);
  bool first = true;
  if (value.is_array()) {
    for (const Value& element : value.as_array()) {
      if (!first) to = cursor.put(to, ',');
      first = false;
      to = write_inner(cursor, to, element, depth + 1);
    }
    to = cursor.put(to, ']');
  } else if (value.is_object()) {
    for (const auto& [key, member] : value.as_object()) {
      if (!first) to = cursor.put(to, ',');
      first = false;
      to = write_string(cursor, to, key);
      to = cursor.put(to, ':');
      to = write_inner(cursor, to, member, depth + 1);
    }
    to = cursor.put(to, '}');
  }
  return to;
}

// The rest of a text from offset `clean` (its bytes before are written) and
// the closing quote, piece by piece, each resize with room for its worst
// case. Out of line, so that the usual text's path saves no registers for
// it.
[[gnu::noinline]] void append_escaped_rest(std::string& out, std::string_view text, std::size_t clean) {
  for (std::size_t at = clean; at < text.size(); at += kEscapePiece) {
    const std::string_view piece = text.substr(at, kEscapePiece);
    const std::size_t size = out.size();
    out.resize_and_overwrite(size + piece.size() * kMaxEscapeBytes, [&](char* buffer, std::size_t) {
      return static_cast<std::size_t>(write_escaped(buffer + size, piece) - buffer);
    });
  }
  out += '"';
}

// `head` and any text, growing the buffer as needed: one resize for the
// usual text, which needs no escape, and its escapes from the first block
// that holds one. Out of line, so that the short path of append_string
// stays a leaf with no registers to save.
[[gnu::noinline]] void append_any_string(std::string& out, std::string_view head, std::string_view text) {
  // The size handed to the callback may be the grown capacity: not used.
  const std::size_t start = out.size();
  std::size_t written = 0;
  out.resize_and_overwrite(start + head.size() + text.size() + 2, [&](char* buffer, std::size_t) {
    char* to = buffer + start;
    copy_bytes(to, head.data(), head.size());
    written = write_clean_quoted(text, to + head.size());
    return start + head.size() + written;
  });
  if (written != text.size() + 2) [[unlikely]] append_escaped_rest(out, text, written - 1);
}

// A short text found to need an escape: escaped whole in one pass, when
// the buffer has room for its worst case, instead of copied clean again up
// to the escape and then resized for the rest. Out of line, like the
// general way it falls back to.
[[gnu::noinline]] void append_short_escaped(std::string& out, std::string_view text) {
  const std::size_t start = out.size();
  const std::size_t worst_end = start + text.size() * kMaxEscapeBytes + 2;
  if (worst_end > out.capacity()) {
    append_any_string(out, {}, text);
    return;
  }
  out.resize_and_overwrite(worst_end, [&](char* buffer, std::size_t) {
    char* to = buffer + start;
    *to++ = '"';
    to = write_short_escaped(to, text);
    *to++ = '"';
    return static_cast<std::size_t>(to - buffer);
  });
}

// An integer after its head, through a buffer of its own.
template <typename Integer>
void append_integer_text(std::string& out, std::string_view head, Integer value) {
  char text[kMaxNumberBytes];
  out.append(head).append(text, write_integer(text, value));
}

}  // namespace

namespace internal {

// One resize and a short copy: a name's head is a few dozen bytes at most.
[[gnu::flatten]] void append_head(std::string& out, std::string_view head) {
  if (!append_in_room(out, head, 0, [](char* to) { return to; })) out += head;
}

// A long text (an id or a name can run past kShortText: a UUID is 36
// bytes) goes with its head in one resize, copied and scanned in blocks. A
// short text that needs escapes (the usual entity reference) goes with its
// head in one resize when the buffer has room for its worst case, as the
// writers' reserved room usually gives.
[[gnu::noinline]] void append_unusual_member(std::string& out, std::string_view head, std::string_view text) {
  if (text.size() > kShortText) {
    append_any_string(out, head, text);
    return;
  }
  const bool written = append_in_room(out, head, text.size() * kMaxEscapeBytes + 2, [&](char* to) {
    *to++ = '"';
    to = write_short_escaped(to, text);
    *to++ = '"';
    return to;
  });
  if (written) return;
  out += head;
  append_short_escaped(out, text);
}

[[gnu::noinline]] void append_integer_member(std::string& out, std::string_view head, std::int64_t value) {
  append_integer_text(out, head, value);
}

[[gnu::noinline]] void append_integer_member(std::string& out, std::string_view head, std::uint64_t value) {
  append_integer_text(out, head, value);
}

}  // namespace internal

[[gnu::flatten]] void append_string(std::string& out, std::string_view text) {
  if (append_short_clean(out, {}, text)) [[likely]] return;
  append_unusual_member(out, {}, text);
}

// The usual list, of texts that need no escape, is written in one resize
// with room for all of it, each element a copy and a scan. From the first
// element that needs an escape, the rest goes the general way, element by
// element.
[[gnu::flatten]] void append_strings(std::string& out, std::span<const std::string> texts) {
  std::size_t room = 2;  // the brackets
  for (const std::string& text : texts) room += text.size() + 3;  // quotes and comma
  const std::size_t start = out.size();
  std::size_t written = 0;  // elements
  out.resize_and_overwrite(start + room, [&](char* buffer, std::size_t) {
    char* to = buffer + start;
    *to++ = '[';
    for (const std::string& text : texts) {
      const std::size_t size = text.size();
      char* element = written == 0 ? to : to + 1;
      if (!copy_clean(text.data(), size, element + 1)) break;
      *to = ',';  // overwritten by the first element's quote
      element[0] = '"';
      element[size + 1] = '"';
      to = element + size + 2;
      ++written;
    }
    if (written == texts.size()) *to++ = ']';
    return static_cast<std::size_t>(to - buffer);
  });
  if (written == texts.size()) [[likely]] return;
  for (std::size_t i = written; i < texts.size(); ++i) {
    if (i > 0) out += ',';
    append_string(out, texts[i]);
  }
  out += ']';
}

void append_double(std::string& out, double value) {
  char text[kMaxNumberBytes];
  out.append(text, write_double(text, value));
}

void append_value(std::string& out, const Value& value) {
  // A text on its own, the usual member value, needs no cursor.
  if (value.is_string()) {
    append_string(out, value.as_string());
    return;
  }
  Cursor cursor(out);
  cursor.finish(write_nested(cursor, cursor.start(), value, 0));
}

std::string to_string(const Value& value) {
  std::string out;
  append_value(out, value);
  return out;
}

void append_integer(std::string& out, std::int64_t value) { internal::append_small_integer_member(out, {}, value); }

void append_integer(std::string& out, std::uint64_t value) { internal::append_small_integer_member(out, {}, value); }

void append_object(std::string& out, const Object& object) {
  out += '{';
  bool first = true;
  for (const auto& [key, value] : object) {
    if (!first) out += ',';
    first = false;
    append_string(out, key);
    out += ':';
    append_value(out, value);
  }
  out += '}';
}


ObjectBuilder& ObjectBuilder::texts(Name name, std::vector<std::string>&& texts) {
  Array array;
  array.reserve(texts.size());
  for (std::string& text : texts) array.emplace_back(std::move(text));
  return member(name, std::move(array));
}

// Each element made from a view: one copy of the text, held inline when short.
ObjectBuilder& ObjectBuilder::texts(Name name, std::span<const std::string> texts) {
  Array array;
  array.reserve(texts.size());
  for (const std::string& text : texts) array.emplace_back(std::string_view(text));
  return member(name, std::move(array));
}

}  // namespace halvern::json
