// A failing random source is an internal fault with its own text, never a
// made-up id. This test program defines getrandom itself, so the UUID code
// linked into it calls this one, which fails on demand.
#include <sys/random.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/uuid.h"

namespace {
int failing_errno = 0;  // 0: the real source answers
bool returns_nothing = false;
}  // namespace

extern "C" ssize_t getrandom(void* buffer, size_t length, unsigned int flags) {
  if (returns_nothing) return 0;
  if (failing_errno != 0) {
    errno = failing_errno;
    return -1;
  }
  return syscall(SYS_getrandom, buffer, length, flags);
}

namespace halvern {
namespace {

std::string fault_text() {
  try {
    (void)Uuid::new_v4();
  } catch (const InternalFault& fault) {
    return fault.what();
  }
  return "no fault";
}

TEST(UuidRandomFault, NamesTheUuidAndTheSystemReason) {
  failing_errno = EIO;
  EXPECT_EQ(fault_text(), std::string("could not retrieve random bytes for uuid: ") + std::strerror(EIO));
  failing_errno = 0;
  returns_nothing = true;
  EXPECT_EQ(fault_text(), "could not retrieve random bytes for uuid: no bytes returned");
  returns_nothing = false;
  EXPECT_EQ(fault_text(), "no fault");
}

}  // namespace
}  // namespace halvern
