// FairSharedMutex: the SharedMutex contract, arrival order between readers and
// writers, and mutual exclusion under load. The order tests wait for each
// thread to be queued (waiters()) before the next one arrives, so every
// arrival order is exact and nothing depends on timing. Built for
// ThreadSanitizer (HALVERN_TSAN) as well.
#include "platform/fair_shared_mutex.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace halvern {
namespace {

// Polls `holds` until it is true; false after a minute. A liveness bound
// that keeps a broken lock from hanging the suite, not a speed check.
bool eventually(const std::function<bool()>& holds) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!holds()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::yield();
  }
  return true;
}

// What the threads of one test did, in the order they did it.
class EventLog {
 public:
  void add(std::string event) {
    std::lock_guard guard(mutex_);
    events_.push_back(std::move(event));
  }
  std::vector<std::string> events() const {
    std::lock_guard guard(mutex_);
    return events_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> events_;
};

TEST(FairSharedMutex, MeetsTheSharedMutexContract) {
  FairSharedMutex lock;
  {
    std::unique_lock exclusive(lock);
    EXPECT_FALSE(lock.try_lock());
    EXPECT_FALSE(lock.try_lock_shared());
  }
  {
    std::shared_lock first(lock);
    std::shared_lock second(lock);  // readers share
    EXPECT_FALSE(lock.try_lock());
    EXPECT_TRUE(lock.try_lock_shared());
    lock.unlock_shared();
  }
  {
    std::unique_lock exclusive(lock, std::try_to_lock);
    EXPECT_TRUE(exclusive.owns_lock());
  }
  std::shared_lock shared(lock, std::try_to_lock);
  EXPECT_TRUE(shared.owns_lock());
  EXPECT_EQ(lock.waiters(), 0u);
}

TEST(FairSharedMutex, WaitingWriterHoldsBackLaterReaders) {
  FairSharedMutex lock;
  EventLog log;
  lock.lock_shared();
  std::thread writer([&] {
    std::unique_lock exclusive(lock);
    log.add("writer");
  });
  ASSERT_TRUE(eventually([&] { return lock.waiters() == 1; }));
  // A reader arriving now neither joins the readers inside nor may try its way in.
  EXPECT_FALSE(lock.try_lock_shared());
  std::thread reader([&] {
    std::shared_lock shared(lock);
    log.add("later reader");
  });
  ASSERT_TRUE(eventually([&] { return lock.waiters() == 2; }));
  EXPECT_TRUE(log.events().empty());
  lock.unlock_shared();
  writer.join();
  reader.join();
  EXPECT_EQ(log.events(), (std::vector<std::string>{"writer", "later reader"}));
}

TEST(FairSharedMutex, ServesArrivalOrderAndLetsQueuedReadersInTogether) {
  FairSharedMutex lock;
  EventLog log;
  std::atomic<int> readers_inside{0};
  std::vector<std::thread> threads;
  // Each arrival is queued before the next one starts.
  const auto arrive = [&](std::function<void()> body) {
    const std::size_t queued = lock.waiters();
    threads.emplace_back(std::move(body));
    ASSERT_TRUE(eventually([&] { return lock.waiters() == queued + 1; }));
  };
  const auto paired_reader = [&](std::string name) {
    return [&, name] {
      std::shared_lock shared(lock);
      ++readers_inside;
      // Both readers of the pair hold the lock at once, or neither gets out.
      const bool together = eventually([&] { return readers_inside.load() >= 2; });
      log.add(name + (together ? " with its pair" : " alone"));
    };
  };
  const auto writer = [&](std::string name) {
    return [&, name] {
      std::unique_lock exclusive(lock);
      log.add(name);
    };
  };

  lock.lock();
  arrive(paired_reader("reader 1"));
  arrive(paired_reader("reader 2"));
  arrive(writer("writer 2"));
  arrive(writer("writer 3"));
  arrive([&] {
    std::shared_lock shared(lock);
    log.add("reader 3");
  });
  lock.unlock();
  for (std::thread& thread : threads) thread.join();

  std::vector<std::string> events = log.events();
  ASSERT_EQ(events.size(), 5u);
  std::sort(events.begin(), events.begin() + 2);  // the pair may finish in either order
  EXPECT_EQ(events, (std::vector<std::string>{"reader 1 with its pair", "reader 2 with its pair", "writer 2",
                                              "writer 3", "reader 3"}));
}

// Readers hammer the lock while a writer takes it again and again. Each round
// one reader (this thread) keeps the lock read-held until the writer is
// queued, so the moment the writer waits is known exactly: from then on at
// most the reads already inside may finish, and the writer gets the lock
// before any reader that came after it.
TEST(FairSharedMutex, WriterIsServedWhileReadersHammer) {
  constexpr int kReaders = 8;
  constexpr int kRounds = 20;
  FairSharedMutex lock;
  std::atomic<std::uint64_t> reads_served{0};
  std::atomic<bool> stop{false};
  std::uint64_t guarded_value = 0;  // written under the exclusive lock, read under the shared one

  std::vector<std::thread> readers;
  for (int r = 0; r < kReaders; ++r) {
    readers.emplace_back([&] {
      std::uint64_t last_seen = 0;
      while (!stop.load()) {
        std::shared_lock shared(lock);
        EXPECT_GE(guarded_value, last_seen);
        last_seen = guarded_value;
        reads_served.fetch_add(1);
      }
    });
  }
  for (int round = 0; round < kRounds; ++round) {
    lock.lock_shared();
    std::uint64_t served_when_granted = 0;
    std::thread writer([&] {
      std::unique_lock exclusive(lock);
      served_when_granted = reads_served.load();
      ++guarded_value;
    });
    ASSERT_TRUE(eventually([&] { return lock.waiters() >= 1; }));
    const std::uint64_t served_when_queued = reads_served.load();
    // Every reader ends up queued behind the writer.
    ASSERT_TRUE(eventually([&] { return lock.waiters() == 1 + kReaders; }));
    lock.unlock_shared();
    writer.join();
    EXPECT_LE(served_when_granted - served_when_queued, std::uint64_t{kReaders}) << "round " << round;
  }
  stop = true;
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(guarded_value, std::uint64_t{kRounds});
}

// Mixed readers and writers on a value that is only consistent under the
// lock: writers keep two halves equal, readers check them. A lock that let a
// reader in beside a writer shows torn pairs here, and races under TSan.
TEST(FairSharedMutex, ExcludesWritersFromEveryoneUnderLoad) {
  constexpr int kThreads = 8;
  constexpr int kOperations = 4000;
  FairSharedMutex lock;
  std::uint64_t first = 0;
  std::uint64_t second = 0;
  std::atomic<int> torn{0};
  std::atomic<int> writers_inside{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kOperations; ++i) {
        if ((i + t) % 5 == 0) {
          std::unique_lock exclusive(lock);
          torn += writers_inside.fetch_add(1) != 0;
          ++first;
          ++second;
          writers_inside.fetch_sub(1);
        } else if (i % 7 == 0 && lock.try_lock_shared()) {
          torn += first != second;
          lock.unlock_shared();
        } else {
          std::shared_lock shared(lock);
          torn += first != second || writers_inside.load() != 0;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(first, std::uint64_t{kThreads * kOperations / 5});
  EXPECT_EQ(lock.waiters(), 0u);
  EXPECT_TRUE(lock.try_lock());
  lock.unlock();
}

}  // namespace
}  // namespace halvern
