// JSON values: object order and the repeated-key rule, the lookup index of
// large objects, integer views, numbers through copies, equality, and
// strings on both sides of the inline room.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/internal/json_keys.h"
#include "platform/json_reader.h"
#include "platform/json_value.h"
#include "platform/json_writer.h"
#include "platform/str_cat.h"

namespace halvern::json {
namespace {

TEST(JsonObject, RepeatedKeyKeepsFirstPositionAndTakesLastValue) {
  Object object;
  object.set("b", Value(1));
  object.set("a", Value(2));
  Value& replaced = object.set("b", Value(3));
  EXPECT_EQ(replaced, Value(3));
  ASSERT_EQ(object.size(), 2U);
  EXPECT_EQ(object.entries()[0].first, "b");
  EXPECT_EQ(object.entries()[0].second, Value(3));
  EXPECT_EQ(object.entries()[1].first, "a");
  EXPECT_TRUE(object.erase("b"));
  EXPECT_FALSE(object.erase("b"));
  EXPECT_FALSE(object.contains("b"));
  EXPECT_EQ(*object.find("a"), Value(2));
}

// Objects past the index threshold: lookups, replacement, erasure and copies
// stay correct while the index is built, grown and rebuilt.
TEST(JsonObject, LargeObjectsStayConsistent) {
  Object object;
  const int count = 1000;
  for (int i = 0; i < count; ++i) object.set("key" + std::to_string(i), Value(i));
  object.set("key7", Value("seven"));
  ASSERT_EQ(object.size(), static_cast<std::size_t>(count));
  EXPECT_EQ(object.entries()[7].second, Value("seven"));
  for (int i = 0; i < count; i += 37) {
    if (i != 7) {
      EXPECT_EQ(*object.find("key" + std::to_string(i)), Value(i)) << i;
    }
  }
  EXPECT_EQ(object.find("key1000"), nullptr);

  for (int i = 0; i < count - 10; ++i) ASSERT_TRUE(object.erase("key" + std::to_string(i)));
  EXPECT_EQ(object.size(), 10U);
  EXPECT_EQ(object.entries()[0].first, "key990");
  EXPECT_EQ(*object.find("key999"), Value(999));

  Object big;
  for (int i = 0; i < 100; ++i) big.set(str_cat("k", i), Value(i));
  Object copy = big;
  Object assigned;
  assigned = copy;
  big.set("k5", Value(-5));
  EXPECT_EQ(*copy.find("k5"), Value(5));
  EXPECT_EQ(*assigned.find("k99"), Value(99));
  EXPECT_EQ(copy, assigned);
  EXPECT_NE(copy, big);
}

// from_entries looks for repeated keys among keys of one fingerprint: a
// repeat is found wherever it stands among them, and distinct keys that
// share a fingerprint are kept. Each list must settle as set() in turn does.
TEST(JsonObject, FromEntriesFindsRepeatsAmongKeysOfOneFingerprint) {
  std::vector<std::string> same;  // keys sharing one fingerprint
  for (int i = 0; i < 10000 && same.size() < 6; ++i) {
    const std::string key = str_cat(static_cast<char>('a' + i % 26), i, static_cast<char>('a' + i / 26 % 26));
    if (internal::key_fingerprint(key) == internal::key_fingerprint("a0a")) same.push_back(key);
  }
  ASSERT_EQ(same.size(), 6U);
  const auto settled_by_set = [](const Object::Entries& entries) {
    Object object;
    for (const auto& [key, value] : entries) object.set(key, value);
    return object;
  };
  const std::vector<std::vector<std::string>> lists = {
      {same[0], "x", same[1], same[2], "y", same[3], same[4], same[5]},
      {same[0], same[1], same[2], same[3], same[4], same[5], same[0]},
      {same[0], "x", same[1], same[2], same[3], same[2], "x", same[5]},
      {same[5], same[4], same[3], same[2], same[1], same[0], same[4], same[5], same[3]},
      {"", "x", "", "x"},
  };
  for (const auto& keys : lists) {
    Object::Entries entries;
    for (std::size_t i = 0; i < keys.size(); ++i) entries.emplace_back(keys[i], Value(static_cast<std::int64_t>(i)));
    const Object expected = settled_by_set(entries);
    const Object settled = Object::from_entries(entries);
    EXPECT_EQ(settled.entries(), expected.entries()) << str_cat(keys.size(), " keys, first ", keys[0]);
  }
}

// from_distinct_entries keeps the list as it is: the same object as
// from_entries gives for distinct keys, on both sides of the index threshold
// (a large one finds its keys through the index, also after growing).
TEST(JsonObject, FromDistinctEntriesMatchesFromEntries) {
  for (const std::size_t count : {std::size_t{0}, std::size_t{1}, Object::kIndexedSize, Object::kIndexedSize + 1,
                                  std::size_t{100}}) {
    Object::Entries entries;
    for (std::size_t i = 0; i < count; ++i) entries.emplace_back(str_cat("k", count - i), Value(str_cat(i)));
    const Object expected = Object::from_entries(entries);
    Object distinct = Object::from_distinct_entries(entries);
    EXPECT_EQ(distinct.entries(), expected.entries()) << count << " keys";
    for (const auto& [key, value] : entries) {
      const Value* found = distinct.find(key);
      ASSERT_NE(found, nullptr) << key << " of " << count;
      EXPECT_EQ(*found, value) << key << " of " << count;
    }
    EXPECT_EQ(distinct.find("k0"), nullptr) << count << " keys";
    distinct.set("added", Value(true));
    distinct.set("k1", Value(false));
    EXPECT_EQ(*distinct.find("added"), Value(true)) << count << " keys";
    EXPECT_EQ(distinct.size(), count + (count == 0 ? 2 : 1)) << count << " keys";
  }
}

#if GTEST_HAS_DEATH_TEST && !defined(NDEBUG)
TEST(JsonObjectDeathTest, FromDistinctEntriesChecksItsGuarantee) {
  EXPECT_DEATH((void)Object::from_distinct_entries({{"a", Value(1)}, {"b", Value(2)}, {"a", Value(3)}}),
               "distinct keys only");
}
#endif

TEST(JsonValue, IntegerViews) {
  std::int64_t i = 0;
  std::uint64_t u = 0;
  EXPECT_TRUE(Value(std::uint64_t{9223372036854775807ULL}).get_int64(i));
  EXPECT_EQ(i, std::numeric_limits<std::int64_t>::max());
  EXPECT_FALSE(Value(std::uint64_t{9223372036854775808ULL}).get_int64(i));
  EXPECT_TRUE(Value(std::int64_t{5}).get_uint64(u));
  EXPECT_EQ(u, 5U);
  EXPECT_FALSE(Value(std::int64_t{-1}).get_uint64(u));
  EXPECT_FALSE(Value(5.0).get_int64(i));
  EXPECT_FALSE(Value("5").get_uint64(u));
}

// Regression: copies of an Int or a Double were read back through a union
// member other than the one written (every number was copied as uint_).
TEST(JsonValue, NumbersKeepTheirKindAndBitsThroughCopiesAndMoves) {
  struct Case {
    const char* name;
    Value value;
  };
  const Case cases[] = {
      {"smallest Int", Value(std::numeric_limits<std::int64_t>::min())},
      {"negative Int", Value(-1)},
      {"largest UInt", Value(std::numeric_limits<std::uint64_t>::max())},
      {"negative zero", Value(-0.0)},
      {"NaN", Value(std::numeric_limits<double>::quiet_NaN())},
      {"smallest subnormal", Value(std::numeric_limits<double>::denorm_min())},
      {"largest Double", Value(std::numeric_limits<double>::max())},
  };
  // The number's kind and its exact bits (NaN compares unequal to itself).
  const auto bits = [](const Value& value) -> std::pair<Kind, std::uint64_t> {
    switch (value.kind()) {
      case Kind::Int: return {Kind::Int, std::bit_cast<std::uint64_t>(value.as_int())};
      case Kind::UInt: return {Kind::UInt, value.as_uint()};
      case Kind::Double: return {Kind::Double, std::bit_cast<std::uint64_t>(value.as_double())};
      default: return {value.kind(), 0};
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto expected = bits(c.value);
    const Value copied(c.value);
    EXPECT_EQ(bits(copied), expected);
    Value assigned("text");
    assigned = c.value;
    EXPECT_EQ(bits(assigned), expected);
    Value source(c.value);
    Value moved(std::move(source));
    EXPECT_EQ(bits(moved), expected);
    Value move_assigned;
    move_assigned = std::move(moved);
    EXPECT_EQ(bits(move_assigned), expected);
    const Value in_array(Array{c.value});
    const Value array_copy(in_array);
    EXPECT_EQ(bits(array_copy.as_array()[0]), expected);
  }
}

TEST(JsonValue, Equality) {
  EXPECT_EQ(Value(5), Value(std::uint64_t{5}));
  EXPECT_NE(Value(-1), Value(std::numeric_limits<std::uint64_t>::max()));
  EXPECT_NE(Value(5), Value(5.0));
  EXPECT_EQ(Value(0.0), Value(-0.0));
  EXPECT_NE(Value(), Value(false));
  EXPECT_NE(Value(Array{Value(1), Value(2)}), Value(Array{Value(2), Value(1)}));

  Object ab;
  ab.set("a", Value(1));
  ab.set("b", Value(Array{}));
  Object ba;
  ba.set("b", Value(Array{}));
  ba.set("a", Value(std::uint64_t{1}));
  EXPECT_EQ(Value(ab), Value(ba));
  ba.set("c", Value());
  EXPECT_NE(Value(ab), Value(ba));
}

TEST(JsonValue, FindOnlyInObjects) {
  Object object;
  object.set("k", Value("v"));
  const Value value(std::move(object));
  ASSERT_NE(value.find("k"), nullptr);
  EXPECT_EQ(value.find("k")->as_string(), "v");
  EXPECT_EQ(value.find("x"), nullptr);
  EXPECT_EQ(Value(Array{}).find("k"), nullptr);
}

// Arrays and objects nested `levels` deep, alternating, around `bottom`:
// [{"k":[{"k":...bottom...}]}].
Value deep_value(std::size_t levels, Value bottom) {
  Value value = std::move(bottom);
  for (std::size_t level = 0; level < levels; ++level) {
    if (level % 2 == 0) {
      Object object;
      object.set("k", std::move(value));
      value = Value(std::move(object));
    } else {
      Array array;
      array.push_back(std::move(value));
      value = Value(std::move(array));
    }
  }
  return value;
}

// Copying, comparing and destroying take no thread stack per level of
// nesting: 300,000 levels used to overflow the stack.
TEST(JsonValue, DeepNestingNeedsNoStackPerLevel) {
  constexpr std::size_t kLevels = 300'000;
  const Value original = deep_value(kLevels, Value(1));
  Value copy = original;
  EXPECT_EQ(copy, original);
  EXPECT_NE(deep_value(kLevels, Value(2)), original);
  EXPECT_NE(deep_value(kLevels - 1, Value(1)), original);

  Object wrapped;
  wrapped.set("deep", copy);
  const Object wrapped_copy = wrapped;
  EXPECT_EQ(wrapped_copy, wrapped);

  // A value may take one of its own children.
  copy = std::move(copy.as_array()[0]);
  ASSERT_TRUE(copy.is_object());
  EXPECT_EQ(copy, original.as_array()[0]);
}

// Texts held in the string itself are copied byte by byte, longer ones by
// the string: every length around that boundary copies whole, NUL included.
TEST(JsonValue, CopiesTextsOfEveryLengthWhole) {
  for (std::size_t length = 0; length <= 40; ++length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text.push_back(i == length / 2 ? '\0' : static_cast<char>('a' + i % 26));
    const Value original(text);
    const Value copy = original;
    EXPECT_EQ(copy.as_string(), text) << length;
    const Value nested(Array{Value(Object::from_entries({{"text", original}}))});
    const Value nested_copy = nested;
    EXPECT_EQ(nested_copy.as_array()[0].find("text")->as_string(), text) << length;
  }
}

// Texts around the inline room (kInlineTextSize bytes), NUL and non-ASCII
// bytes included: every way of making, copying, moving, assigning,
// comparing, writing, reading and taking a string keeps the text whole.
TEST(JsonValue, StringsAcrossTheInlineRoom) {
  static_assert(Value::kInlineTextSize == 32);
  const auto text_of = [](std::size_t length, char fill) { return std::string(length, fill); };
  struct Case {
    const char* name;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"empty", ""},
      {"15", text_of(15, 'a')},
      {"16", text_of(16, 'b')},
      {"31", text_of(31, 'c')},
      {"32", text_of(32, 'd')},
      {"33", text_of(33, 'e')},
      {"NUL inside, 32", std::string("ab\0cd", 5) + text_of(27, 'f')},
      {"NUL inside, 33", std::string("ab\0cd", 5) + text_of(28, 'g')},
      {"non-ASCII, 32", "\u00e9t\u00e9 \u65e5\u672c " + text_of(19, 'h')},  // 13 bytes + 19
      {"non-ASCII, 40", "\u00e9t\u00e9 \u65e5\u672c " + text_of(27, 'i')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string& text = c.text;
    const Value made(text);
    ASSERT_TRUE(made.is_string());
    EXPECT_EQ(made.as_string(), text);
    EXPECT_EQ(Value(std::string_view(text)).as_string(), text);
    if (text.find('\0') == std::string::npos) {
      EXPECT_EQ(Value(text.c_str()), made);
    }

    // A short text lives in the value itself; a long std::string is taken over.
    const char* inside = reinterpret_cast<const char*>(&made);
    const bool held_inline = made.as_string().data() >= inside && made.as_string().data() < inside + sizeof made;
    EXPECT_EQ(held_inline, text.size() <= Value::kInlineTextSize);
    std::string moved_in = text;
    const char* heap_text = moved_in.data();
    const Value adopted(std::move(moved_in));
    EXPECT_EQ(adopted, made);
    if (!held_inline) {
      EXPECT_EQ(adopted.as_string().data(), heap_text);
    }

    Value copy = made;
    EXPECT_EQ(copy, made);
    Value moved = std::move(copy);
    EXPECT_EQ(moved.as_string(), text);
    Value assigned(42);
    assigned = made;
    EXPECT_EQ(assigned, made);
    assigned = Value(Array{Value(1)});
    assigned = std::move(moved);
    EXPECT_EQ(assigned.as_string(), text);

    // Compared by text: one byte more or one byte different is another string.
    EXPECT_NE(made, Value(text + "x"));
    if (!text.empty()) {
      std::string changed = text;
      changed.back() = '!';
      EXPECT_NE(made, Value(changed));
      EXPECT_NE(made, Value(std::string_view(text).substr(1)));
    }

    // Written and read back, on the fast path and by the pull reader (which
    // alone reads an integer beyond 64 bits).
    const std::string written = to_string(Value(Array{made, Value(Object::from_entries({{"k", made}}))}));
    for (const std::string& json : {written, written.substr(0, written.size() - 1) + ",18446744073709551616]"}) {
      const auto read = parse(json);
      ASSERT_TRUE(read.has_value()) << json;
      EXPECT_EQ(read->as_array()[0].as_string(), text);
      EXPECT_EQ(read->as_array()[1].find("k")->as_string(), text);
    }

    // Taking: a long text is moved out, a short one copied; the empty string stays.
    Value taken = adopted;
    const char* taken_data = taken.as_string().data();
    const std::string out = std::move(taken).take_string();
    EXPECT_EQ(out, text);
    if (!held_inline) {
      EXPECT_EQ(out.data(), taken_data);
    }
    EXPECT_EQ(taken, Value(""));

    // A value may take one of its own string children, by move or by copy.
    Value parent(Array{Value(Object::from_entries({{"k", made}})), made});
    parent = std::move(parent.as_array()[1]);
    EXPECT_EQ(parent, made);
    Value holder(Array{made});
    holder = holder.as_array()[0];
    EXPECT_EQ(holder, made);

    // Deeply nested, past the levels copied and destroyed by recursion.
    const Value deep = deep_value(1000, made);
    const Value deep_copy = deep;
    EXPECT_EQ(deep_copy, deep);
    EXPECT_NE(deep_copy, deep_value(1000, Value(text + "x")));
  }
}

TEST(JsonValue, CopiesAreIndependentAndKeepTheLookupIndex) {
  Object large;
  for (int i = 0; i < 40; ++i) large.set(str_cat("k", i), Value(Array{Value(i), Value(Object())}));
  const Value original(Array{Value(std::move(large)), Value("tail")});
  Value copy = original;
  ASSERT_EQ(copy, original);
  Object& copied = copy.as_array()[0].as_object();
  EXPECT_EQ(*copied.find("k39"), Value(Array{Value(39), Value(Object())}));
  copied.set("k5", Value());
  EXPECT_EQ(copied.find("k5")->kind(), Kind::Null);
  EXPECT_EQ(original.as_array()[0].find("k5")->as_array()[0], Value(5));
  EXPECT_NE(copy, original);
}

}  // namespace
}  // namespace halvern::json
