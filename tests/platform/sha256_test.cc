/*
 * Compares sha256_hex with known lower-case hex digests.
 */
#include "platform/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace halvern {
namespace {

TEST(Sha256, MatchesKnownDigests) {
  struct Case {
    const char* name;
    std::string input;
    const char* digest;
  };
  // The explicit length 3 keeps the bytes from the zero on, which a plain literal would lose. A
  // million bytes are exactly 15,625 blocks of 64, so the padding takes a block of its own.
  const Case cases[] = {
      {"Empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"Abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"EmbeddedZeroByte", std::string("a\0b", 3), "59b271ae1bbcb1d31d41929817f4b16fb439eb4f31520b5ad1d5ce98920a7138"},
      {"MillionA", std::string(1'000'000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) EXPECT_EQ(sha256_hex(c.input), c.digest) << c.name;
}

}  // namespace
}  // namespace halvern
