#include "platform/shared_mutex.h"

#include <cerrno>
#include <cstdlib>

namespace halvern {
namespace {

// A failing call here is a misuse (unlocking a lock not held, taking it
// twice): there is no sound way to go on.
void check(int result) {
  if (result != 0) std::abort();
}

}  // namespace

SharedMutex::SharedMutex() {
  pthread_rwlockattr_t attributes;
  check(pthread_rwlockattr_init(&attributes));
  check(pthread_rwlockattr_setkind_np(&attributes, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP));
  check(pthread_rwlock_init(&lock_, &attributes));
  check(pthread_rwlockattr_destroy(&attributes));
}

SharedMutex::~SharedMutex() { pthread_rwlock_destroy(&lock_); }

void SharedMutex::lock() { check(pthread_rwlock_wrlock(&lock_)); }

bool SharedMutex::try_lock() { return pthread_rwlock_trywrlock(&lock_) == 0; }

void SharedMutex::unlock() { check(pthread_rwlock_unlock(&lock_)); }

void SharedMutex::lock_shared() {
  int result;
  // EAGAIN: the reader count is at its maximum for the moment.
  while ((result = pthread_rwlock_rdlock(&lock_)) == EAGAIN) {
  }
  check(result);
}

bool SharedMutex::try_lock_shared() { return pthread_rwlock_tryrdlock(&lock_) == 0; }

void SharedMutex::unlock_shared() { check(pthread_rwlock_unlock(&lock_)); }

}  // namespace halvern
