// JSON values and insertion-ordered objects.
//
// Large objects keep a hash index of their keys' positions beside their
// entry list (platform/text_index.h). Each index hashes under its own
// secret key, so a document cannot be built to make its keys collide.
//
// Copying and destroying recurse for the first levels, where that is
// fastest, and go on below them with one loop over an explicit stack of
// open containers (json_walk.h); comparing runs such a loop throughout.
// The depth of a value costs heap, never more than a bounded thread stack.
//
// Tests: tests/platform/json_value_test.cc.
#include "platform/json_value.h"

#include <array>
#include <bit>
#include <cassert>
#include <functional>
#include <limits>
#include <ostream>
#include <utility>
#include <variant>

#include "platform/internal/json_keys.h"
#include "platform/internal/json_walk.h"
#include "platform/text_index.h"
#include "platform/text_map.h"

namespace halvern::json {
namespace internal {

// The key at a position of an object's entries.
struct EntryKeys {
  const std::vector<Object::Entry>& entries;
  std::string_view operator()(std::size_t position) const { return entries[position].first.view(); }
};

// An object's keys by position (text_index.h), each index hashing under a
// key of its own: object keys come from callers' documents.
class KeyIndex {
 public:
  static constexpr std::size_t kAbsent = TextIndex<TextHash>::kAbsent;

  // Room for `count` entries, none placed yet.
  explicit KeyIndex(std::size_t count) { index_.reset(count); }
  explicit KeyIndex(const std::vector<Object::Entry>& entries) { rebuild(entries); }

  void rebuild(const std::vector<Object::Entry>& entries) {
    index_.reset(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) index_.add(i, EntryKeys{entries});
  }

  // Call after entries.back() was appended.
  void added(const std::vector<Object::Entry>& entries) { index_.add(entries.size() - 1, EntryKeys{entries}); }

  [[nodiscard]] std::size_t find(const std::vector<Object::Entry>& entries, std::string_view key) const {
    return index_.find(key, EntryKeys{entries});
  }

  // Records the entry at `position`, whose key is not placed yet.
  void place(const std::vector<Object::Entry>& entries, std::size_t position) {
    index_.add(position, EntryKeys{entries});
  }

 private:
  TextIndex<TextHash> index_;
};

void KeyIndexDeleter::operator()(KeyIndex* index) const noexcept { delete index; }

}  // namespace internal

namespace {

// Whether two entries share a key (json_keys.h). Objects that settle it
// this way are small: larger ones fold their keys through their index.
static_assert(Object::kIndexedSize <= internal::kChainedKeys, "a small object is checked without allocating");
bool has_repeated_key(const std::vector<Object::Entry>& entries) {
  return internal::has_repeated_key(entries.size(), [&entries](std::size_t i) { return entries[i].first.view(); });
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Key& key) { return out << key.view(); }

Object::Object(const Object& other)
    : entries_(other.entries_), index_(other.index_ ? new internal::KeyIndex(*other.index_) : nullptr) {}

Object& Object::operator=(const Object& other) {
  if (this != &other) {
    Object copy(other);
    *this = std::move(copy);
  }
  return *this;
}


void Object::reserve(std::size_t count) { entries_.reserve(count); }

std::vector<Object::Entry> Object::take_entries() && {
  index_.reset();
  return std::exchange(entries_, {});
}

Object Object::from_entries(std::vector<Entry> entries) {
  Object object;
  object.entries_ = std::move(entries);
  object.settle_appended_entries();
  return object;
}

void Object::settle_distinct_entries() {
  assert(!has_repeated_key(entries_) && "from_distinct_entries takes distinct keys only");
  if (entries_.size() > kIndexedSize) index_.reset(new internal::KeyIndex(entries_));
}

void Object::settle_appended_entries() {
  const std::size_t count = entries_.size();
  std::size_t kept = 0;
  if (count <= kIndexedSize) {
    index_.reset();
    if (!has_repeated_key(entries_)) return;
    // Small: compare each key with the ones kept so far.
    for (std::size_t i = 0; i < count; ++i) {
      const Key& key = entries_[i].first;
      std::size_t same = 0;
      while (same < kept && entries_[same].first != key) ++same;
      if (same < kept) {
        entries_[same].second = std::move(entries_[i].second);
      } else if (kept++ != i) {
        entries_[kept - 1] = std::move(entries_[i]);
      }
    }
  } else {
    index_.reset(new internal::KeyIndex(count));
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t same = index_->find(entries_, entries_[i].first);
      if (same != internal::KeyIndex::kAbsent) {
        entries_[same].second = std::move(entries_[i].second);
        continue;
      }
      if (kept != i) entries_[kept] = std::move(entries_[i]);
      index_->place(entries_, kept++);
    }
  }
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(kept), entries_.end());
  if (entries_.size() <= kIndexedSize && index_) index_.reset();
}

const Value* Object::find(std::string_view key) const {
  if (index_) {
    const std::size_t position = index_->find(entries_, key);
    return position == internal::KeyIndex::kAbsent ? nullptr : &entries_[position].second;
  }
  // The usual short key is told from most others by the tag byte alone: it
  // gets a loop of its own, without the test of the key's length per entry.
  if (key.size() <= Key::kInlineSize) {
    for (const Entry& entry : entries_) {
      if (entry.first.equals_short(key)) return &entry.second;
    }
    return nullptr;
  }
  for (const Entry& entry : entries_) {
    if (entry.first == key) return &entry.second;
  }
  return nullptr;
}

Value* Object::find(std::string_view key) { return const_cast<Value*>(std::as_const(*this).find(key)); }

Value& Object::set(Key key, Value value) {
  if (Value* existing = find(key)) {
    *existing = std::move(value);
    return *existing;
  }
  entries_.emplace_back(std::move(key), std::move(value));
  if (index_) {
    index_->added(entries_);
  } else if (entries_.size() > kIndexedSize) {
    index_.reset(new internal::KeyIndex(entries_));
  }
  return entries_.back().second;
}

bool Object::erase(std::string_view key) {
  std::size_t position = internal::KeyIndex::kAbsent;
  if (index_) {
    position = index_->find(entries_, key);
  } else {
    for (std::size_t i = 0; i < entries_.size() && position == internal::KeyIndex::kAbsent; ++i) {
      if (entries_[i].first == key) position = i;
    }
  }
  if (position == internal::KeyIndex::kAbsent) return false;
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

void Value::throw_wrong_kind() { throw std::bad_variant_access(); }

std::string Value::take_string() && {
  static_cast<void>(expect(Kind::String));
  std::string text;
  if (text_on_heap()) {
    text = std::move(string_);
    string_.~basic_string();
  } else {
    text.assign(text_, text_tag_);
  }
  text_tag_ = 0;
  return text;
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

// Destroys this container's payload (the kind is left stale). Children that
// hold children are destroyed first, each in one visit, and left null, so
// that the container's own destructor meets only shallow children: by
// recursion for internal::kRecursionDepth levels, by release_nested() below.
void Value::release_container(unsigned depth) noexcept {
  const auto release_child = [depth](Value& child) {
    if (!child.holds_children()) return;
    if (depth < internal::kRecursionDepth) {
      child.release_container(depth + 1);
      child.kind_ = Kind::Null;
    } else {
      child.release_nested();
    }
  };
  if (kind_ == Kind::Array) {
    for (Value& child : array_) release_child(child);
    array_.~vector();
  } else {
    for (Object::Entry& member : object_.entries_) release_child(member.second);
    object_.~Object();
  }
}

// Called with a non-empty container: empties, deepest first, every container
// below it, so that the destructor of each child finds nothing nested.
void Value::release_nested() noexcept {
  struct Open {
    Value* container;
    std::size_t next;  // the next child to look at
  };
  internal::SmallStack<Open, internal::kWalkStackSize> open;
  open.push({this, 0});
  while (!open.empty()) {
    Value& container = *open.back().container;
    std::size_t next = open.back().next;
    Value* nested = nullptr;
    if (container.kind_ == Kind::Array) {
      Array& children = container.array_;
      while (next < children.size() && nested == nullptr) {
        Value& child = children[next++];
        if (child.holds_children()) nested = &child;
      }
      if (nested == nullptr) children.clear();
    } else {
      std::vector<Object::Entry>& members = container.object_.entries_;
      while (next < members.size() && nested == nullptr) {
        Value& child = members[next++].second;
        if (child.holds_children()) nested = &child;
      }
      if (nested == nullptr) {
        members.clear();
        container.object_.index_.reset();
      }
    }
    if (nested == nullptr) {
      open.pop();
      continue;
    }
    open.back().next = next;
    open.push({nested, 0});
  }
}

// This holds nothing: becomes a copy of `from`, a child at `depth` levels
// below the value being copied.
inline void Value::copy_child(const Value& from, unsigned depth) {
  if (from.kind_ < Kind::String) {
    copy_scalar(from);
  } else if (from.kind_ == Kind::String) {
    copy_string(from);
  } else {
    copy_container(from, depth);
  }
}

// This holds nothing: becomes a copy of the container `from`. The copy is
// built in a local container, which destroys what it holds should a copy
// throw, and moved in once complete. A container's children are copied by
// recursion for internal::kRecursionDepth levels (quicker than the walk over
// an explicit stack for the usual shallow value), by copy_nested() below.
void Value::copy_container(const Value& from, unsigned depth) {
  if (depth == internal::kRecursionDepth) {
    copy_nested(from);
    return;
  }
  if (from.kind_ == Kind::Array) {
    Array copy;
    copy.reserve(from.array_.size());
    for (const Value& child : from.array_) copy.emplace_back().copy_child(child, depth + 1);
    new (&array_) Array(std::move(copy));
    kind_ = Kind::Array;
    return;
  }
  Object copy;
  copy.entries_.reserve(from.object_.entries_.size());
  for (const Object::Entry& member : from.object_.entries_) {
    copy.entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(member.first), std::tuple<>())
        .second.copy_child(member.second, depth + 1);
  }
  if (from.object_.index_) copy.index_.reset(new internal::KeyIndex(*from.object_.index_));
  new (&object_) Object(std::move(copy));
  kind_ = Kind::Object;
}

// This holds nothing: becomes an empty container of the kind of `from`,
// with room for all of its children. Returns whether `from` has any.
bool Value::start_container_copy(const Value& from) {
  if (from.kind_ == Kind::Array) {
    new (&array_) Array();
    kind_ = Kind::Array;
    array_.reserve(from.array_.size());
    return !from.array_.empty();
  }
  new (&object_) Object();
  kind_ = Kind::Object;
  object_.entries_.reserve(from.object_.entries_.size());
  return !from.object_.entries_.empty();
}

// This holds nothing: becomes a copy of `from`, except that a container is
// left empty (see start_container_copy). Returns whether children remain.
inline bool Value::start_copy(const Value& from) {
  if (from.kind_ < Kind::String) {
    copy_scalar(from);
    return false;
  }
  if (from.kind_ == Kind::String) {
    copy_string(from);
    return false;
  }
  return start_container_copy(from);
}

// Fills this (holding nothing) with a copy of the container `other`, level by
// level: each container is created with its final size reserved, so the
// children appended to it never move and may be filled later.
void Value::copy_nested(const Value& other) {
  struct Open {
    const Value* from;
    Value* to;
    std::size_t next;
  };
  internal::SmallStack<Open, internal::kWalkStackSize> open;
  try {
    if (start_container_copy(other)) open.push({&other, this, 0});
    while (!open.empty()) {
      const Value& from = *open.back().from;
      Value& to = *open.back().to;
      std::size_t next = open.back().next;
      const Value* nested_from = nullptr;
      Value* nested_to = nullptr;
      if (from.kind_ == Kind::Array) {
        const Array& children = from.array_;
        while (next < children.size() && nested_to == nullptr) {
          const Value& child = children[next++];
          Value& copy = to.array_.emplace_back();
          if (copy.start_copy(child)) {
            nested_from = &child;
            nested_to = &copy;
          }
        }
      } else {
        const std::vector<Object::Entry>& members = from.object_.entries_;
        while (next < members.size() && nested_to == nullptr) {
          const Object::Entry& member = members[next++];
          Value& copy =
              to.object_.entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(member.first), std::tuple<>())
                  .second;
          if (copy.start_copy(member.second)) {
            nested_from = &member.second;
            nested_to = &copy;
          }
        }
        if (nested_to == nullptr && from.object_.index_) {
          to.object_.index_.reset(new internal::KeyIndex(*from.object_.index_));
        }
      }
      if (nested_to == nullptr) {
        open.pop();
        continue;
      }
      open.back().next = next;
      open.push({nested_from, nested_to, 0});
    }
  } catch (...) {
    release();  // what was built is a complete value
    throw;
  }
}

namespace {

// Equality of two values, not looking below the children of containers:
// those must merely agree in kind and size.
bool equal_shallow(const Value& a, const Value& b) {
  if (a.is_integer() && b.is_integer()) {
    if (a.kind() == b.kind()) return a.kind() == Kind::Int ? a.as_int() == b.as_int() : a.as_uint() == b.as_uint();
    const Value& signed_one = a.kind() == Kind::Int ? a : b;
    const Value& unsigned_one = a.kind() == Kind::Int ? b : a;
    return signed_one.as_int() >= 0 && static_cast<std::uint64_t>(signed_one.as_int()) == unsigned_one.as_uint();
  }
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Kind::Null: return true;
    case Kind::Bool: return a.as_bool() == b.as_bool();
    case Kind::Double: return a.as_double() == b.as_double();
    case Kind::String: return a.as_string() == b.as_string();
    case Kind::Array:
    case Kind::Object: return internal::child_count(a) == internal::child_count(b);
    case Kind::Int:
    case Kind::UInt: break;  // handled above
  }
  return false;
}

}  // namespace

bool operator==(const Value& a, const Value& b) {
  if (!equal_shallow(a, b)) return false;
  if (!internal::is_nonempty_container(a)) return true;
  struct Open {
    const Value* a;
    const Value* b;
    std::size_t next;
  };
  internal::SmallStack<Open, internal::kWalkStackSize> open;
  open.push({&a, &b, 0});
  while (!open.empty()) {
    Open& top = open.back();
    if (top.next == internal::child_count(*top.a)) {
      open.pop();
      continue;
    }
    const std::size_t index = top.next++;
    const Value& x = internal::child(*top.a, index);
    const Value* y = top.b->is_array() ? &top.b->as_array()[index]
                                       : top.b->as_object().find(top.a->as_object().entries()[index].first);
    if (y == nullptr || !equal_shallow(x, *y)) return false;
    if (internal::is_nonempty_container(x)) open.push({&x, y, 0});
  }
  return true;
}

}  // namespace halvern::json
