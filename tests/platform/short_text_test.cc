// The word-at-a-time text helpers agree with plain string comparison: two
// runs compare equal exactly when no byte differs, at every length up to past
// the library call's boundary; the order follows byte order, on texts chosen
// at the edges of their word loads and on seeded random ones; the hash is the
// same for equal texts wherever they lie.
#include "platform/short_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "random_texts.h"

namespace halvern {
namespace {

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

int sign(int value) { return (value > 0) - (value < 0); }

int compare(std::string_view a, std::string_view b) {
  return sign(compare_texts(text_order_key(a), a, text_order_key(b), b));
}

struct OrderCase {
  std::string_view name;
  std::string a;
  std::string b;
  int expected;  // the sign of a <=> b in byte order
};

TEST(TextOrder, FollowsByteOrder) {
  using namespace std::string_literals;
  const OrderCase cases[] = {
      {"empty and short", "", "a", -1},
      {"equal short", "abc", "abc", 0},
      {"prefix", "ab", "abc", -1},
      {"trailing zero byte", "ab", "ab\0"s, -1},
      {"zero bytes inside", "a\0b"s, "a\0a"s, 1},
      {"high bytes are large", "\xff", "a", 1},
      {"four bytes", "abcd", "abce", -1},
      {"seven bytes differ in the overlap", "abcdefg", "abcdeff", 1},
      {"eight bytes", "abcdefgh", "abcdefgh", 0},
      {"nine bytes differ after the eighth", "abcdefghi", "abcdefghj", -1},
      {"sixteen bytes", "allowed_tools_xy", "allowed_tools_xz", -1},
      {"seventeen bytes equal", "requires_approval", "requires_approval", 0},
      {"long names differ late", "a_very_long_attribute_name_1", "a_very_long_attribute_name_2", -1},
      {"shared eight-byte prefix, shorter first", "tenant_i", "tenant_id", -1},
  };
  for (const OrderCase& c : cases) {
    EXPECT_EQ(compare(c.a, c.b), c.expected) << c.name;
    EXPECT_EQ(compare(c.b, c.a), -c.expected) << c.name;
  }
}

TEST(TextOrder, AgreesWithStringComparisonOnRandomNames) {
  std::mt19937 random(20260101);
  for (int i = 0; i < 20'000; ++i) {
    std::string a = testing_support::random_text(random);
    std::string b =
        random() % 4 == 0 ? a.substr(0, random() % (a.size() + 1)) : testing_support::random_text(random);
    ASSERT_EQ(compare(a, b), sign(a.compare(b))) << testing::PrintToString(a) << " " << testing::PrintToString(b);
    ASSERT_EQ(same_text(a, b), a == b);
  }
}

// Both unkeyed hashes: equal texts hash alike wherever they lie, and texts
// that differ in one middle byte do not collide.
template <typename Hash>
void expect_hashes_by_content(Hash hash) {
  const std::string texts[] = {"", "a", "abc", "abcd", "abcdefg", "abcdefgh", "abcdefghi", "allowed_tools_xy",
                               "requires_approval", "a_very_long_attribute_name_1"};
  for (const std::string& text : texts) {
    const std::string elsewhere = "__" + text;
    EXPECT_EQ(hash(text), hash(std::string_view(elsewhere).substr(2))) << text;
  }
  EXPECT_NE(hash("a_very_long_attribute_name_1"), hash("a_very_long_attribute_name_2"));
  EXPECT_NE(hash("prefix_middle_1_suffix"), hash("prefix_middle_2_suffix"));
}

TEST(ShortTextHash, EqualTextsHashAlikeWhereverTheyLie) {
  expect_hashes_by_content([](std::string_view text) { return short_text_hash(text); });
  expect_hashes_by_content([](std::string_view text) { return spread_text_hash(text); });
}

TEST(ShortTextHash, SpreadHashSpreadsNumberedNamesOverTheLowBits) {
  // 1,024 numbered names over 2,048 home slots: a uniform hash leaves most
  // slots holding at most one; a hash whose low bits ignore the digits piles
  // them up.
  for (const std::string prefix : {"attr_", "context_field_", "k"}) {
    std::vector<int> homes(2048, 0);
    for (int i = 0; i < 1024; ++i) ++homes[spread_text_hash(prefix + std::to_string(i)) & 2047];
    EXPECT_LE(*std::max_element(homes.begin(), homes.end()), 8) << prefix;
  }
}

}  // namespace
}  // namespace halvern
