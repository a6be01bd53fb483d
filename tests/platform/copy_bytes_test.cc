// copy_bytes and copy_short_bytes: every length up to past the library
// call's boundary copies exactly its bytes and touches none beside them. Builds with
// assertions check the size preconditions of copy_ends and copy_short_bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/internal/copy_bytes.h"

namespace halvern {
namespace {

struct Copier {
  const char* name;
  void (*copy)(char* to, const char* from, std::size_t length);
  std::size_t longest;  // the longest run it takes
};

TEST(CopyBytes, CopiesExactlyItsRunAtEveryLength) {
  const Copier copiers[] = {{"copy_bytes", copy_bytes, 40}, {"copy_short_bytes", copy_short_bytes, kShortBytes}};
  std::string source;
  for (int i = 0; i < 48; ++i) source += static_cast<char>('A' + i % 26 + (i / 26) * 6);
  for (const Copier& copier : copiers) {
    for (std::size_t length = 0; length <= copier.longest; ++length) {
      SCOPED_TRACE(std::string(copier.name) + " of " + std::to_string(length));
      std::string target(64, '.');
      copier.copy(target.data() + 8, source.data() + 3, length);
      EXPECT_EQ(target.substr(8, length), source.substr(3, length));
      EXPECT_EQ(target.substr(0, 8), std::string(8, '.'));
      EXPECT_EQ(target.substr(8 + length), std::string(56 - length, '.'));
    }
  }
}

#if GTEST_HAS_DEATH_TEST && !defined(NDEBUG)
// A run shorter than the word would make copy_ends read and write before
// both ranges; one longer than kShortBytes would make copy_short_bytes
// leave its middle uncopied.
TEST(CopyBytesDeathTest, SizePreconditionsAreChecked) {
  char from[64] = {};
  char to[64] = {};
  EXPECT_DEATH((void)copy_ends<std::uint64_t>(from + 8, 7, to + 8), "at least one whole word");
  EXPECT_DEATH(copy_short_bytes(to, from, kShortBytes + 1), "a short run");
}
#endif

}  // namespace
}  // namespace halvern
