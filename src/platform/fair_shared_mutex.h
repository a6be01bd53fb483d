// FairSharedMutex: a read-write lock that serves waiting acquisitions in the
// order they arrive.
//
// Why: std::shared_mutex (a glibc rwlock) lets a reader join a read-held lock
// even while a writer waits, so a steady stream of overlapping readers can
// keep a writer out for seconds. Here a waiting writer holds back every
// reader that arrives after it; readers that arrive one after another while
// the lock is unavailable are let in together.
//
// It meets the standard SharedMutex requirements, so std::shared_lock,
// std::unique_lock and std::scoped_lock work with it. Not recursive: a thread
// that holds it in either mode must not acquire it again, and only the
// holder may release it.
//
// How: one atomic word holds the writer bit, a "someone waits" bit and the
// count of readers. An acquisition or release that finds nobody waiting is
// one atomic read-modify-write and takes no other lock. Otherwise the caller
// joins a FIFO queue under an internal mutex; whoever frees the lock hands it
// on to the head of the queue (one writer, or every reader up to the next
// writer), so no late arrival can slip in ahead of a waiter.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace halvern {

class FairSharedMutex {
 public:
  FairSharedMutex() = default;
  FairSharedMutex(const FairSharedMutex&) = delete;
  FairSharedMutex& operator=(const FairSharedMutex&) = delete;

  // Exclusive side.
  void lock() {
    if (!try_lock()) wait_in_line(Mode::Exclusive);
  }
  // Succeeds only when nobody holds the lock and nobody waits for it.
  [[nodiscard]] bool try_lock() noexcept {
    std::uint32_t expected = 0;
    return state_.compare_exchange_strong(expected, kWriter, std::memory_order_acquire, std::memory_order_relaxed);
  }
  void unlock() {
    std::uint32_t expected = kWriter;
    if (!state_.compare_exchange_strong(expected, 0, std::memory_order_release, std::memory_order_relaxed)) {
      hand_on_after_writer();
    }
  }

  // Shared side.
  void lock_shared() {
    if (!try_lock_shared()) wait_in_line(Mode::Shared);
  }
  // Succeeds only when no writer holds the lock and nobody waits for it, so
  // it never overtakes a waiting writer.
  [[nodiscard]] bool try_lock_shared() noexcept {
    std::uint32_t current = state_.load(std::memory_order_relaxed);
    while ((current & (kWriter | kWaiters)) == 0) {
      if (state_.compare_exchange_weak(current, current + 1, std::memory_order_acquire, std::memory_order_relaxed)) {
        return true;
      }
    }
    return false;
  }
  void unlock_shared() {
    // acq_rel: the last reader out orders every reader's section before the
    // writer it hands the lock to.
    if (state_.fetch_sub(1, std::memory_order_acq_rel) == (kWaiters | 1)) hand_on_after_last_reader();
  }

  // How many acquisitions are queued right now (a snapshot, for diagnostics
  // and tests).
  [[nodiscard]] std::size_t waiters() const;

 private:
  enum class Mode : std::uint8_t { Shared, Exclusive };

  // One queued acquisition; lives on the waiting thread's stack.
  struct Waiter {
    explicit Waiter(Mode waiting_for) : mode(waiting_for) {}
    Mode mode;
    bool granted = false;  // guarded by queue_mutex_
    Waiter* next = nullptr;
    std::condition_variable granted_signal;
  };

  static constexpr std::uint32_t kWriter = 1u << 31;
  static constexpr std::uint32_t kWaiters = 1u << 30;  // set exactly while the queue is not empty

  void wait_in_line(Mode mode);
  void hand_on_after_writer();
  void hand_on_after_last_reader();
  void grant_from_head();  // queue_mutex_ held

  std::atomic<std::uint32_t> state_{0};  // kWriter | kWaiters | count of readers
  mutable std::mutex queue_mutex_;
  Waiter* head_ = nullptr;
  Waiter* tail_ = nullptr;
  std::size_t queued_ = 0;
};

}  // namespace halvern
