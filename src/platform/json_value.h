// JSON value: null, bool, exact 64-bit integers (signed and unsigned kept
// apart from doubles), string, array and insertion-ordered object.
//
// Nesting depth is bounded only by memory: copying, comparing, writing and
// destroying a value use a bounded amount of thread stack whatever its
// depth (deep levels are walked with an explicit stack), so a value built
// in code may nest as deeply as it likes.
//
// Thread-safety: a Value is a plain value type; concurrent reads are safe.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/copy_bytes.h"
#include "platform/json_key.h"

namespace halvern::json {

class Value;

enum class Kind : std::uint8_t { Null, Bool, Int, UInt, Double, String, Array, Object };

using Array = std::vector<Value>;

namespace detail {
class KeyIndex;
struct KeyIndexDeleter {
  void operator()(KeyIndex* index) const noexcept;
};
struct ValueAccess;
}  // namespace detail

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
  friend struct detail::ValueAccess;

  // After entries were appended without checks: folds repeated keys (first
  // position, last value) and builds the index when the object is large.
  void settle_appended_entries();

  std::vector<Entry> entries_;
  std::unique_ptr<detail::KeyIndex, detail::KeyIndexDeleter> index_;  // present above kIndexedSize keys
};

class Value {
 public:
  Value() noexcept {}  // null
  Value(std::nullptr_t) noexcept {}
  Value(bool b) noexcept : kind_(Kind::Bool), bool_(b) {}
  Value(int v) noexcept : kind_(Kind::Int), int_(v) {}
  Value(std::int64_t v) noexcept : kind_(Kind::Int), int_(v) {}
  Value(std::uint64_t v) noexcept : kind_(Kind::UInt), uint_(v) {}
  Value(std::uint32_t v) noexcept : kind_(Kind::UInt), uint_(v) {}
  Value(double v) noexcept : kind_(Kind::Double), double_(v) {}
  Value(const char* s) : kind_(Kind::String), string_(s) {}
  Value(std::string s) noexcept : kind_(Kind::String), string_(std::move(s)) {}
  Value(std::string_view s) : kind_(Kind::String), string_(s) {}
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
  [[nodiscard]] bool is_number() const {
    return kind() == Kind::Int || kind() == Kind::UInt || kind() == Kind::Double;
  }
  [[nodiscard]] bool is_integer() const { return kind() == Kind::Int || kind() == Kind::UInt; }

  // Accessors: call only after checking the kind (another kind throws
  // std::bad_variant_access).
  [[nodiscard]] bool as_bool() const { return expect(Kind::Bool).bool_; }
  [[nodiscard]] std::int64_t as_int() const { return expect(Kind::Int).int_; }
  [[nodiscard]] std::uint64_t as_uint() const { return expect(Kind::UInt).uint_; }
  [[nodiscard]] double as_double() const { return expect(Kind::Double).double_; }
  [[nodiscard]] const std::string& as_string() const { return expect(Kind::String).string_; }
  [[nodiscard]] std::string& as_string() { return const_cast<std::string&>(std::as_const(*this).as_string()); }
  [[nodiscard]] const Array& as_array() const { return expect(Kind::Array).array_; }
  [[nodiscard]] Array& as_array() { return const_cast<Array&>(std::as_const(*this).as_array()); }
  [[nodiscard]] const Object& as_object() const { return expect(Kind::Object).object_; }
  [[nodiscard]] Object& as_object() { return const_cast<Object&>(std::as_const(*this).as_object()); }

  // Integer views that succeed only when the value is an integer in range.
  [[nodiscard]] bool get_int64(std::int64_t& out) const;
  [[nodiscard]] bool get_uint64(std::uint64_t& out) const;

  // Object lookup; null when this is not an object or the key is absent.
  [[nodiscard]] const Value* find(std::string_view key) const;

  // Integers compare by numeric value across Int and UInt; doubles compare
  // only with doubles; objects compare key sets and values, order-free.
  friend bool operator==(const Value& a, const Value& b);

 private:
  friend struct detail::ValueAccess;

  [[nodiscard]] const Value& expect(Kind kind) const {
    if (kind_ != kind) [[unlikely]] throw_wrong_kind();
    return *this;
  }
  [[noreturn]] static void throw_wrong_kind();

  void take_payload(Value& other) noexcept;  // this holds nothing; other keeps its kind, emptied
  void copy_scalar(const Value& other) noexcept;
  void copy_string(const std::string& from);  // this holds nothing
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

  Kind kind_ = Kind::Null;
  union {
    bool bool_;
    std::int64_t int_;
    std::uint64_t uint_;
    double double_;
    std::string string_;
    Array array_;
    Object object_;
  };
};

inline std::size_t Object::size() const { return entries_.size(); }
inline bool Object::empty() const { return entries_.empty(); }
inline std::vector<Object::Entry>::const_iterator Object::begin() const { return entries_.begin(); }
inline std::vector<Object::Entry>::const_iterator Object::end() const { return entries_.end(); }

inline void Value::take_payload(Value& other) noexcept {
  kind_ = other.kind_;
  switch (kind_) {
    case Kind::String: new (&string_) std::string(std::move(other.string_)); return;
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
    case Kind::Double: uint_ = other.uint_; return;  // the same eight bytes for all three
    case Kind::Null:
    case Kind::String:
    case Kind::Array:
    case Kind::Object: return;
  }
}

// A text that fits in the string itself is copied there without a library
// call (the usual short value of a document: a name, a label, a code); a
// longer one as the string's own copy does.
inline void Value::copy_string(const std::string& from) {
  // An empty string's capacity is what it holds in place; not a constant
  // expression for every compiler, but folded by all of them.
  const std::size_t held_in_place = std::string().capacity();
  if (from.size() <= held_in_place) {
    assign_bytes(*new (&string_) std::string(), from);
  } else {
    new (&string_) std::string(from);
  }
  kind_ = Kind::String;
}

inline void Value::release() noexcept {
  switch (kind_) {
    case Kind::String: string_.~basic_string(); return;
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
    case Kind::String: copy_string(other.string_); return;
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
