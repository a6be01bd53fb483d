// JSON value: null, bool, exact 64-bit integers (signed and unsigned kept
// apart from doubles), string, array and insertion-ordered object.
//
// Nesting depth is bounded only by memory: copying, comparing, writing and
// destroying a value use a bounded amount of thread stack whatever its
// depth (deep levels are walked with an explicit stack), so a value built
// in code may nest as deeply as it likes.
//
// A string of up to Value::kInlineTextSize bytes is held in the value
// itself, so the usual short texts of a document (names, ids, timestamps,
// messages) cost no allocation to make, copy or move; a longer one is held
// in a std::string, which a value made from a std::string takes over
// without copying.
//
// Thread-safety: a Value is a plain value type; concurrent reads are safe.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/internal/copy_bytes.h"
#include "platform/json_key.h"

namespace halvern::json {

class Value;

enum class Kind : std::uint8_t { Null, Bool, Int, UInt, Double, String, Array, Object };
// A copy takes every kind below String for a scalar (copied as is), and
// every kind above it for a container.
static_assert(Kind::Null < Kind::String && Kind::Bool < Kind::String && Kind::Int < Kind::String &&
                  Kind::UInt < Kind::String && Kind::Double < Kind::String && Kind::String < Kind::Array &&
                  Kind::String < Kind::Object,
              "the scalar kinds lie below String, the containers above");

using Array = std::vector<Value>;

namespace internal {
class KeyIndex;
struct KeyIndexDeleter {
  void operator()(KeyIndex* index) const noexcept;
};
struct ValueAccess;
}  // namespace internal

// An object that keeps its keys in insertion order. Inserting a key that is
// already present keeps the key's first position and takes the new value.
//
// Lookup is a linear scan for small objects; an object that grows beyond
// kIndexedSize keys also keeps a hash index, so building or searching a large
// object costs O(1) per key. Erasing rebuilds the index (O(n)).
class Object {
 public:
  using Entry = std::pair<Key, Value>;
  // What from_entries takes: a list built in order and settled once.
  using Entries = std::vector<Entry>;
  static constexpr std::size_t kIndexedSize = 32;

  Object() = default;
  Object(const Object& other);
  Object(Object&& other) noexcept = default;
  Object& operator=(const Object& other);
  Object& operator=(Object&& other) noexcept = default;
  ~Object() = default;

  // Takes the entries in order; a repeated key keeps its first position and
  // takes the last value, as if each entry were set() in turn.
  [[nodiscard]] static Object from_entries(std::vector<Entry> entries);
  // Takes the entries in order, as they are: for a list whose keys the
  // caller guarantees distinct (fixed keys written in code), which spares
  // the look for repeated keys that from_entries makes. A repeated key
  // breaks the object (lookups would see only one of them); builds with
  // assertions enabled check the guarantee.
  [[nodiscard]] static Object from_distinct_entries(std::vector<Entry> entries);

  void reserve(std::size_t count);

  [[nodiscard]] const Value* find(std::string_view key) const;
  [[nodiscard]] Value* find(std::string_view key);
  [[nodiscard]] bool contains(std::string_view key) const { return find(key) != nullptr; }

  // Inserts or replaces; returns the stored value.
  Value& set(Key key, Value value);
  // Removes the key if present; returns whether it was.
  bool erase(std::string_view key);

  // Defined after Value: they need it complete.
  [[nodiscard]] std::size_t size() const;
  [[nodiscard]] bool empty() const;
  [[nodiscard]] std::vector<Entry>::const_iterator begin() const;
  [[nodiscard]] std::vector<Entry>::const_iterator end() const;
  [[nodiscard]] const std::vector<Entry>& entries() const { return entries_; }
  // Hands the entries over in order and leaves the object empty: for a
  // caller that builds another object from them without copying each one.
  [[nodiscard]] std::vector<Entry> take_entries() &&;

  friend bool operator==(const Object& a, const Object& b);

 private:
  friend class Value;
  friend struct internal::ValueAccess;

  // After entries were appended without checks: folds repeated keys (first
  // position, last value) and builds the index when the object is large.
  void settle_appended_entries();
  // After distinct entries were taken: checks them (when assertions are
  // enabled) and builds the index when the object is large.
  void settle_distinct_entries();

  std::vector<Entry> entries_;
  std::unique_ptr<internal::KeyIndex, internal::KeyIndexDeleter> index_;  // present above kIndexedSize keys
};

class Value {
 public:
  // The longest text held in the value itself.
  static constexpr std::size_t kInlineTextSize = 32;

  Value() noexcept {}  // null
  Value(std::nullptr_t) noexcept {}
  Value(bool b) noexcept : kind_(Kind::Bool), bool_(b) {}
  Value(int v) noexcept : Value(std::int64_t{v}) {}
  Value(std::int64_t v) noexcept : kind_(Kind::Int), number_(std::bit_cast<std::uint64_t>(v)) {}
  Value(std::uint64_t v) noexcept : kind_(Kind::UInt), number_(v) {}
  Value(std::uint32_t v) noexcept : kind_(Kind::UInt), number_(v) {}
  Value(double v) noexcept : kind_(Kind::Double), number_(std::bit_cast<std::uint64_t>(v)) {}
  Value(const char* s) : Value(std::string_view(s)) {}
  // A std::string given up is used where it is: a short text copied out of
  // it, a longer one's buffer taken over. (Taken by value, it was first
  // moved into a parameter, a call to copy even a short text, and then
  // destroyed.) One kept by the caller is copied as its view is.
  Value(std::string&& s) noexcept { make_string(std::move(s)); }
  Value(const std::string& s) : Value(std::string_view(s)) {}
  Value(std::string_view s) { make_string(s); }
  Value(Array a) noexcept : kind_(Kind::Array), array_(std::move(a)) {}
  Value(Object o) noexcept : kind_(Kind::Object), object_(std::move(o)) {}

  Value(const Value& other);
  Value(Value&& other) noexcept;
  Value& operator=(const Value& other);
  // Safe when `other` lives inside this value (an element or member of it).
  Value& operator=(Value&& other) noexcept;
  ~Value();

  [[nodiscard]] Kind kind() const { return kind_; }
  [[nodiscard]] bool is_null() const { return kind() == Kind::Null; }
  [[nodiscard]] bool is_bool() const { return kind() == Kind::Bool; }
  [[nodiscard]] bool is_string() const { return kind() == Kind::String; }
  [[nodiscard]] bool is_array() const { return kind() == Kind::Array; }
  [[nodiscard]] bool is_object() const { return kind() == Kind::Object; }
  [[nodiscard]] bool is_integer() const { return kind() == Kind::Int || kind() == Kind::UInt; }

  // Accessors: call only after checking the kind (another kind throws
  // std::bad_variant_access).
  [[nodiscard]] bool as_bool() const { return expect(Kind::Bool).bool_; }
  [[nodiscard]] std::int64_t as_int() const { return std::bit_cast<std::int64_t>(expect(Kind::Int).number_); }
  [[nodiscard]] std::uint64_t as_uint() const { return expect(Kind::UInt).number_; }
  [[nodiscard]] double as_double() const { return std::bit_cast<double>(expect(Kind::Double).number_); }
  // A short text is viewed in the value itself: the view is valid while the
  // value is not changed, moved from or destroyed.
  [[nodiscard]] std::string_view as_string() const {
    const Value& string = expect(Kind::String);
    return string.text_on_heap() ? std::string_view(string.string_) : std::string_view(string.text_, string.text_tag_);
  }
  [[nodiscard]] const Array& as_array() const { return expect(Kind::Array).array_; }
  [[nodiscard]] Array& as_array() { return const_cast<Array&>(std::as_const(*this).as_array()); }
  [[nodiscard]] const Object& as_object() const { return expect(Kind::Object).object_; }
  [[nodiscard]] Object& as_object() { return const_cast<Object&>(std::as_const(*this).as_object()); }

  // The text of a string value, for a caller that keeps it: a text held in a
  // std::string is moved out, a shorter one copied. Leaves the empty string.
  [[nodiscard]] std::string take_string() &&;

  // Integer views that succeed only when the value is an integer in range.
  [[nodiscard]] bool get_int64(std::int64_t& out) const;
  [[nodiscard]] bool get_uint64(std::uint64_t& out) const;

  // Object lookup; null when this is not an object or the key is absent.
  [[nodiscard]] const Value* find(std::string_view key) const;

  // Integers compare by numeric value across Int and UInt; doubles compare
  // only with doubles; objects compare key sets and values, order-free.
  friend bool operator==(const Value& a, const Value& b);

 private:
  friend struct internal::ValueAccess;

  [[nodiscard]] const Value& expect(Kind kind) const {
    if (kind_ != kind) [[unlikely]] throw_wrong_kind();
    return *this;
  }
  [[noreturn]] static void throw_wrong_kind();

  // this holds nothing; other keeps its kind (a container or a long text
  // emptied, a short text as it was)
  void take_payload(Value& other) noexcept;
  void copy_scalar(const Value& other) noexcept;
  // These four: this holds nothing.
  void make_string(std::string_view text);
  void make_string(std::string&& text) noexcept;
  void make_inline_string(std::string_view text) noexcept;  // text of at most kInlineTextSize bytes
  void copy_string(const Value& from);
  [[nodiscard]] bool text_on_heap() const { return text_tag_ == kTextOnHeap; }
  void copy_inline_text(const Value& from) noexcept;  // sets text_ and text_tag_
  void release() noexcept;                   // destroys the payload; the kind is left stale
  void release_container(unsigned depth) noexcept;
  void release_nested() noexcept;
  [[nodiscard]] bool holds_children() const {
    return (kind_ == Kind::Array && !array_.empty()) || (kind_ == Kind::Object && !object_.empty());
  }
  [[nodiscard]] bool start_copy(const Value& from);
  [[nodiscard]] bool start_container_copy(const Value& from);
  void copy_child(const Value& from, unsigned depth);      // this holds nothing
  void copy_container(const Value& from, unsigned depth);  // this holds nothing; from is a container
  void copy_nested(const Value& other);                     // this holds nothing; other is a container

  // For a string: the size of a text held in text_, or kTextOnHeap for one
  // held in string_. Meaningless for other kinds.
  static constexpr std::uint8_t kTextOnHeap = 0xFF;
  static_assert(kInlineTextSize < kTextOnHeap);
  static_assert(kInlineTextSize <= kShortBytes, "an inline text is copied as a short run");

  Kind kind_ = Kind::Null;
  std::uint8_t text_tag_ = 0;
  union {
    bool bool_;
    // The bits of an Int, UInt or Double, read through std::bit_cast: one
    // member for all three, so a copy moves the same eight bytes whatever
    // the number's kind and reads only the member that was written.
    std::uint64_t number_;
    char text_[kInlineTextSize];
    std::string string_;
    Array array_;
    Object object_;
  };
};

static_assert(sizeof(Value) == 40, "a kind byte and a 32-byte payload");

// Inline, the taking of the list included: most objects built in code are
// small and need nothing more. Out of line, the list was handed over
// through memory, and read back with wider loads than it was written with,
// which stalled the processor on every object built (a few percent of an
// authorization's time).
inline Object Object::from_distinct_entries(std::vector<Entry> entries) {
  Object object;
  object.entries_ = std::move(entries);
#ifdef NDEBUG
  if (object.entries_.size() > kIndexedSize) object.settle_distinct_entries();
#else
  object.settle_distinct_entries();
#endif
  return object;
}

inline std::size_t Object::size() const { return entries_.size(); }
inline bool Object::empty() const { return entries_.empty(); }
inline std::vector<Object::Entry>::const_iterator Object::begin() const { return entries_.begin(); }
inline std::vector<Object::Entry>::const_iterator Object::end() const { return entries_.end(); }

inline void Value::take_payload(Value& other) noexcept {
  kind_ = other.kind_;
  switch (kind_) {
    case Kind::String:
      if (other.text_on_heap()) {
        new (&string_) std::string(std::move(other.string_));
        text_tag_ = kTextOnHeap;
      } else {
        copy_inline_text(other);
      }
      return;
    case Kind::Array: new (&array_) Array(std::move(other.array_)); return;
    case Kind::Object: new (&object_) Object(std::move(other.object_)); return;
    case Kind::Null:
    case Kind::Bool:
    case Kind::Int:
    case Kind::UInt:
    case Kind::Double: copy_scalar(other); return;
  }
}

inline void Value::copy_scalar(const Value& other) noexcept {
  kind_ = other.kind_;
  switch (kind_) {
    case Kind::Bool: bool_ = other.bool_; return;
    case Kind::Int:
    case Kind::UInt:
    case Kind::Double: number_ = other.number_; return;
    case Kind::Null:
    case Kind::String:
    case Kind::Array:
    case Kind::Object: return;
  }
}

// Copied without a library call: the usual short texts of a document.
inline void Value::make_inline_string(std::string_view text) noexcept {
  copy_short_bytes(text_, text.data(), text.size());
  text_tag_ = static_cast<std::uint8_t>(text.size());
  kind_ = Kind::String;
}

// All the inline room, whatever the text's size: one fixed-size copy.
inline void Value::copy_inline_text(const Value& from) noexcept {
  std::memcpy(text_, from.text_, kInlineTextSize);
  text_tag_ = from.text_tag_;
}

// A longer text is copied into a std::string of its own.
inline void Value::make_string(std::string_view text) {
  if (text.size() <= kInlineTextSize) {
    make_inline_string(text);
    return;
  }
  new (&string_) std::string(text);
  text_tag_ = kTextOnHeap;
  kind_ = Kind::String;
}

// A long text's std::string is taken over whole; a short one is copied out
// of it, so that only texts beyond the inline room stay on the heap.
inline void Value::make_string(std::string&& text) noexcept {
  if (text.size() <= kInlineTextSize) {
    make_inline_string(text);
    return;
  }
  new (&string_) std::string(std::move(text));
  text_tag_ = kTextOnHeap;
  kind_ = Kind::String;
}

inline void Value::copy_string(const Value& from) {
  if (from.text_on_heap()) {
    make_string(std::string_view(from.string_));
    return;
  }
  copy_inline_text(from);
  kind_ = Kind::String;
}

inline void Value::release() noexcept {
  switch (kind_) {
    case Kind::String:
      if (text_on_heap()) string_.~basic_string();
      return;
    case Kind::Array:
    case Kind::Object: release_container(0); return;
    case Kind::Null:
    case Kind::Bool:
    case Kind::Int:
    case Kind::UInt:
    case Kind::Double: return;
  }
}

inline Value::Value(Value&& other) noexcept { take_payload(other); }

inline Value::~Value() { release(); }

inline Value::Value(const Value& other) {
  switch (other.kind_) {
    case Kind::String: copy_string(other); return;
    case Kind::Array:
    case Kind::Object: copy_container(other, 0); return;
    case Kind::Null:
    case Kind::Bool:
    case Kind::Int:
    case Kind::UInt:
    case Kind::Double: copy_scalar(other); return;
  }
}

inline Value& Value::operator=(Value&& other) noexcept {
  if (this != &other) {
    Value taken(std::move(other));  // other may live inside this value
    release();
    take_payload(taken);
  }
  return *this;
}

inline Value& Value::operator=(const Value& other) {
  if (this != &other) *this = Value(other);
  return *this;
}

}  // namespace halvern::json
