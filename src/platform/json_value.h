// JSON value: null, bool, exact 64-bit integers (signed and unsigned kept
// apart from doubles), string, array and insertion-ordered object.
//
// Thread-safety: a Value is a plain value type; concurrent reads are safe.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace halvern::json {

class Value;

enum class Kind : std::uint8_t { Null, Bool, Int, UInt, Double, String, Array, Object };

using Array = std::vector<Value>;

namespace detail {
class KeyIndex;
struct KeyIndexDeleter {
  void operator()(KeyIndex* index) const noexcept;
};
}  // namespace detail

// An object that keeps its keys in insertion order. Inserting a key that is
// already present keeps the key's first position and takes the new value.
//
// Lookup is a linear scan for small objects; an object that grows beyond
// kIndexedSize keys also keeps a hash index, so building or searching a large
// object costs O(1) per key. Erasing rebuilds the index (O(n)).
class Object {
 public:
  using Entry = std::pair<std::string, Value>;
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

  void reserve(std::size_t count);

  [[nodiscard]] const Value* find(std::string_view key) const;
  [[nodiscard]] Value* find(std::string_view key);
  [[nodiscard]] bool contains(std::string_view key) const { return find(key) != nullptr; }

  // Inserts or replaces; returns the stored value.
  Value& set(std::string key, Value value);
  // Removes the key if present; returns whether it was.
  bool erase(std::string_view key);

  // Defined after Value: they need it complete.
  [[nodiscard]] std::size_t size() const;
  [[nodiscard]] bool empty() const;
  [[nodiscard]] std::vector<Entry>::const_iterator begin() const;
  [[nodiscard]] std::vector<Entry>::const_iterator end() const;
  [[nodiscard]] const std::vector<Entry>& entries() const { return entries_; }

  friend bool operator==(const Object& a, const Object& b);

 private:
  std::vector<Entry> entries_;
  std::unique_ptr<detail::KeyIndex, detail::KeyIndexDeleter> index_;  // present above kIndexedSize keys
};

class Value {
 public:
  Value() = default;  // null
  Value(std::nullptr_t) {}
  Value(bool b) : data_(b) {}
  Value(int v) : data_(static_cast<std::int64_t>(v)) {}
  Value(std::int64_t v) : data_(v) {}
  Value(std::uint64_t v) : data_(v) {}
  Value(std::uint32_t v) : data_(static_cast<std::uint64_t>(v)) {}
  Value(double v) : data_(v) {}
  Value(const char* s) : data_(std::string(s)) {}
  Value(std::string s) : data_(std::move(s)) {}
  Value(std::string_view s) : data_(std::string(s)) {}
  Value(Array a) : data_(std::move(a)) {}
  Value(Object o) : data_(std::move(o)) {}

  [[nodiscard]] Kind kind() const { return static_cast<Kind>(data_.index()); }
  [[nodiscard]] bool is_null() const { return kind() == Kind::Null; }
  [[nodiscard]] bool is_bool() const { return kind() == Kind::Bool; }
  [[nodiscard]] bool is_string() const { return kind() == Kind::String; }
  [[nodiscard]] bool is_array() const { return kind() == Kind::Array; }
  [[nodiscard]] bool is_object() const { return kind() == Kind::Object; }
  [[nodiscard]] bool is_number() const {
    return kind() == Kind::Int || kind() == Kind::UInt || kind() == Kind::Double;
  }
  [[nodiscard]] bool is_integer() const { return kind() == Kind::Int || kind() == Kind::UInt; }

  // Accessors: call only after checking the kind.
  [[nodiscard]] bool as_bool() const { return std::get<bool>(data_); }
  [[nodiscard]] std::int64_t as_int() const { return std::get<std::int64_t>(data_); }
  [[nodiscard]] std::uint64_t as_uint() const { return std::get<std::uint64_t>(data_); }
  [[nodiscard]] double as_double() const { return std::get<double>(data_); }
  [[nodiscard]] const std::string& as_string() const { return std::get<std::string>(data_); }
  [[nodiscard]] const Array& as_array() const { return std::get<Array>(data_); }
  [[nodiscard]] Array& as_array() { return std::get<Array>(data_); }
  [[nodiscard]] const Object& as_object() const { return std::get<Object>(data_); }
  [[nodiscard]] Object& as_object() { return std::get<Object>(data_); }

  // Integer views that succeed only when the value is an integer in range.
  [[nodiscard]] bool get_int64(std::int64_t& out) const;
  [[nodiscard]] bool get_uint64(std::uint64_t& out) const;

  // Object lookup; null when this is not an object or the key is absent.
  [[nodiscard]] const Value* find(std::string_view key) const;

  // Integers compare by numeric value across Int and UInt; doubles compare
  // only with doubles; objects compare key sets and values, order-free.
  friend bool operator==(const Value& a, const Value& b);

 private:
  std::variant<std::nullptr_t, bool, std::int64_t, std::uint64_t, double, std::string, Array, Object>
      data_;
};

inline std::size_t Object::size() const { return entries_.size(); }
inline bool Object::empty() const { return entries_.empty(); }
inline std::vector<Object::Entry>::const_iterator Object::begin() const { return entries_.begin(); }
inline std::vector<Object::Entry>::const_iterator Object::end() const { return entries_.end(); }

}  // namespace halvern::json
