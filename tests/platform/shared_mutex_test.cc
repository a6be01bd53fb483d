#include "platform/shared_mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

namespace halvern {
namespace {

TEST(SharedMutexTest, ReadersShareWritersExclude) {
  SharedMutex mutex;
  {
    std::shared_lock first(mutex);
    std::shared_lock second(mutex, std::try_to_lock);
    EXPECT_TRUE(second.owns_lock());
    EXPECT_FALSE(mutex.try_lock());
  }
  std::unique_lock writer(mutex);
  EXPECT_FALSE(mutex.try_lock_shared());
}

// Readers whose holds overlap all the time: with a reader-preferring lock
// the writer below could wait indefinitely; here it gets its turns.
TEST(SharedMutexTest, OverlappingReadersDoNotStarveAWriter) {
  SharedMutex mutex;
  long counter = 0;
  std::atomic<bool> done{false};
  std::vector<std::thread> readers;
  for (int i = 0; i < 4; ++i) {
    readers.emplace_back([&] {
      while (!done.load()) {
        std::shared_lock lock(mutex);
        long seen = 0;
        for (int spin = 0; spin < 1000; ++spin) seen += counter;
        EXPECT_GE(seen, 0);
      }
    });
  }
  for (int i = 0; i < 2000; ++i) {
    std::unique_lock lock(mutex);
    ++counter;
  }
  done.store(true);
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(counter, 2000);
}

}  // namespace
}  // namespace halvern
