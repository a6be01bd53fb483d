// TextIndex answers as a map from text to position: built at once, or grown
// and shrunk text by text through every doubling of its slots, with removals
// that shift later members of a probe run back. Run under three hashes: the
// keyed one, the short-text one, and one that sends every text to a few
// slots, so that probe runs are long and wrap around the end of the slots.
// Texts crafted to share one home slot under a known key do under that key,
// and are spread by the default index, which draws a key of its own.
#include "platform/text_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyed_hash_testing.h"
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

// The keys compared on a find: those key_at is asked for.
template <typename Hash>
std::size_t keys_compared_to_find(const TextIndex<Hash>& index, const std::vector<std::string>& texts,
                                  std::string_view text) {
  std::size_t compared = 0;
  const auto text_at = [&](std::size_t position) {
    ++compared;
    return std::string_view(texts[position]);
  };
  EXPECT_NE(index.find(text, text_at), TextIndex<Hash>::kAbsent);
  return compared;
}

template <typename Hash>
TextIndex<Hash> index_of(const std::vector<std::string>& texts, Hash hash) {
  TextIndex<Hash> index(std::move(hash));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    index.add(i, [&](std::size_t position) { return std::string_view(texts[position]); });
  }
  return index;
}

TEST(KeyedIndexTest, SpreadsTextsCraftedToCollideUnderAKnownKey) {
  using keyed_hash_testing::kTestingKey;
  constexpr std::size_t kCount = 512;  // 1024 slots: 10 bits
  const std::vector<std::string> texts = keyed_hash_testing::colliding_texts("policy", kCount, 10, kTestingKey);
  // Under the key they were crafted against, they form one probe run.
  const auto fixed = index_of(texts, TextHash(kTestingKey));
  EXPECT_EQ(keys_compared_to_find(fixed, texts, texts.back()), kCount);
  // An index's own key spreads them: every find compares a few keys. The
  // key is fixed so that the bound holds in every run: the longest run of
  // 512 texts in 1,024 slots passes 32 under about one fresh key in a hundred.
  keyed_hash_testing::fix_hash_keys(HashKey{0x0123456789ABCDEFull, 0x0FEDCBA987654321ull});
  const auto keyed = index_of(texts, TextHash());
  keyed_hash_testing::fix_hash_keys(std::nullopt);
  std::size_t most = 0;
  for (const std::string& text : texts) most = std::max(most, keys_compared_to_find(keyed, texts, text));
  EXPECT_LT(most, 32U);
}

TEST(KeyedIndexTest, FixedKeysReachEveryIndexBuiltMeanwhile) {
  using keyed_hash_testing::kTestingKey;
  const std::vector<std::string> texts = keyed_hash_testing::colliding_texts("T", 64, 7, kTestingKey);
  keyed_hash_testing::fix_hash_keys(kTestingKey);
  const auto fixed = index_of(texts, TextHash());
  keyed_hash_testing::fix_hash_keys(std::nullopt);
  EXPECT_EQ(keys_compared_to_find(fixed, texts, texts.back()), texts.size());
  EXPECT_NE(HashKey::fresh().k0, kTestingKey.k0);
}

// Texts crafted to share one home slot under spread_text_hash, which a
// probe-bounded index hashes with until a probe run passes its bound.
std::vector<std::string> unkeyed_colliding_texts(std::size_t count) {
  return keyed_hash_testing::colliding_texts("name", count, 10,
                                             [](std::string_view text) { return spread_text_hash(text); });
}

TEST(ProbeBoundedIndexTest, PlainTextsStayUnkeyedAndCraftedOnesTurnTheIndexKeyed) {
  std::vector<std::string> plain;
  for (std::size_t i = 0; i < 4096; ++i) plain.push_back("attr_" + std::to_string(i));
  EXPECT_FALSE(index_of(plain, ProbeBoundedTextHash()).hash().keyed());

  const std::vector<std::string> crafted = unkeyed_colliding_texts(512);  // 1024 slots: 10 bits
  const auto index = index_of(crafted, ProbeBoundedTextHash());
  EXPECT_TRUE(index.hash().keyed());
  // Under the process's key, which differs from run to run, so judged on the
  // mean: the longest run varies with the key (see above).
  std::size_t compared = 0;
  for (const std::string& text : crafted) compared += keys_compared_to_find(index, crafted, text);
  EXPECT_LT(compared, 4 * crafted.size());
}

TEST(ProbeBoundedIndexTest, AnUnkeyedIndexComparesABoundedNumberOfKeysForAnyText) {
  // The index holds the first crafted texts, just short of its bound; the
  // others share their home slot and are not held.
  const std::vector<std::string> crafted = unkeyed_colliding_texts(256);
  const std::vector<std::string> held(crafted.begin(), crafted.begin() + ProbeBoundedTextHash::kProbeBound);
  TextIndex<ProbeBoundedTextHash> index;
  index.reset(512);
  const auto text_at = [&](std::size_t position) { return std::string_view(held[position]); };
  for (std::size_t i = 0; i < held.size(); ++i) index.add(i, text_at);
  ASSERT_FALSE(index.hash().keyed());
  for (const std::string& text : held) EXPECT_EQ(index.find(text, text_at), &text - held.data());
  for (std::size_t i = held.size(); i < crafted.size(); ++i) {
    std::size_t compared = 0;
    const auto counted = [&](std::size_t position) {
      ++compared;
      return std::string_view(held[position]);
    };
    EXPECT_EQ(index.find(crafted[i], counted), index.kAbsent);
    EXPECT_LE(compared, ProbeBoundedTextHash::kProbeBound + 1);
  }
  // Placed again from empty, an index hashes unkeyed until its run grows again.
  index.reset(512);
  EXPECT_FALSE(index.hash().keyed());
}

// Keys made of two texts, as an entity uid is: the Hash takes them whole
// and == compares them.
struct Pair {
  std::string_view first, second;
  friend bool operator==(const Pair&, const Pair&) = default;
};
struct PairHash {
  HashKey key = HashKey::fresh();
  std::uint64_t operator()(const Pair& pair) const {
    return combine_hashes(keyed_hash(key, pair.first), keyed_hash(key, pair.second));
  }
};

TEST(KeyedIndexTest, FindsKeysMadeOfSeveralTexts) {
  const std::vector<Pair> pairs = {{"User", "alice"}, {"Agent", "alice"}, {"User", "bob"}, {"", ""}};
  const auto pair_at = [&](std::size_t position) { return pairs[position]; };
  TextIndex<PairHash> index;
  for (std::size_t i = 0; i < pairs.size(); ++i) index.add(i, pair_at);
  for (std::size_t i = 0; i < pairs.size(); ++i) EXPECT_EQ(index.find(pairs[i], pair_at), i);
  EXPECT_EQ(index.find(Pair{"Agent", "bob"}, pair_at), index.kAbsent);
  index.remove(1, pair_at);
  EXPECT_EQ(index.find(pairs[1], pair_at), index.kAbsent);
  EXPECT_EQ(index.find(pairs[2], pair_at), 2U);
}

}  // namespace
}  // namespace halvern
