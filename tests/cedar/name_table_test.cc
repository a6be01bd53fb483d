// The name table of the schema checks answers as a map from name to
// position, built whole or grown and shrunk name by name.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "cedar/schema/name_table.h"
#include "platform/random_texts.h"

namespace halvern::cedar::internal {
namespace {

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

// add_reusing gives the position removed last, so that a table whose names
// come and go keeps as many positions as it held names at once.
TEST(NameTable, AddReusingGivesFreedPositionsAgain) {
  NameTable table(std::vector<std::string>{"a", "b", "c"});
  table.remove("b");
  table.remove("a");
  EXPECT_EQ(table.add_reusing("d"), 0u);
  EXPECT_EQ(table.add_reusing("e"), 1u);
  EXPECT_EQ(table.add_reusing("f"), 3u);
  for (int round = 0; round < 1'000; ++round) {
    table.remove("f");
    EXPECT_EQ(table.add_reusing("f" + std::to_string(round)), 3u);
    table.remove("f" + std::to_string(round));
    EXPECT_EQ(table.add_reusing("f"), 3u);
  }
  EXPECT_EQ(table.end_position(), 4u);
  for (const auto& [name, position] : std::map<std::string, std::size_t>{{"d", 0}, {"e", 1}, {"c", 2}, {"f", 3}}) {
    EXPECT_EQ(table.find(name), position) << name;
    EXPECT_EQ(table.name_at(position), name);
  }
  EXPECT_EQ(table.find("a"), NameTable::kAbsent);
  EXPECT_EQ(table.find("b"), NameTable::kAbsent);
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
      const std::string name =
          random() % 3 == 0 && !seen.empty() ? seen[random() % seen.size()] : testing_support::random_text(random);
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
