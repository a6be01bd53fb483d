// The queued side of FairSharedMutex (see the header for the design).
//
// Invariants, each kept under queue_mutex_:
// - kWaiters is set exactly while the queue holds a waiter, so while anyone
//   waits every fast-path acquisition fails and joins the queue behind them.
// - The lock is handed on only by grant_from_head: the state is changed on
//   the waiter's behalf before it is woken, so nobody can take the lock
//   between the grant and the waiter's wake-up.
// - Whoever may have made the head grantable calls grant_from_head: a writer
//   releasing, the last reader releasing, and a new waiter (the lock may have
//   come free between its failed fast path and its joining the queue).
// Tests: tests/platform/fair_shared_mutex_test.cc.
#include "platform/fair_shared_mutex.h"

namespace halvern {

std::size_t FairSharedMutex::waiters() const {
  std::lock_guard guard(queue_mutex_);
  return queued_;
}

void FairSharedMutex::wait_in_line(Mode mode) {
  std::unique_lock guard(queue_mutex_);
  Waiter self(mode);
  if (tail_ == nullptr) {
    head_ = &self;
  } else {
    tail_->next = &self;
  }
  tail_ = &self;
  ++queued_;
  state_.fetch_or(kWaiters, std::memory_order_acq_rel);
  grant_from_head();
  // The grant is made (and signalled) under queue_mutex_, so `self` is off
  // the queue and untouched by others once this wait returns.
  self.granted_signal.wait(guard, [&self] { return self.granted; });
}

void FairSharedMutex::hand_on_after_writer() {
  std::lock_guard guard(queue_mutex_);
  state_.fetch_and(~kWriter, std::memory_order_release);
  grant_from_head();
}

void FairSharedMutex::hand_on_after_last_reader() {
  std::lock_guard guard(queue_mutex_);
  grant_from_head();
}

void FairSharedMutex::grant_from_head() {
  if (head_ == nullptr) return;
  std::uint32_t current = state_.load(std::memory_order_acquire);
  Waiter* first = head_;
  Waiter* last = head_;  // the last waiter granted
  std::uint32_t readers = 0;
  if (first->mode == Mode::Exclusive) {
    if ((current & ~kWaiters) != 0) return;  // still held
  } else {
    if ((current & kWriter) != 0) return;
    // Every reader at the front goes in together, up to the next writer.
    readers = 1;
    while (last->next != nullptr && last->next->mode == Mode::Shared) {
      last = last->next;
      ++readers;
    }
  }
  head_ = last->next;
  if (head_ == nullptr) tail_ = nullptr;
  queued_ -= first->mode == Mode::Exclusive ? 1 : readers;

  // Readers already inside may release concurrently; nothing else can change
  // the state while kWaiters is set, hence the loop only for that.
  std::uint32_t next;
  do {
    next = first->mode == Mode::Exclusive ? kWriter : current + readers;
    next = head_ == nullptr ? next & ~kWaiters : next | kWaiters;
  } while (!state_.compare_exchange_weak(current, next, std::memory_order_acq_rel, std::memory_order_acquire));

  for (Waiter* waiter = first;;) {
    Waiter* following = waiter->next;
    waiter->granted = true;
    waiter->granted_signal.notify_one();
    if (waiter == last) break;
    waiter = following;
  }
}

}  // namespace halvern
