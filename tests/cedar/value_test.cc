// Values (equality, order, display), names, errors and like patterns.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cedar/error.h"
#include "cedar/internal/like_pattern.h"
#include "cedar/value.h"

namespace halvern::cedar {
namespace {

// Pins the observable behaviour of the value types: error kinds and their texts, sets, records,
// entity names and ids, quoting and like patterns. The set and record tests build inputs from
// seeded generators or index formulas, work out the answer by a plainer route such as a linear
// search or a std::map, and compare it with what the class gives. The remaining tests check fixed
// examples. The tests share no state, so they run in any order; the pattern helper near the end
// turns pattern text into elements for the two like tests.
TEST(ErrorKind, EveryKindHasItsOwnName) {
  std::set<std::string_view> names;
  for (std::size_t k = 0; k < kErrorKindCount; ++k) {
    std::string_view name = error_kind_name(static_cast<ErrorKind>(k));
    EXPECT_NE(name, "unknown") << k;
    EXPECT_TRUE(names.insert(name).second) << name;
  }
  EXPECT_EQ(error_kind_name(ErrorKind::Schema), "schema");
  // A kind added after the last one counted would have a name here.
  EXPECT_EQ(error_kind_name(static_cast<ErrorKind>(kErrorKindCount)), "unknown");
}

// containsAll and containsAny look up the smaller set in the larger one or
// walk both, by size; either way they answer as the set definitions do.
TEST(Set, ContainsAllAndAnyAgreeWithTheirDefinitions) {
  // The fixed seed makes the engine give the same sequence on each run, so a failure reported with
  // its sizes and range comes back when the test is run again.
  std::mt19937 random(20261212);
  auto random_set = [&](std::size_t size, int range) {
    std::vector<Value> elements;
    for (std::size_t i = 0; i < size; ++i) {
      // With range 4 the draws are 0 to 3, so a set asked for 1,000 elements collapses to at most
      // four; size is the count before duplicates are dropped.
      int n = static_cast<int>(random() % static_cast<unsigned>(range));
      // Multiples of three become strings and the rest longs, so both kinds mix in one set: 6 is
      // stored as "6" and 7 as the number 7. A given n has the same kind in both sets, which keeps
      // matches possible.
      elements.push_back(n % 3 == 0 ? Value::of_string(std::to_string(n)) : Value::of_long(n));
    }
    return Set(std::move(elements));
  };
  const std::size_t sizes[] = {0, 1, 3, 8, 9, 40, 1'000};
  for (std::size_t a_size : sizes) {
    for (std::size_t b_size : sizes) {
      // The narrow range makes the two sets overlap heavily, the wide one leaves small sets mostly
      // disjoint, so both answers of each query come up.
      for (int range : {4, 50, 5'000}) {
        Set a = random_set(a_size, range);
        Set b = random_set(b_size, range);
        // These starting values are also the answers for an empty b: every set contains all of it,
        // and no set contains any of it.
        bool all = true;
        bool any = false;
        for (const Value& element : b.elements()) {
          // A linear search relies on equality alone, so the expected answer does not depend on
          // the sort order or lookup method being tested.
          bool found = std::find(a.elements().begin(), a.elements().end(), element) != a.elements().end();
          all = all && found;
          any = any || found;
        }
        EXPECT_EQ(a.contains_all(b), all) << a_size << " " << b_size << " " << range;
        EXPECT_EQ(a.contains_any(b), any) << a_size << " " << b_size << " " << range;
      }
    }
  }
  std::vector<Value> large;
  for (int i = 0; i < 100'000; ++i) large.push_back(Value::of_long(i));
  Set big(std::move(large));
  EXPECT_TRUE(big.contains_all(Set({Value::of_long(5), Value::of_long(99'999), Value::of_long(0)})));
  // The elements run from 0 to 99,999, so 100,000 is the first number past the end; one missing
  // element must make the answer false although 5 is present.
  EXPECT_FALSE(big.contains_all(Set({Value::of_long(5), Value::of_long(100'000)})));
  // The string "5" does not match the number 5, so 77,777 alone has to make this true; in the next
  // check -1 is missing too and nothing matches.
  EXPECT_TRUE(big.contains_any(Set({Value::of_string("5"), Value::of_long(77'777)})));
  EXPECT_FALSE(big.contains_any(Set({Value::of_string("5"), Value::of_long(-1)})));
  // Swaps the roles: here the set that is asked holds one element and its argument is the large
  // one.
  EXPECT_TRUE(Set({Value::of_long(3)}).contains_any(big));
}

// Records sort their entries by name and keep the last of a repeated name,
// whatever their size and however the names share their first bytes.
TEST(Record, SortsByNameAndKeepsTheLastOfARepeatedName) {
  std::mt19937 random(20261214);
  // Several stems are prefixes of others, so a comparison that stops at a shared beginning would
  // put them in the wrong order. The byte 0xff belongs after "z", which holds only when bytes
  // compare as unsigned.
  const std::string_view stems[] = {"", "a", "ab", "tenant_i", "tenant_id", "tenant_identity", "z", "\xff"};
  for (int round = 0; round < 400; ++round) {
    std::vector<Record::Entry> entries;
    // Sizes run from 0 to 23, while eight stems with or without an "x" give 16 different names, so
    // any round with more than 16 entries is bound to repeat one.
    const std::size_t size = random() % 24;
    for (std::size_t i = 0; i < size; ++i) {
      std::string name = std::string(stems[random() % std::size(stems)]) + std::string(random() % 2, 'x');
      // The value is the entry's position, which tells repeated names apart and shows which of
      // them was kept.
      entries.emplace_back(std::move(name), Value::of_long(static_cast<std::int64_t>(i)));
    }
    std::map<std::string, Value> expected;
    // Overwriting on a repeated name leaves the last value, and the map iterates in the byte order
    // of the names, the same order the record must have.
    for (const auto& [name, value] : entries) expected.insert_or_assign(name, value);
    Record record(entries);
    // Stops the test on a size mismatch, since the loop below indexes the entries by the expected
    // count.
    ASSERT_EQ(record.size(), expected.size()) << round;
    std::size_t at = 0;
    for (const auto& [name, value] : expected) {
      EXPECT_EQ(record.entries()[at].first, name) << round;
      EXPECT_EQ(record.entries()[at].second, value) << round;
      ++at;
    }
  }
}

// Every name of a record is found, by its hash or without, and no other
// name is: small records are scanned, larger ones hashed (names over 24
// bytes searched by name), at every size around the switch, with names that
// share their first bytes, short and long, alone or mixed.
TEST(Record, FindsEachNameAndNoOther) {
  const std::size_t sizes[] = {0, 1, 8, 9, 12, 17, 64, 1000, 5000};
  const std::string long_stem = "an_attribute_name_over_24_bytes_";
  // Mix 0 gives short names, mix 1 long ones, and mix 2 a long one at every third index starting
  // with 0. Numbers are multiples of 7, so index 3 in mix 0 is "attribute_21", and numbers such as
  // 1 stay free for the absent names.
  auto name_of = [&](std::size_t i, int mix) {
    const bool long_name = mix == 1 || (mix == 2 && i % 3 == 0);
    return (long_name ? long_stem : "attribute_") + std::to_string(i * 7);
  };
  for (int mix = 0; mix < 3; ++mix) {
    for (std::size_t size : sizes) {
      std::vector<Record::Entry> entries;
      for (std::size_t i = 0; i < size; ++i) {
        entries.emplace_back(name_of(i, mix), Value::of_long(static_cast<std::int64_t>(i)));
      }
      Record record(entries);
      for (std::size_t i = 0; i < size; ++i) {
        const std::string name = name_of(i, mix);
        const Value* found = record.find(name);
        ASSERT_NE(found, nullptr) << size << " " << name;
        EXPECT_EQ(*found, Value::of_long(static_cast<std::int64_t>(i))) << size << " " << name;
        // Compares addresses, not values: both overloads must point at the same stored entry.
        EXPECT_EQ(record.find(name, Record::hash_name(name)), found) << size << " " << name;
      }
      // Near misses: a bare stem, a number that is not a multiple of 7, and "attribute_7x", which
      // extends a name that is present in the short and mixed records of two or more entries.
      for (const std::string& absent : {std::string(), std::string("attribute_"), std::string("attribute_1"),
                                        std::string("attribute_7x"), long_stem, long_stem + "1", std::string("z")}) {
        EXPECT_EQ(record.find(absent), nullptr) << size << " " << absent;
        EXPECT_EQ(record.find(absent, Record::hash_name(absent)), nullptr) << size << " " << absent;
      }
    }
  }
}

TEST(Error, ToStringAddsThePosition) {
  EXPECT_EQ(Error(ErrorKind::Syntax, "bad", SourcePosition{10, 2, 3}).to_string(), "bad at line 2 column 3");
  EXPECT_EQ(Error(ErrorKind::EntityData, "bad").to_string(), "bad");
}

// Parsing must reject spaces and comments rather than skip them, along with empty parts, a single
// colon, a leading digit and the reserved words; "principal" is not among those.
TEST(EntityType, AcceptsOnlyNormalizedNames) {
  for (std::string_view good : {"User", "A::B::C", "_x1", "principal"}) {
    EXPECT_TRUE(EntityType::parse(good)) << good;
  }
  for (std::string_view bad : {"", "User ", " User", "A::", "::A", "A:B", "A :: B", "if", "A::in", "__cedar",
                               "__cedar::User", "1A", "A/*c*/"}) {
    auto parsed = EntityType::parse(bad);
    ASSERT_FALSE(parsed) << bad;
    EXPECT_EQ(parsed.error().kind(), ErrorKind::InvalidName);
  }
}

TEST(Value, SetsAreSortedAndDeduplicated) {
  Value a = Value::of_set({Value::of_long(2), Value::of_string("x"), Value::of_long(1), Value::of_long(2)});
  Value b = Value::of_set({Value::of_string("x"), Value::of_long(1), Value::of_long(2)});
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.as_set().size(), 3u);
  EXPECT_EQ(a.to_string(), R"([1, 2, "x"])");
  EXPECT_TRUE(a.as_set().contains(Value::of_string("x")));
  EXPECT_FALSE(a.as_set().contains(Value::of_long(3)));
}

TEST(Value, EqualityNeedsTheSameKind) {
  EXPECT_FALSE(Value::of_long(1) == Value::of_bool(true));
  EXPECT_FALSE(Value::of_string("1") == Value::of_long(1));
  EXPECT_TRUE(Value::of_entity(*EntityUid::make("A", "x")) == Value::of_entity(*EntityUid::make("A", "x")));
  EXPECT_FALSE(Value::of_entity(*EntityUid::make("A", "x")) == Value::of_entity(*EntityUid::make("B", "x")));
}

TEST(Value, EntityIdIsTheIdStringAndOutlivesTheUid) {
  // Declared outside the block so that the uid is destroyed before the checks; the value must keep
  // the text alive by itself.
  std::optional<Value> id;
  {
    const EntityUid uid = *EntityUid::make("A", "a long id, past any inline buffer");
    id = Value::of_entity_id(uid);
  }
  EXPECT_TRUE(id->is_string());
  EXPECT_EQ(id->as_string(), "a long id, past any inline buffer");
  EXPECT_TRUE(*id == Value::of_string("a long id, past any inline buffer"));
}

// A request's uids made again share the record of the store's: comparing
// them reads no text. Their names' hashes once shared one slot of the kept
// uids, so each evicted the other.
TEST(EntityUid, MadeAgainSharesTheRecordOfNamesThatOnceSharedASlot) {
  const std::array<std::pair<std::string_view, std::string_view>, 5> names{
      {{"Agent", "agent-1"}, {"Team", "team-1"}, {"Tool", "tool-1"}, {"Toolbox", "toolbox-1"}, {"Action", "invoke"}}};
  // Keeps the first uids alive, and all five are made before any is made again, so each has had
  // the chance to push another out.
  std::vector<EntityUid> first;
  for (const auto& [type, id] : names) first.push_back(*EntityUid::make(type, id));
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Compares the data pointers, so equal text stored at a second address would fail.
    EXPECT_EQ(EntityUid::make(names[i].first, names[i].second)->id().data(), first[i].id().data()) << names[i].second;
  }
}

TEST(Value, RecordsKeepTheLastOfARepeatedName) {
  Record record({{"b", Value::of_long(1)}, {"a", Value::of_long(2)}, {"b", Value::of_long(3)}});
  EXPECT_EQ(record.size(), 2u);
  EXPECT_EQ(record.find("b")->as_long(), 3);
  EXPECT_EQ(Value::of_record(record).to_string(), R"({"a": 2, "b": 3})");
}

TEST(QuoteString, EscapesLikeCedar) {
  EXPECT_EQ(quote_string("a\"b\\c\n\t\x01"), R"("a\"b\\c\n\t\u{1}")");
  EXPECT_EQ(EntityUid::make("Ns::User", "a\"b")->to_string(), R"(Ns::User::"a\"b")");
}

// Builds a pattern from text in which a bare star is a wildcard and a backslash before a star
// makes it literal. The text a\*b gives three literal elements: a, * and b. A backslash before
// anything else, or at the very end, stays an ordinary character.
internal::LikePattern pattern(std::string_view text) {
  std::vector<internal::LikePattern::Element> elements;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '*') {
      elements.push_back({false, '*'});
      // Steps over the star just consumed; otherwise the next pass would add it again as a
      // wildcard.
      ++i;
    } else {
      elements.push_back({text[i] == '*', text[i]});
    }
  }
  return internal::LikePattern(elements);
}

TEST(LikePattern, MatchesTheDocumentedExamples) {
  struct Case {
    std::string_view text;
    std::string_view pattern;
    bool matches;
  };
  // Patterns must cover the whole text, hence "Gotham" does not match "ham*". In the last row the
  // star has to pass the first two-byte letter and leave the second for the literal bytes.
  const Case cases[] = {
      {"eggs", "ham*", false},         {"eggs", "*ham", false},           {"ham and eggs", "ham*", true},
      {"ham and eggs", "*ham", false}, {"ham and eggs", "*ham*", true},   {"ham and eggs", "*h*a*m*", true},
      {"eggs and ham", "*ham", true},  {"Gotham", "ham*", false},         {"Gotham", "*ham", true},
      {"ham", "ham", true},            {"ham", "*ham", true},             {"ham", "*ham and eggs*", false},
      {"", "", true},                  {"", "*", true},                   {"a", "", false},
      {"aa", "a*a", true},             {"a", "a*a", false},               {"a*b", "a\\*b", true},
      {"axb", "a\\*b", false},         {"\xC3\xA9t\xC3\xA9", "*\xC3\xA9", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pattern(c.pattern).matches(c.text), c.matches) << c.text << " like " << c.pattern;
  }
  // The wildcard prints as a bare star and the literal one gets its backslash back, so the two
  // stay distinguishable in the output.
  EXPECT_EQ(pattern("a*b\\*").to_string(), R"("a*b\*")");
}

// The classic exponential case for backtracking matchers finishes at once.
TEST(LikePattern, NoExponentialBacktracking) {
  // No "b" occurs in the text, so a matcher that retries every way of sharing 5,000 letters among
  // 200 stars would not finish in practice. Without the "b", 200 letters match literally and the
  // stars take the other 4,800.
  std::string text(5'000, 'a');
  std::string stars;
  for (int i = 0; i < 200; ++i) stars += "a*";
  EXPECT_FALSE(pattern(stars + "b").matches(text));
  EXPECT_TRUE(pattern(stars).matches(text));
}

}  // namespace
}  // namespace halvern::cedar
