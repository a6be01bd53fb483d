// EvictionLine: the keys of a bounded record that may be evicted, oldest
// first, for the anomaly cache and the barred-agents record.
//
// Each key enters the line with a number, which its owner also keeps with
// the key's entry. An entry of the line is stale when the key has
// since gone, been entered again under a newer number, or become one to keep:
// the owner tells, by the number, whether an entry is still current, and the
// line skips stale ones when it is asked for a victim. So nothing has to be
// taken out of the middle of the line when an entry changes.
//
// Not thread-safe: its owners guard it with their own lock.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

namespace halvern::anomaly::internal {

template <typename Key>
class EvictionLine {
 public:
  // Puts `key` at the back of the line under `number`, which the owner
  // draws from a counter of its own that only grows.
  void enter(Key key, std::uint64_t number) { line_.emplace_back(std::move(key), number); }

  // Takes the oldest entry off the line, current or not.
  [[nodiscard]] std::optional<std::pair<Key, std::uint64_t>> take_front() {
    if (line_.empty()) return std::nullopt;
    std::pair<Key, std::uint64_t> front = std::move(line_.front());
    line_.pop_front();
    return front;
  }

  // Takes the oldest current entry off the line, with every stale one before
  // it; current(key, number) says whether an entry still stands for its key.
  // None when the line holds no current entry.
  template <typename Current>
  [[nodiscard]] std::optional<Key> take_oldest(Current&& current) {
    while (auto front = take_front()) {
      if (current(front->first, front->second)) return std::move(front->first);
    }
    return std::nullopt;
  }

  // Drops the stale entries once the line has grown past twice the
  // `current_count` entries that can still be current (plus some slack), so
  // that a key entered and removed over and over cannot grow it without end.
  template <typename Current>
  void drop_stale_when_long(std::size_t current_count, Current&& current) {
    if (line_.size() <= 2 * current_count + kSlack) return;
    std::erase_if(line_, [&](const std::pair<Key, std::uint64_t>& entry) {
      return !current(entry.first, entry.second);
    });
  }

  [[nodiscard]] std::size_t size() const { return line_.size(); }

 private:
  static constexpr std::size_t kSlack = 64;

  std::deque<std::pair<Key, std::uint64_t>> line_;
};

}  // namespace halvern::anomaly::internal
