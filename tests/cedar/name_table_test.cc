// The word-at-a-time name helpers of the schema checks agree with plain
// string comparison, on names chosen at the edges of their word loads and on
// seeded random ones.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "cedar/schema/name_table.h"

namespace halvern::cedar::internal {
namespace {

int sign(int value) { return (value > 0) - (value < 0); }

int compare(std::string_view a, std::string_view b) {
  return sign(compare_names(order_key(a), a, order_key(b), b));
}

struct OrderCase {
  std::string_view name;
  std::string a;
  std::string b;
  int expected;  // the sign of a <=> b in byte order
};

TEST(NameOrder, FollowsByteOrder) {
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

std::string random_name(std::mt19937& random) {
  static constexpr char kAlphabet[] = {'a', 'b', '\0', '\xff'};
  std::string name(random() % 21, 'a');
  for (char& c : name) c = kAlphabet[random() % 4];
  return name;
}

TEST(NameOrder, AgreesWithStringComparisonOnRandomNames) {
  std::mt19937 random(20260101);
  for (int i = 0; i < 20'000; ++i) {
    std::string a = random_name(random);
    std::string b = random() % 4 == 0 ? a.substr(0, random() % (a.size() + 1)) : random_name(random);
    ASSERT_EQ(compare(a, b), sign(a.compare(b))) << testing::PrintToString(a) << " " << testing::PrintToString(b);
    ASSERT_EQ(same_name(a, b), a == b);
  }
}

TEST(NameTable, FindsEachNameAtItsPositionAndNothingElse) {
  using namespace std::string_literals;
  std::vector<std::string> names = {"User", "Agent", "Tool", "Ns::Document", "a", "", "allowed_tools",
                                    "requires_approval", "x\0y"s};
  NameTable table(names);
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(table.find(names[i]), i) << names[i];
  for (std::string absent : {"Use"s, "Users"s, "user"s, "x\0z"s, "x"s, "allowed_tool"s, "requires_approvals"s}) {
    EXPECT_EQ(table.find(absent), NameTable::kAbsent) << testing::PrintToString(absent);
  }
  EXPECT_EQ(NameTable().find("User"), NameTable::kAbsent);
}

}  // namespace
}  // namespace halvern::cedar::internal
