// has_repeated_key finds a repeated key exactly: among keys that share a
// fingerprint bit and keys that do not, at every place in the list, and
// beyond the count checked through fingerprint chains.
#include "platform/internal/json_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace halvern::json::internal {
namespace {

bool repeats(const std::vector<std::string>& keys) {
  return has_repeated_key(keys.size(), [&keys](std::size_t i) { return std::string_view(keys[i]); });
}

// Keys "k0", "k1", ... all distinct.
std::vector<std::string> distinct_keys(std::size_t count) {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < count; ++i) keys.push_back("k" + std::to_string(i));
  return keys;
}

// `count` (below 10,000) distinct keys that all share one fingerprint bit:
// the same length and end bytes.
std::vector<std::string> colliding_keys(std::size_t count) {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string digits = std::to_string(10'000 + i);
    keys.push_back("a" + digits.substr(1) + "a");
  }
  return keys;
}

struct Case {
  const char* name;
  std::vector<std::string> keys;
  bool expected;
};

TEST(JsonKeys, FindsARepeatedKeyExactly) {
  using namespace std::string_literals;
  const Case cases[] = {
      {"no keys", {}, false},
      {"one key", {"a"}, false},
      {"the empty key twice", {"", ""}, true},
      {"distinct keys of one fingerprint", {"a", "q"}, false},
      {"same length and ends, middles differ", {"axb", "ayb"}, false},
      {"a repeat after others of its fingerprint", {"axb", "ayb", "azb", "ayb"}, true},
      {"keys differing after a NUL byte", {"a\0b"s, "a\0c"s}, false},
  };
  ASSERT_EQ(key_fingerprint("a"), key_fingerprint("q"));
  for (const Case& c : cases) EXPECT_EQ(repeats(c.keys), c.expected) << c.name;
}

TEST(JsonKeys, FindsTheRepeatAtEveryPlaceUpToPastTheChainedCount) {
  ASSERT_EQ(key_fingerprint("a0000a"), key_fingerprint("a9999a"));
  for (const bool colliding : {false, true}) {
    for (std::size_t count = 2; count <= kChainedKeys + 8; ++count) {
      const std::vector<std::string> keys = colliding ? colliding_keys(count) : distinct_keys(count);
      EXPECT_FALSE(repeats(keys)) << count;
      for (std::size_t first = 0; first + 1 < count; ++first) {
        std::vector<std::string> repeated = keys;
        repeated[count - 1] = keys[first];
        EXPECT_TRUE(repeats(repeated)) << count << " keys, the last repeating key " << first;
      }
    }
  }
}

}  // namespace
}  // namespace halvern::json::internal
