// The word-at-a-time name helpers of the schema checks agree with plain
// string comparison, on names chosen at the edges of their word loads and on
// seeded random ones.
#include <gtest/gtest.h>

#include <map>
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

// Grown and shrunk name by name, the table answers as a map from name to
// the position add() gave: through every doubling of its slots, and with
// removals that shift later names of a probe run back (random names of a
// four-letter alphabet collide often).
TEST(NameTable, GrowsAndShrinksAsAMapDoes) {
  std::mt19937 random(20261214);
  for (const bool built_first : {false, true}) {
    std::vector<std::string> initial;
    if (built_first) initial = {"User", "Agent", "Tool"};
    NameTable table(initial);
    std::map<std::string, std::size_t> expected;
    for (std::size_t i = 0; i < initial.size(); ++i) expected[initial[i]] = i;
    std::vector<std::string> seen(initial);
    std::size_t next_position = initial.size();
    for (int step = 0; step < 3'000; ++step) {
      const std::string name = random() % 3 == 0 && !seen.empty() ? seen[random() % seen.size()] : random_name(random);
      const auto known = expected.find(name);
      if (known == expected.end() && random() % 4 != 0) {
        ASSERT_EQ(table.add(name), next_position) << testing::PrintToString(name);
        expected[name] = next_position++;
        seen.push_back(name);
      } else {
        table.remove(name);  // an absent name is ignored
        if (known != expected.end()) expected.erase(known);
      }
      ASSERT_EQ(table.size(), expected.size());
      ASSERT_EQ(table.end_position(), next_position);
      if (step % 50 != 49) continue;  // the last step too
      for (const std::string& probe : seen) {
        const auto it = expected.find(probe);
        ASSERT_EQ(table.find(probe), it == expected.end() ? NameTable::kAbsent : it->second)
            << testing::PrintToString(probe) << " at step " << step;
      }
    }
  }
}

}  // namespace
}  // namespace halvern::cedar::internal
