// JSON values and insertion-ordered objects.
//
// Large objects keep an open-addressing hash index beside their entry list:
// slots hold entry positions (plus one; zero is empty), never pointers, so
// the index survives the moves and reallocations of the entry vector. Keys
// are compared in the entries themselves.
//
// Tests: tests/platform/json_value_test.cc.
#include "platform/json_value.h"

#include <functional>
#include <limits>

namespace halvern::json {
namespace detail {

class KeyIndex {
 public:
  explicit KeyIndex(const std::vector<Object::Entry>& entries) { rebuild(entries); }

  void rebuild(const std::vector<Object::Entry>& entries) {
    std::size_t capacity = 64;
    while (capacity < entries.size() * 2) capacity *= 2;
    slots_.assign(capacity, 0);
    for (std::size_t i = 0; i < entries.size(); ++i) place(entries, i);
  }

  // Call after entries.back() was appended.
  void added(const std::vector<Object::Entry>& entries) {
    if (entries.size() * 2 > slots_.size()) {
      rebuild(entries);
    } else {
      place(entries, entries.size() - 1);
    }
  }

  [[nodiscard]] std::size_t find(const std::vector<Object::Entry>& entries, std::string_view key) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = hash(key) & mask;; slot = (slot + 1) & mask) {
      const std::uint32_t held = slots_[slot];
      if (held == 0) return kAbsent;
      if (entries[held - 1].first == key) return held - 1;
    }
  }

  static constexpr std::size_t kAbsent = std::numeric_limits<std::size_t>::max();

 private:
  static std::size_t hash(std::string_view key) { return std::hash<std::string_view>{}(key); }

  void place(const std::vector<Object::Entry>& entries, std::size_t position) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = hash(entries[position].first) & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = static_cast<std::uint32_t>(position + 1);
  }

  std::vector<std::uint32_t> slots_;
};

void KeyIndexDeleter::operator()(KeyIndex* index) const noexcept { delete index; }

}  // namespace detail

Object::Object(const Object& other)
    : entries_(other.entries_), index_(other.index_ ? new detail::KeyIndex(*other.index_) : nullptr) {}

Object& Object::operator=(const Object& other) {
  if (this != &other) {
    Object copy(other);
    *this = std::move(copy);
  }
  return *this;
}


void Object::reserve(std::size_t count) { entries_.reserve(count); }

Object Object::from_entries(std::vector<Entry> entries) {
  Object object;
  if (entries.size() > kIndexedSize) {
    object.reserve(entries.size());
    for (Entry& entry : entries) object.set(std::move(entry.first), std::move(entry.second));
    return object;
  }
  // Small: compact in place, comparing each key with the ones kept so far.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::size_t same = 0;
    while (same < kept && entries[same].first != entries[i].first) ++same;
    if (same < kept) {
      entries[same].second = std::move(entries[i].second);
    } else if (kept++ != i) {
      entries[kept - 1] = std::move(entries[i]);
    }
  }
  entries.resize(kept);
  object.entries_ = std::move(entries);
  return object;
}

const Value* Object::find(std::string_view key) const {
  if (index_) {
    const std::size_t position = index_->find(entries_, key);
    return position == detail::KeyIndex::kAbsent ? nullptr : &entries_[position].second;
  }
  for (const Entry& entry : entries_) {
    if (entry.first == key) return &entry.second;
  }
  return nullptr;
}

Value* Object::find(std::string_view key) { return const_cast<Value*>(std::as_const(*this).find(key)); }

Value& Object::set(std::string key, Value value) {
  if (Value* existing = find(key)) {
    *existing = std::move(value);
    return *existing;
  }
  entries_.emplace_back(std::move(key), std::move(value));
  if (index_) {
    index_->added(entries_);
  } else if (entries_.size() > kIndexedSize) {
    index_.reset(new detail::KeyIndex(entries_));
  }
  return entries_.back().second;
}

bool Object::erase(std::string_view key) {
  std::size_t position = detail::KeyIndex::kAbsent;
  if (index_) {
    position = index_->find(entries_, key);
  } else {
    for (std::size_t i = 0; i < entries_.size() && position == detail::KeyIndex::kAbsent; ++i) {
      if (entries_[i].first == key) position = i;
    }
  }
  if (position == detail::KeyIndex::kAbsent) return false;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
  if (entries_.size() > kIndexedSize) {
    index_->rebuild(entries_);
  } else {
    index_.reset();
  }
  return true;
}

bool operator==(const Object& a, const Object& b) {
  if (a.size() != b.size()) return false;
  for (const auto& [key, value] : a) {
    const Value* other = b.find(key);
    if (other == nullptr || !(*other == value)) return false;
  }
  return true;
}

bool Value::get_int64(std::int64_t& out) const {
  if (kind() == Kind::Int) {
    out = as_int();
    return true;
  }
  if (kind() == Kind::UInt && as_uint() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    out = static_cast<std::int64_t>(as_uint());
    return true;
  }
  return false;
}

bool Value::get_uint64(std::uint64_t& out) const {
  if (kind() == Kind::UInt) {
    out = as_uint();
    return true;
  }
  if (kind() == Kind::Int && as_int() >= 0) {
    out = static_cast<std::uint64_t>(as_int());
    return true;
  }
  return false;
}

const Value* Value::find(std::string_view key) const { return is_object() ? as_object().find(key) : nullptr; }

bool operator==(const Value& a, const Value& b) {
  if (a.is_integer() && b.is_integer()) {
    if (a.kind() == b.kind()) return a.kind() == Kind::Int ? a.as_int() == b.as_int() : a.as_uint() == b.as_uint();
    const Value& signed_one = a.kind() == Kind::Int ? a : b;
    const Value& unsigned_one = a.kind() == Kind::Int ? b : a;
    return signed_one.as_int() >= 0 && static_cast<std::uint64_t>(signed_one.as_int()) == unsigned_one.as_uint();
  }
  if (a.kind() != b.kind()) return false;
  return a.data_ == b.data_;
}

}  // namespace halvern::json
