// SharedMutex: a reader-writer lock on which a waiting writer holds back new
// readers, so a steady stream of overlapping readers cannot starve a writer
// (glibc's default, behind std::shared_mutex, lets readers in as long as any
// reader holds the lock).
//
// It meets the standard SharedMutex requirements, so std::shared_lock and
// std::unique_lock work with it. It is not recursive: a thread that holds it
// shared must not take it shared again (a writer waiting in between would
// deadlock the two).
#pragma once

#include <pthread.h>

namespace halvern {

class SharedMutex {
 public:
  SharedMutex();
  ~SharedMutex();
  SharedMutex(const SharedMutex&) = delete;
  SharedMutex& operator=(const SharedMutex&) = delete;

  void lock();
  [[nodiscard]] bool try_lock();
  void unlock();

  void lock_shared();
  [[nodiscard]] bool try_lock_shared();
  void unlock_shared();

 private:
  pthread_rwlock_t lock_;
};

}  // namespace halvern
