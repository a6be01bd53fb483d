// copy_bytes and same_bytes: every length up to past the library call's
// boundary copies exactly its bytes and touches none beside them, and two
// runs compare equal exactly when no byte differs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/copy_bytes.h"

namespace halvern {
namespace {

TEST(CopyBytes, CopiesExactlyItsRunAtEveryLength) {
  std::string source;
  for (int i = 0; i < 48; ++i) source += static_cast<char>('A' + i % 26 + (i / 26) * 6);
  for (std::size_t length = 0; length <= 40; ++length) {
    SCOPED_TRACE(length);
    std::string target(64, '.');
    copy_bytes(target.data() + 8, source.data() + 3, length);
    EXPECT_EQ(target.substr(8, length), source.substr(3, length));
    EXPECT_EQ(target.substr(0, 8), std::string(8, '.'));
    EXPECT_EQ(target.substr(8 + length), std::string(56 - length, '.'));
  }
}

// Runs in buffers of their exact size, so that a sanitizer sees any read past them.
TEST(SameBytes, TellsEveryDifferingByteAtEveryLength) {
  for (std::size_t length = 0; length <= 40; ++length) {
    SCOPED_TRACE(length);
    std::vector<char> a(length);
    for (std::size_t i = 0; i < length; ++i) a[i] = static_cast<char>('a' + i % 26);
    std::vector<char> b = a;
    EXPECT_TRUE(same_bytes(a.data(), b.data(), length));
    for (std::size_t i = 0; i < length; ++i) {
      b[i] = '\0';
      EXPECT_FALSE(same_bytes(a.data(), b.data(), length)) << "differing at " << i;
      b[i] = a[i];
    }
  }
}

}  // namespace
}  // namespace halvern
