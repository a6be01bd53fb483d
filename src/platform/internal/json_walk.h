// Internal to src/platform/json_*: walking nested values without recursion,
// and direct access to an object's entries for the code that builds values.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json_value.h"

namespace halvern::json::internal {

// A stack that keeps its first N items in place and allocates only beyond
// them, so that walking an ordinarily nested value allocates nothing.
// T is a small plain struct.
template <typename T, std::size_t N>
class SmallStack {
 public:
  SmallStack() = default;
  SmallStack(const SmallStack&) = delete;
  SmallStack& operator=(const SmallStack&) = delete;

  [[nodiscard]] bool empty() const { return size_ == 0; }
  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] T& back() { return items_[size_ - 1]; }
  [[nodiscard]] const T& back() const { return items_[size_ - 1]; }
  void push(const T& item) {
    if (size_ == capacity_) grow();
    items_[size_++] = item;
  }
  void pop() { --size_; }

 private:
  void grow() {
    auto larger = std::make_unique<T[]>(capacity_ * 2);
    std::copy(items_, items_ + size_, larger.get());
    capacity_ *= 2;
    spilled_ = std::move(larger);
    items_ = spilled_.get();
  }

  std::array<T, N> held_;
  std::unique_ptr<T[]> spilled_;
  T* items_ = held_.data();
  std::size_t size_ = 0;
  std::size_t capacity_ = N;
};

inline constexpr std::size_t kWalkStackSize = 32;

// Walks over values recurse this many levels (the fastest way for the usual
// shallow value) and go on below them with an explicit stack.
inline constexpr unsigned kRecursionDepth = 64;

// Building values in place: object entries are appended unchecked, then
// settled once (repeated keys folded, index built) when the object is
// complete.
struct ValueAccess {
  static std::vector<Object::Entry>& entries(Object& object) { return object.entries_; }
  static void settle_appended_entries(Object& object) { object.settle_appended_entries(); }
};

// The children of an array or object value: its elements, or its member values.
inline std::size_t child_count(const Value& container) {
  return container.is_array() ? container.as_array().size() : container.as_object().size();
}

inline const Value& child(const Value& container, std::size_t index) {
  return container.is_array() ? container.as_array()[index] : container.as_object().entries()[index].second;
}

inline bool is_nonempty_container(const Value& value) {
  return (value.is_array() && !value.as_array().empty()) || (value.is_object() && !value.as_object().empty());
}

}  // namespace halvern::json::internal
