// TextIndex answers as a map from text to position: built at once, or grown
// and shrunk text by text through every doubling of its slots, with removals
// that shift later members of a probe run back. Run under three hashes: the
// keyed one, the short-text one, and one that sends every text to a few
// slots, so that probe runs are long and wrap around the end of the slots.
#include "platform/text_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/short_text.h"
#include "platform/text_map.h"
#include "random_texts.h"

namespace halvern {
namespace {

struct ShortHash {
  std::uint64_t operator()(std::string_view text) const { return short_text_hash(text); }
};

// Four home slots for all texts, the last ones of any table of 8 or more.
struct CollidingHash {
  std::uint64_t operator()(std::string_view text) const { return ~std::uint64_t{0} - text.size() % 4; }
};

template <typename Hash>
class IndexTest : public testing::Test {};

using Hashes = testing::Types<TextHash, ShortHash, CollidingHash>;
TYPED_TEST_SUITE(IndexTest, Hashes);

TYPED_TEST(IndexTest, FindsEachTextAtItsPositionAndNothingElse) {
  using namespace std::string_literals;
  const std::vector<std::string> texts = {"User", "Agent", "Tool", "Ns::Document", "a", "", "allowed_tools",
                                          "requires_approval", "x\0y"s};
  const auto text_at = [&](std::size_t position) { return std::string_view(texts[position]); };
  TextIndex<TypeParam> index;
  EXPECT_EQ(index.find("User", text_at), index.kAbsent);
  index.reset(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) index.add(i, text_at);
  for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(index.find(texts[i], text_at), i) << texts[i];
  for (const std::string& absent : {"Use"s, "Users"s, "user"s, "x\0z"s, "x"s, "allowed_tool"s}) {
    EXPECT_EQ(index.find(absent, text_at), index.kAbsent) << testing::PrintToString(absent);
  }
}

TYPED_TEST(IndexTest, GrowsAndShrinksAsAMapDoes) {
  std::mt19937 random(20261214);
  std::vector<std::string> texts;  // by position
  const auto text_at = [&](std::size_t position) { return std::string_view(texts[position]); };
  TextIndex<TypeParam> index;
  std::map<std::string, std::size_t> expected;
  for (int step = 0; step < 3'000; ++step) {
    const std::string text =
        random() % 3 == 0 && !texts.empty() ? texts[random() % texts.size()] : testing_support::random_text(random);
    const auto known = expected.find(text);
    if (known == expected.end() && random() % 4 != 0) {
      texts.push_back(text);
      index.add(texts.size() - 1, text_at);
      expected[text] = texts.size() - 1;
    } else if (known != expected.end()) {
      index.remove(known->second, text_at);
      expected.erase(known);
    }
    ASSERT_EQ(index.size(), expected.size());
    if (step % 50 != 49) continue;  // the last step too
    for (const std::string& probe : texts) {
      const auto it = expected.find(probe);
      ASSERT_EQ(index.find(probe, text_at), it == expected.end() ? index.kAbsent : it->second)
          << testing::PrintToString(probe) << " at step " << step;
    }
  }
}

}  // namespace
}  // namespace halvern
