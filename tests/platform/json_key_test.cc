// Object keys: texts of every size around the inline limit, embedded NUL
// bytes, copies and moves, comparisons, and hashing that agrees with the
// text's, so that an object's index finds a key by its text.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/json_key.h"
#include "platform/json_value.h"
#include "platform/text_map.h"

namespace halvern::json {
namespace {

struct Case {
  const char* name;
  std::string text;
};

// Sizes 0, 1, 15 and 16 (around std::string's inline limit), 23 and 24
// (around the key's), a long one, and NUL bytes inside, first and last.
std::vector<Case> cases() {
  using namespace std::string_literals;
  return {
      {"empty", ""},
      {"one byte", "a"},
      {"fifteen bytes", std::string(15, 'f')},
      {"sixteen bytes", std::string(16, 's')},
      {"twenty-three bytes, the most held inline", "intent_enforcement_mode"},
      {"twenty-four bytes, the least on the heap", "intent_enforcement_modes"},
      {"long", std::string(300, 'x') + "end"},
      {"NUL inside, inline", "a\0b\0"s},
      {"NUL first and last, on the heap", "\0twenty-five bytes long!\0"s},
  };
}

TEST(JsonKey, HoldsItsTextWhateverItsSize) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const Key key(std::string_view{c.text});
    EXPECT_EQ(key.view(), c.text);
    EXPECT_EQ(key.size(), c.text.size());
    EXPECT_EQ(key.empty(), c.text.empty());
    EXPECT_EQ(std::string_view(key.data(), key.size()), c.text);
    EXPECT_EQ(Key(c.text).view(), c.text);  // from a std::string too
  }
  static_assert(sizeof(Key) == 24);
}

TEST(JsonKey, CopiesMovesAndAssignmentsKeepTheText) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const Key original(c.text);
    Key copy(original);
    EXPECT_EQ(copy.view(), c.text);
    Key moved(std::move(copy));
    EXPECT_EQ(moved.view(), c.text);
    EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): a moved-from key is empty

    Key assigned("some other key of thirty bytes");
    assigned = original;
    EXPECT_EQ(assigned.view(), c.text);
    Key move_assigned("k");
    move_assigned = std::move(assigned);
    EXPECT_EQ(move_assigned.view(), c.text);

    Key& self = move_assigned;
    move_assigned = self;
    EXPECT_EQ(move_assigned.view(), c.text);
    move_assigned = std::move(self);
    EXPECT_EQ(move_assigned.view(), c.text);
    EXPECT_EQ(original.view(), c.text);
  }
}

// Every pair of texts compares as the texts do, whether the other side is a
// key, a view, a std::string or (without NUL bytes) a literal.
TEST(JsonKey, ComparesAsItsText) {
  const std::vector<Case> all = cases();
  for (const Case& a : all) {
    for (const Case& b : all) {
      SCOPED_TRACE(std::string(a.name) + " / " + b.name);
      const Key key_a(a.text);
      const Key key_b(b.text);
      const std::string_view view_b = b.text;
      EXPECT_EQ(key_a == key_b, a.text == b.text);
      EXPECT_EQ(key_a == view_b, a.text == b.text);
      EXPECT_EQ(view_b == key_a, a.text == b.text);
      EXPECT_EQ(key_a == b.text, a.text == b.text);
      EXPECT_EQ(key_a != key_b, a.text != b.text);
      EXPECT_EQ(key_a <=> key_b, a.text <=> b.text);
      EXPECT_EQ(key_a <=> view_b, a.text <=> b.text);
      EXPECT_EQ(key_a < key_b, a.text < b.text);
    }
  }
  EXPECT_TRUE(Key("intent") == "intent");
  EXPECT_TRUE("intent" == Key("intent"));
  EXPECT_FALSE(Key("intent") == "intent_");
}

TEST(JsonKey, HashesAsItsText) {
  const TextHash text_hash;
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const Key key(c.text);
    EXPECT_EQ(std::hash<Key>{}(key), std::hash<std::string_view>{}(c.text));
    EXPECT_EQ(text_hash(key), text_hash(c.text));
  }
}

// Above the index threshold the object finds keys through their hash.
// A small object is scanned (short and long keys each their own way), a
// large one looked up through its index.
TEST(JsonKey, ObjectsFindKeysOfEverySize) {
  for (const std::size_t fillers : {std::size_t{0}, Object::kIndexedSize}) {
    SCOPED_TRACE(fillers);
    Object object;
    for (std::size_t i = 0; i < fillers; ++i) object.set("filler" + std::to_string(i), Value(0));
    for (const Case& c : cases()) object.set(c.text, Value(c.name));
    for (const Case& c : cases()) {
      SCOPED_TRACE(c.name);
      const Value* found = object.find(c.text);
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(*found, Value(c.name));
    }
    EXPECT_EQ(object.find(std::string(24, 'i')), nullptr);
    EXPECT_EQ(object.find("intent_enforcement_modx"), nullptr);   // a held key's size, its last byte differs
    EXPECT_EQ(object.find("intent_enforcement_modex"), nullptr);  // the same for a key on the heap
  }
}

// A name written in code gives the head written before a member's value and
// a key equal to the one its text makes, inline or not (23 and 24 bytes).
TEST(JsonName, QuotesWhenCompilingAndMakesTheSameKey) {
  constexpr Name kDecision = "decision"_name;
  static_assert(kDecision.text() == "decision");
  static_assert(kDecision.head(true) == R"("decision":)");
  static_assert(kDecision.head(false) == R"(,"decision":)");
  const Name names[] = {""_name, "a"_name, "intent_enforcement_mode"_name, "intent_enforcement_modes"_name,
                        "leaf_cache_entries_purged"_name};
  for (const Name name : names) {
    const Key from_name(name);
    const Key from_text(name.text());
    EXPECT_EQ(from_name, from_text) << name.text();
    EXPECT_EQ(from_name.size(), name.size());
    EXPECT_EQ(std::hash<Key>{}(from_name), std::hash<Key>{}(from_text));
    const Key copy = from_name;
    EXPECT_EQ(copy.view(), name.text());
  }
}

}  // namespace
}  // namespace halvern::json
