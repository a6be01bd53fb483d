/*
 * Checks the keyed SipHash, then the hashers and the text map. The 2-4 round form is pinned to
 * known outputs; the 1-3 form has no constants here and is held to properties instead: a new
 * length, key or byte gives a new value. TextHash and UuidHash draw their own keys, so their
 * results are compared with each other and not with fixed numbers.
 */
#include "platform/keyed_hash.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "platform/sharded_map.h"
#include "platform/text_map.h"
#include "platform/uuid.h"

namespace halvern {
namespace {

// Key 00 01 .. 0f; message 00 01 .. (length - 1).
constexpr HashKey kCountingKey{0x0706050403020100ull, 0x0f0e0d0c0b0a0908ull};

// The template arguments are the rounds per eight-byte block and the finishing rounds.
std::uint64_t sip24(const HashKey& key, const std::uint8_t* bytes, std::size_t size) {
  return sip_hash<2, 4>(key, bytes, size);
}
std::uint64_t sip13(const HashKey& key, const std::uint8_t* bytes, std::size_t size) {
  return sip_hash<1, 3>(key, bytes, size);
}

// 64 bytes cover the longest vector, 63, and let the length loop end on eight full blocks with no
// tail.
std::array<std::uint8_t, 64> counting_bytes() {
  std::array<std::uint8_t, 64> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
  return bytes;
}

TEST(SipHash, TwoFourMatchesPublishedVectors) {
  struct Case {
    std::size_t length;
    std::uint64_t hash;
  };
  // Short tails, exactly one and two blocks, a block and a tail, the longest.
  const Case cases[] = {
      {0, 0x726fdb47dd0e0e31ull},  {1, 0x74f839c593dc67fdull},  {7, 0xab0200f58b01d137ull},
      {8, 0x93f5f5799a932462ull},  {15, 0xa129ca6149be45e5ull}, {16, 0x3f2acc7f57c29bdbull},
      {63, 0x958a324ceb064572ull},
  };
  const auto bytes = counting_bytes();
  for (const Case& c : cases) EXPECT_EQ(sip24(kCountingKey, bytes.data(), c.length), c.hash) << c.length;
}

// The rounds the tables use: every length and key gives its own value, and
// the value depends on every input byte.
TEST(SipHash, OneThreeSeparatesLengthsKeysAndBytes) {
  const auto bytes = counting_bytes();
  // insert reports false for a value already present, so lengths 0 to 64 must give 65 different
  // hashes.
  std::set<std::uint64_t> seen;
  for (std::size_t length = 0; length <= bytes.size(); ++length) {
    EXPECT_TRUE(seen.insert(sip13(kCountingKey, bytes.data(), length)).second) << length;
    EXPECT_NE(sip13(kCountingKey, bytes.data(), length), sip24(kCountingKey, bytes.data(), length));
  }
  const HashKey other{kCountingKey.k0, kCountingKey.k1 ^ 1};
  EXPECT_NE(sip13(kCountingKey, bytes.data(), 20), sip13(other, bytes.data(), 20));
  // Twenty bytes are two full blocks and a four-byte tail, so the flipped bit lands in both kinds
  // of input; byte 3, for one, goes from 0x03 to 0x83.
  for (std::size_t i = 0; i < 20; ++i) {
    auto changed = bytes;
    changed[i] ^= 0x80;
    EXPECT_NE(sip13(kCountingKey, changed.data(), 20), sip13(kCountingKey, bytes.data(), 20)) << i;
  }
}

TEST(TextHash, EachHasherHasItsOwnKeyAndCopiesKeepIt) {
  const TextHash first;
  const TextHash second;
  const TextHash copy = first;
  EXPECT_NE(first("user-42"), second("user-42"));
  EXPECT_EQ(first("user-42"), copy("user-42"));
  EXPECT_EQ(first(std::string("user-42")), first(std::string_view("user-42")));
  EXPECT_NE(HashKey::fresh().k0, HashKey::fresh().k0);
  const Uuid id = Uuid::from_u128(1, 2);
  // Each temporary has a key of its own, so a table must keep one hasher for as long as it holds
  // entries.
  EXPECT_NE(UuidHash{}(id), UuidHash{}(id));
}

TEST(TextMap, FindsStringAndStringViewKeys) {
  TextMap<int> map;
  for (int i = 0; i < 100; ++i) map.emplace("key-" + std::to_string(i), i);
  for (int i = 0; i < 100; ++i) {
    const std::string key = "key-" + std::to_string(i);
    ASSERT_TRUE(map.contains(key));
    EXPECT_EQ(map.find(std::string_view(key))->second, i);
  }
  EXPECT_FALSE(map.contains(std::string_view("key-100")));
  const TextMap<int> copy = map;
  EXPECT_EQ(copy.at("key-7"), 7);
}

}  // namespace
}  // namespace halvern
