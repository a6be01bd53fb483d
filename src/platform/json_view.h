// Reading a JSON text without building Values: views of its values where
// they lie in the buffers of the parser that checked the text, strings
// included. For readers that turn JSON into values of their own, so that
// nothing is built twice.
//
// read_view(text, max_depth, read) calls read(root) with a view of the text's
// value and returns true when parse(text, max_depth) would read the text on
// its fast path (json_fast_read.h) and no object of it repeats a key; the
// view then shows exactly the value parse() would build: the same kinds (a
// non-negative integer is Kind::UInt), numbers, strings, and members in
// order. Otherwise it returns false without calling read: read the text with
// parse(), which gives the value or the exact error. Views, and the strings
// they give, live only during the call of read.
//
// Thread-safety: views are read-only. read_view may be called on any thread,
// and again from inside read (the inner call uses buffers of its own).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/internal/json_tape.h"
#include "platform/json_value.h"

namespace halvern::json {

class View;
class ArrayView;
class ObjectView;

namespace internal {
template <typename Child>
class ChildIterator;
// Calls read(context, root); see read_view.
[[nodiscard]] bool read_view(std::string_view text, std::size_t max_depth, void* context,
                             void (*read)(void*, View));
}  // namespace internal

class View {
 public:
  [[nodiscard]] Kind kind() const;
  [[nodiscard]] bool is_null() const { return kind() == Kind::Null; }
  [[nodiscard]] bool is_bool() const { return kind() == Kind::Bool; }
  [[nodiscard]] bool is_string() const { return kind() == Kind::String; }
  [[nodiscard]] bool is_array() const { return kind() == Kind::Array; }
  [[nodiscard]] bool is_object() const { return kind() == Kind::Object; }

  // Accessors: call only after checking the kind.
  [[nodiscard]] bool as_bool() const { return type() == 't'; }
  [[nodiscard]] std::int64_t as_int() const { return tape_->signed_at(at_); }
  [[nodiscard]] std::uint64_t as_uint() const { return tape_->unsigned_at(at_); }
  [[nodiscard]] double as_double() const { return tape_->double_at(at_); }
  [[nodiscard]] std::string_view as_string() const { return tape_->string_at(at_); }
  [[nodiscard]] ArrayView as_array() const;
  [[nodiscard]] ObjectView as_object() const;

  // Object lookup; nullopt when this is not an object or the key is absent.
  [[nodiscard]] std::optional<View> find(std::string_view key) const;

 private:
  friend class ArrayView;
  friend class ObjectView;
  template <typename Child>
  friend class internal::ChildIterator;
  friend bool internal::read_view(std::string_view, std::size_t, void*, void (*)(void*, View));

  View(const internal::Tape* tape, std::size_t at) : tape_(tape), at_(at) {}
  [[nodiscard]] char type() const { return tape_->type(at_); }
  // The value after this one (after a container's end).
  [[nodiscard]] View next() const { return View(tape_, tape_->next(at_)); }
  // A container's first child, and its end word.
  [[nodiscard]] View first_child() const { return View(tape_, at_ + 1); }
  [[nodiscard]] View end() const { return View(tape_, tape_->end_of(at_)); }
  // A container's number of elements or members.
  [[nodiscard]] std::size_t count() const {
    const std::size_t stored = tape_->stored_count(at_);
    return stored < internal::Tape::kSaturatedCount ? stored : counted();
  }
  [[nodiscard]] std::size_t counted() const;  // when the stored count is saturated

  const internal::Tape* tape_;
  std::size_t at_;
};

namespace internal {
// Steps through a container's children on the tape: an array's elements
// (View), or an object's members (key and value).
template <typename Child>
class ChildIterator {
 public:
  using value_type = Child;
  using difference_type = std::ptrdiff_t;
  static constexpr bool kMembers = !std::is_same_v<Child, View>;

  Child operator*() const {
    if constexpr (kMembers) {
      return {at_.as_string(), at_.first_child()};
    } else {
      return at_;
    }
  }
  ChildIterator& operator++() {
    at_ = kMembers ? at_.first_child().next() : at_.next();  // a member: past its key and value
    return *this;
  }
  ChildIterator operator++(int) {
    ChildIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const ChildIterator& other) const { return at_.at_ == other.at_.at_; }

 private:
  friend class json::ArrayView;
  friend class json::ObjectView;
  explicit ChildIterator(View at) : at_(at) {}
  View at_;  // the element, or the member's key
};
}  // namespace internal

// An array's elements, in order.
class ArrayView {
 public:
  using iterator = internal::ChildIterator<View>;

  [[nodiscard]] iterator begin() const { return iterator(array_.first_child()); }
  [[nodiscard]] iterator end() const { return iterator(array_.end()); }
  [[nodiscard]] std::size_t size() const { return array_.count(); }
  [[nodiscard]] bool empty() const { return begin() == end(); }

 private:
  friend class View;
  explicit ArrayView(View array) : array_(array) {}
  View array_;
};

// An object's members, (key, value) in order; no key repeats.
class ObjectView {
 public:
  using Member = std::pair<std::string_view, View>;
  using iterator = internal::ChildIterator<Member>;

  [[nodiscard]] iterator begin() const { return iterator(object_.first_child()); }
  [[nodiscard]] iterator end() const { return iterator(object_.end()); }
  [[nodiscard]] std::size_t size() const { return object_.count(); }
  [[nodiscard]] bool empty() const { return begin() == end(); }
  [[nodiscard]] std::optional<View> find(std::string_view key) const;

 private:
  friend class View;
  explicit ObjectView(View object) : object_(object) {}
  View object_;
};

inline Kind View::kind() const {
  switch (type()) {
    case 't':
    case 'f': return Kind::Bool;
    case 'l': return as_int() < 0 ? Kind::Int : Kind::UInt;
    case 'u': return Kind::UInt;
    case 'd': return Kind::Double;
    case '"': return Kind::String;
    case '[': return Kind::Array;
    case '{': return Kind::Object;
    default: return Kind::Null;
  }
}

inline ArrayView View::as_array() const { return ArrayView(*this); }
inline ObjectView View::as_object() const { return ObjectView(*this); }

inline std::optional<View> View::find(std::string_view key) const {
  if (type() != '{') return std::nullopt;
  return as_object().find(key);
}

inline std::optional<View> ObjectView::find(std::string_view key) const {
  for (auto it = begin(); it != end(); ++it) {
    auto [name, value] = *it;
    if (name == key) return value;
  }
  return std::nullopt;
}

// See the top of this file. `read` is called as read(View).
template <typename Read>
[[nodiscard]] bool read_view(std::string_view text, std::size_t max_depth, Read&& read) {
  return internal::read_view(text, max_depth, &read,
                           [](void* context, View root) { (*static_cast<std::remove_reference_t<Read>*>(context))(root); });
}

}  // namespace halvern::json
