// copy_bytes: every length up to past the memcpy boundary copies exactly its
// bytes and touches none beside them.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace halvern
