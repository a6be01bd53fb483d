// BoundedFifoMap: a hash map that keeps at most `capacity` keys and, when a
// new key would exceed that, forgets the keys it took in first. A key keeps
// its place in line when its value is replaced; lookups never move it.
// Not thread-safe: its owners guard it with their own lock.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <unordered_map>
#include <utility>

namespace halvern::authz::internal {

template <typename Key, typename Value, typename Hash = std::hash<Key>, typename Equal = std::equal_to<>>
class BoundedFifoMap {
 public:
  explicit BoundedFifoMap(std::size_t capacity) : capacity_(capacity) {}

  template <typename K>
  [[nodiscard]] const Value* find(const K& key) const {
    const auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
  }

  // Replaces the value of a present key in place; otherwise appends the key
  // to the line, then forgets keys from the front while more than
  // `capacity` are held, calling forget(const Key&, const Value&) for each
  // just before it goes. A capacity of 0 keeps nothing.
  template <typename Forget>
  void insert_or_assign(Key key, Value value, Forget&& forget) {
    const auto [it, inserted] = entries_.try_emplace(key, std::move(value));
    if (!inserted) {
      it->second = std::move(value);  // try_emplace left it alone
      return;
    }
    try {
      order_.push_back(std::move(key));
    } catch (...) {
      entries_.erase(it);  // leave the map as it was
      throw;
    }
    while (entries_.size() > capacity_ && !order_.empty()) {
      const auto oldest = entries_.find(order_.front());
      forget(oldest->first, oldest->second);
      entries_.erase(oldest);
      order_.pop_front();
    }
  }

  void insert_or_assign(Key key, Value value) {
    insert_or_assign(std::move(key), std::move(value), [](const Key&, const Value&) {});
  }

  [[nodiscard]] std::size_t size() const { return entries_.size(); }
  [[nodiscard]] std::size_t capacity() const { return capacity_; }

 private:
  std::size_t capacity_;
  std::unordered_map<Key, Value, Hash, Equal> entries_;
  std::deque<Key> order_;  // every key of entries_ exactly once, oldest first
};

}  // namespace halvern::authz::internal
