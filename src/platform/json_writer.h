// Compact JSON writing into one growing buffer: values, and objects written
// member by member (ObjectWriter).
//
// Strings: '"' and '\\' escaped with a backslash; \b \t \n \f \r; every other
// character below U+0020 as \u00XX with lower-case hex; everything else,
// '/' and non-ASCII included, written as UTF-8.
// Numbers: integers in plain decimal. Doubles in the shortest form that reads
// back to the same value: magnitudes in [1e-5, 1e16) in plain notation with a
// decimal point (3 -> "3.0"), others in exponent form ("1e16", "1.5e-7");
// non-finite doubles as null.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/internal/json_member_text.h"
#include "platform/json_value.h"

namespace halvern::json {

void append_string(std::string& out, std::string_view text);  // with quotes
void append_strings(std::string& out, std::span<const std::string> texts);  // an array of them
void append_double(std::string& out, double value);
void append_integer(std::string& out, std::int64_t value);
void append_integer(std::string& out, std::uint64_t value);
void append_value(std::string& out, const Value& value);

// Compact text of a value.
[[nodiscard]] std::string to_string(const Value& value);

// Appends an object's compact text: '{', then `"key":value` for each member
// in order, then '}'.
void append_object(std::string& out, const Object& object);

// One JSON object written member by member into the caller's buffer: the
// writer behind every object the system writes field by field (response and
// record texts, lineage payloads, decision details). Each member is named by
// a json::Name, quoted when compiling, and written by the value's type:
//   nullptr                   null
//   bool                      true or false
//   an integer                plain decimal
//   double                    as append_double
//   a text                    a string, as append_string (anything a
//                             std::string_view is made from)
//   json::Value, json::Object as append_value, append_object
// texts() writes an array of texts, array() one of values a callback
// writes, object() and objects() nested objects whose members a callback
// writes, and start_member() leaves the value to the caller (a record with
// a writer of its own).
//
// ObjectBuilder takes the same member(), texts(), object() and objects()
// calls and builds the json::Object instead, so that a layout written once as
// a template over the two gives a value and its text that cannot drift apart.
//
// The writer opens the object when made and closes it with close(); the
// buffer is the caller's, written only by the writer while it is open.
//
// repeated() writes a run of members that the objects of one array often
// repeat, the same values under the same names (the fields a response's
// policy results share): ObjectWriter copies the run's text from where it
// wrote it last when its key is the same, ObjectBuilder builds the members.

// Where runs of members were written, under the keys of their values: the
// first few kinds met (objects of one array seldom differ in more).
template <typename Key>
struct RepeatedRun {
  struct Written {
    Key key{};
    std::size_t start = 0;
    std::size_t size = 0;
  };
  static constexpr std::size_t kKinds = 4;
  std::array<Written, kKinds> written{};
  std::size_t kinds = 0;
};

class ObjectWriter {
 public:
  // Writes the opening brace.
  explicit ObjectWriter(std::string& out) : out_(out) { out_ += '{'; }
  // A writer for an object whose opening brace and some members are
  // written already: the members it writes follow those.
  [[nodiscard]] static ObjectWriter after_members(std::string& out) { return ObjectWriter(out, false); }

  // Writes the closing brace.
  void close() { out_ += '}'; }

  template <typename T>
  ObjectWriter& member(Name name, const T& value);
  ObjectWriter& texts(Name name, std::span<const std::string> values) {
    append_strings(start_member(name), values);
    return *this;
  }
  // A nested object: fill(ObjectWriter&) writes its members.
  template <typename Fill>
  ObjectWriter& object(Name name, Fill&& fill);
  // An array of one object per item: fill(ObjectWriter&, item) writes each
  // one's members.
  template <typename Items, typename Fill>
  ObjectWriter& objects(Name name, Items& items, Fill&& fill);
  // An array of the items, each written by write_element(out, item) as one
  // JSON value appended to `out`.
  template <typename Items, typename WriteElement>
  ObjectWriter& array(Name name, Items&& items, WriteElement&& write_element);
  // Writes the member's name and gives the buffer, where the caller writes
  // the value's JSON text.
  std::string& start_member(Name name) {
    internal::append_head(out_, next_head(name));
    return out_;
  }

  // Members that fill(ObjectWriter&) writes, after at least one member:
  // copied from `run` when it holds them under the same key. A run of a few
  // fixed members costs one copy instead of a head and a value each.
  template <typename Key, typename Fill>
  ObjectWriter& repeated(RepeatedRun<Key>& run, const Key& key, Fill&& fill);

  // For a layout shared with ObjectBuilder: the count of members to come.
  void reserve(std::size_t) {}

 private:
  ObjectWriter(std::string& out, bool first) : out_(out), first_(first) {}

  // The head of the next member: `,"name":`, or `"name":` for the first.
  std::string_view next_head(Name name) {
    const std::string_view head = name.head(first_);
    first_ = false;
    return head;
  }

  std::string& out_;
  bool first_ = true;
};

// The json::Object that ObjectWriter would write from the same calls, its
// entries in their final order. The names are fixed in code, so distinct:
// no key needs the lookup set() makes, nor the look for repeats that
// from_entries makes.
class ObjectBuilder {
 public:
  void reserve(std::size_t count) { entries_.reserve(count); }

  template <typename T>
  ObjectBuilder& member(Name name, T&& value) {
    entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(name),
                          std::forward_as_tuple(std::forward<T>(value)));
    return *this;
  }
  // An array of the texts, moved in.
  ObjectBuilder& texts(Name name, std::vector<std::string>&& texts);
  // An array of copies of the texts.
  ObjectBuilder& texts(Name name, std::span<const std::string> texts);
  template <typename Fill>
  ObjectBuilder& object(Name name, Fill&& fill) {
    ObjectBuilder inner;
    fill(inner);
    return member(name, inner.take());
  }
  // An object per item, constructed in place in the array.
  template <typename Items, typename Fill>
  ObjectBuilder& objects(Name name, Items& items, Fill&& fill) {
    Array array;
    array.reserve(items.size());
    for (auto& item : items) {
      ObjectBuilder element;
      fill(element, item);
      array.emplace_back(element.take());
    }
    return member(name, std::move(array));
  }

  // As ObjectWriter::repeated, built: the members fill writes.
  template <typename Key, typename Fill>
  ObjectBuilder& repeated(RepeatedRun<Key>&, const Key&, Fill&& fill) {
    fill(*this);
    return *this;
  }

  [[nodiscard]] Object take() { return Object::from_distinct_entries(std::move(entries_)); }

 private:
  Object::Entries entries_;
};

// ---- templates ----

template <typename T>
ObjectWriter& ObjectWriter::member(Name name, const T& value) {
  // The usual kinds inlined into the layout that writes them, each with its
  // head in one step (internal/json_member_text.h).
  if constexpr (std::is_same_v<T, std::nullptr_t>) {
    internal::append_literal_member(out_, next_head(name), "null");
  } else if constexpr (std::is_same_v<T, bool>) {
    internal::append_literal_member(out_, next_head(name),
                                    value ? std::string_view("true") : std::string_view("false"));
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    internal::append_small_integer_member(out_, next_head(name), static_cast<std::int64_t>(value));
  } else if constexpr (std::is_integral_v<T>) {
    internal::append_small_integer_member(out_, next_head(name), static_cast<std::uint64_t>(value));
  } else if constexpr (std::is_same_v<T, double>) {
    append_double(start_member(name), value);
  } else if constexpr (std::is_same_v<T, Value>) {
    append_value(start_member(name), value);
  } else if constexpr (std::is_same_v<T, Object>) {
    append_object(start_member(name), value);
  } else {
    static_assert(std::is_convertible_v<const T&, std::string_view>, "a member is null, a flag, a number or a text");
    internal::append_text_member(out_, next_head(name), value);
  }
  return *this;
}

// The run's text starts with a comma: it follows a member, so its first
// head is the same wherever it is copied.
template <typename Key, typename Fill>
ObjectWriter& ObjectWriter::repeated(RepeatedRun<Key>& run, const Key& key, Fill&& fill) {
  assert(!first_ && "a repeated run follows a member");
  for (std::size_t i = 0; i < run.kinds; ++i) {
    if (run.written[i].key == key) {
      const auto [start, size] = std::pair(run.written[i].start, run.written[i].size);
      // Copied within the buffer the append writes into, `back` bytes
      // behind the end it appends at.
      const std::size_t back = out_.size() - start;
      const bool copied = internal::append_in_room(out_, {}, size, [&](char* to) {
        std::memcpy(to, to - back, size);
        return to + size;
      });
      if (!copied) [[unlikely]] out_.append(out_, start, size);  // std::string copies from itself soundly
      return *this;
    }
  }
  const std::size_t start = out_.size();
  fill(*this);
  if (run.kinds < run.written.size()) run.written[run.kinds++] = {key, start, out_.size() - start};
  return *this;
}

template <typename Fill>
ObjectWriter& ObjectWriter::object(Name name, Fill&& fill) {
  ObjectWriter inner(start_member(name));
  fill(inner);
  inner.close();
  return *this;
}

// Between two elements one piece, "},{", rather than a brace, a comma and
// a brace apart: an array of many small objects (a response's policy
// results) pays for each piece.
template <typename Items, typename Fill>
ObjectWriter& ObjectWriter::objects(Name name, Items& items, Fill&& fill) {
  std::string& out = start_member(name);
  bool first = true;
  for (auto& item : items) {
    if (first) {
      internal::append_literal_member(out, {}, "[{");
    } else {
      internal::append_literal_member(out, {}, "},{");
    }
    first = false;
    ObjectWriter element(out, true);  // its opening brace is written
    fill(element, item);
  }
  if (first) {
    internal::append_literal_member(out, {}, "[]");
  } else {
    internal::append_literal_member(out, {}, "}]");
  }
  return *this;
}

template <typename Items, typename WriteElement>
ObjectWriter& ObjectWriter::array(Name name, Items&& items, WriteElement&& write_element) {
  std::string& out = start_member(name);
  out += '[';
  bool first = true;
  for (auto& item : items) {
    if (!first) out += ',';
    first = false;
    write_element(out, item);
  }
  out += ']';
  return *this;
}

}  // namespace halvern::json
