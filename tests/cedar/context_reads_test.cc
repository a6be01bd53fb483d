// What policies read of the context, and the context read down to that:
// the same record for those attributes, the same first error otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "cedar/context_reads.h"
#include "cedar/entities.h"
#include "platform/json_reader.h"
#include "platform/json_writer.h"

namespace halvern::cedar {
namespace {

// Parses small policies to see which context attributes they read, then reads JSON contexts in
// full and cut to such a set of names and requires the two results to agree. The comparisons take
// the full reading as the reference, most of them through expect_agreement, so a change that
// alters both readings alike passes there. The tables that turn names into positions are tested
// apart, for the positions they hand out as names come and go. named does not sort its names:
// every caller passes them in name order.
ContextReads named(std::vector<std::string> attributes) {
  return ContextReads{.whole_record = false, .attributes = std::move(attributes)};
}

TEST(ContextReads, NamesTheAttributesOrTheWholeRecord) {
  struct Case {
    std::string_view conditions;
    ContextReads reads;
  };
  // A chain counts by its first step: context.a.b.c and context.a.z together give a alone, and
  // context has d.e gives d. Where context itself is the value, in ==, inside a set or record, or
  // before is, no list of names is enough, so everything() is expected even if context.a is read
  // beside it.
  const Case cases[] = {
      {"", named({})},
      {"when { principal.a == resource.b }", named({})},
      {R"(when { context.b == 1 && context["a"] == 2 } unless { context has c })", named({"a", "b", "c"})},
      {"when { context has d.e && context.a.b.c == 1 && context.a.z }", named({"a", "d"})},
      {"when { if context.x then context.y else context.x }", named({"x", "y"})},
      {R"(when { context.s.contains(context.t) && context.u like "a*" })", named({"s", "t", "u"})},
      {"when { context == {} }", ContextReads::everything()},
      {"when { [context].isEmpty() }", ContextReads::everything()},
      {"when { {k: context}.k.a == 1 }", ContextReads::everything()},
      {"when { context.a == 1 } unless { context is User }", ContextReads::everything()},
  };
  for (const Case& c : cases) {
    const std::string text = "permit(principal, action, resource) " + std::string(c.conditions) + ";";
    auto policy = parse_policy("p", text);
    // ASSERT_TRUE leaves the test on a failed parse, so *policy below is dereferenced only when
    // there is a policy.
    ASSERT_TRUE(policy) << text << ": " << policy.error().to_string();
    // The expected names are in name order and without repeats, whatever the text does: the third
    // case reads b before a, and the fifth reads x twice.
    EXPECT_EQ(context_reads(*policy), c.reads) << text;
  }
  EXPECT_TRUE(ContextReads::everything().covers("anything"));
  EXPECT_TRUE(named({"a", "b"}).covers("b"));
  EXPECT_FALSE(named({"a", "b"}).covers("c"));
}

TEST(AttributeReads, NamesEveryAttributeReadOfAnythingButTheContext) {
  struct Case {
    std::string_view conditions;
    std::vector<std::string> names;
  };
  // In context.x.y the x is read of the context and stays out, while y is read of the value found
  // there and counts. A record literal counts too, which is where k comes from. The operators ==,
  // in and is read no attribute, so the last case expects no names.
  const Case cases[] = {
      {"", {}},
      {R"(when { principal.a == resource["b"] } unless { principal has c })", {"a", "b", "c"}},
      {"when { context.x.y && {k: principal}.k.z == 1 }", {"k", "y", "z"}},
      {"when { context == {} && principal in resource && principal is User }", {}},
  };
  for (const Case& c : cases) {
    const std::string text = "permit(principal, action, resource) " + std::string(c.conditions) + ";";
    auto policy = parse_policy("p", text);
    ASSERT_TRUE(policy) << text << ": " << policy.error().to_string();
    EXPECT_EQ(attribute_reads(*policy), named(c.names)) << text;
  }
}

// The full reading of the context and the reading cut to `reads` agree: the
// same error, or the same value for every covered attribute and no other.
void expect_agreement(const json::Value& json, const ContextReads& reads, const JsonLimits& limits = {}) {
  const std::string text = json::to_string(json);
  auto whole = context_from_json(json, limits);
  auto cut = context_from_json(json, reads, limits);
  // A failed ASSERT_EQ returns from this helper alone, and the calling test goes on to its next
  // input. Past this line both readings succeeded or both failed, so one check of whole settles
  // which side of both results may be used.
  ASSERT_EQ(whole.has_value(), cut.has_value()) << text;
  if (!whole) {
    EXPECT_EQ(whole.error().to_string(), cut.error().to_string()) << text;
    return;
  }
  std::vector<Record::Entry> kept;
  // The expected record is filtered from the full reading. A covered name that the context lacks
  // adds no entry here, so the cut reading must leave it out as well.
  for (const Record::Entry& entry : whole->as_record().entries()) {
    if (reads.covers(entry.first)) kept.push_back(entry);
  }
  EXPECT_EQ(Value::of_record(Record(std::move(kept))), *cut) << text;
}

// In each text a is valid and the fault lies elsewhere, so a reading cut to a must still examine
// what it drops. The last text has faults in both y and z, so the two readings must also pick the
// same one to report.
constexpr std::string_view kRefusedAttributes[] = {
    R"({"a": 1, "z": null})",
    R"({"a": 1, "z": [1, [2, 3.5]]})",
    R"({"a": 1, "z": {"k": 18446744073709551615}})",
    R"({"a": 1, "z": {"__expr": "1"}})",
    R"({"a": 1, "z": [{"__entity": {"type": "not a type", "id": "x"}}]})",
    R"({"a": 1, "z": {"__extn": {"fn": "unknown", "arg": "x"}}})",
    R"({"a": 1, "z": {"__extn": {"fn": "nosuch", "arg": "x"}}})",
    R"({"a": 1, "z": {"__extn": {"fn": "decimal", "arg": "1.23456789"}}})",
    R"({"a": 1, "z": {"__extn": {"fn": "ip", "args": ["10.0.0.1", "x"]}}})",
    R"({"y": {"k": null}, "a": 1, "z": null})",
};

TEST(ContextFromJsonCut, RefusesWhatTheWholeReadingRefuses) {
  for (std::string_view text : kRefusedAttributes) {
    auto cut = context_from_json(*json::parse(text), named({"a"}));
    ASSERT_FALSE(cut) << text;
    EXPECT_EQ(cut.error().to_string(), context_from_json(*json::parse(text)).error().to_string()) << text;
  }
  // A context that is not an object fails before any attribute counts, and the cut must not change
  // that message.
  EXPECT_EQ(context_from_json(*json::parse("[]"), named({"a"})).error().to_string(),
            context_from_json(*json::parse("[]")).error().to_string());
}

TEST(ContextFromJsonCut, KeepsTheCoveredAttributesAsTheyRead) {
  // The values are not written in their final order: b repeats 3, and c gives y before x. A kept
  // value must still come out equal in both readings.
  constexpr std::string_view kText =
      R"({"a": {"__extn": {"fn": "decimal", "arg": "1.5"}}, "b": [3, 1, 3], "c": {"y": "t", "x": true},)"
      R"( "d": {"__entity": {"type": "User", "id": "u"}}, "e": "text", "f": {"k": 1}})";
  // The sets run from no names, which must give an empty record, to the whole record. The name
  // nothere is covered but absent from the text.
  for (const ContextReads& reads : {named({}), named({"a", "c"}), named({"b", "d", "e", "nothere"}),
                                    named({"f"}), ContextReads::everything()}) {
    expect_agreement(*json::parse(kText), reads);
  }
}

TEST(ContextFromJsonCut, ChecksNestingAsTheWholeReadingDoes) {
  // The deep values are all in z, which is not kept, at nesting depths close to the limit of 3.
  // The cut reading must count levels in values it drops, also around an entity escape.
  const JsonLimits limits{.max_value_depth = 3};
  for (std::string_view text : {R"({"a": 1, "z": [[1]]})", R"({"a": 1, "z": [[[1]]]})", R"({"a": 1, "z": {"k": {"j": {"i": 1, "h": 2}}}})",
                                R"({"a": 1, "z": [[{"__entity": {"type": "User", "id": "u"}}]]})",
                                R"({"a": 1, "z": [[[{"__entity": {"type": "User", "id": "u"}}]]]})"}) {
    expect_agreement(*json::parse(text), named({"a"}), limits);
  }
}

// The cut reading places the first 32 kept attributes in name order as it
// reads them and leaves the rest to the record: both sides of that bound,
// with the context's keys in reverse and in shuffled order.
TEST(ContextFromJsonCut, KeepsManyAttributesInNameOrder) {
  std::mt19937 random(7);
  for (const std::size_t count : {31u, 32u, 33u, 70u}) {
    std::vector<std::string> names;
    // Starting at 1000 keeps every number at four digits, attribute_1000 to attribute_1069 at
    // most, so text order is number order and names can go to named unsorted.
    for (std::size_t i = 0; i < count; ++i) names.push_back("attribute_" + std::to_string(1000 + i));
    for (const bool shuffled : {false, true}) {
      std::vector<std::string> order(names.rbegin(), names.rend());
      if (shuffled) std::shuffle(order.begin(), order.end(), random);
      json::Object context;
      for (const std::string& name : order) context.set(name, json::Value(name));
      const json::Value json(std::move(context));
      std::vector<std::string> read;  // every other name, and one the context lacks
      // This takes 16, 16, 17 and 35 names for the four counts. The exact step from 32 to 33 kept
      // attributes is therefore met only by the second call below, which keeps them all.
      for (std::size_t i = 0; i < count; i += 2) read.push_back(names[i]);
      read.push_back("missing");
      std::ranges::sort(read);
      expect_agreement(json, named(read));
      expect_agreement(json, named(names));
    }
  }
  // Positions follow the list: a is 0, b is 1, d is 2. The name c would sort between b and d but
  // is not read, so a search that stops at the nearest name would fail.
  const ContextReadTable table(named({"a", "b", "d"}));
  EXPECT_EQ(table.position("a"), 0u);
  EXPECT_EQ(table.position("d"), 2u);
  EXPECT_EQ(table.position("c"), ContextReadTable::kNotRead);
  EXPECT_TRUE(table.covers("b"));
  EXPECT_FALSE(table.covers("c"));
  EXPECT_TRUE(ContextReadTable(ContextReads::everything()).covers("c"));
  EXPECT_FALSE(ContextReadTable().covers("a"));
  // Lengths from 63 on share one bit of the length filter: the lookup decides.
  const std::string long_name(70, 'n');
  const ContextReadTable long_names(named({long_name, "x"}));
  EXPECT_EQ(long_names.position(long_name), 0u);
  EXPECT_EQ(long_names.position(std::string(63, 'n')), ContextReadTable::kNotRead);
  EXPECT_EQ(long_names.position(std::string(80, 'n')), ContextReadTable::kNotRead);
  // y is as long as x, so the length filter cannot turn it away and the lookup must tell the two
  // apart.
  EXPECT_EQ(long_names.position("y"), ContextReadTable::kNotRead);
  EXPECT_EQ(long_names.position("x"), 1u);
}

// A table grown name by name gives each name the next position, keeps it
// through later additions, and forgets a removed name without giving its
// position again.
TEST(ContextReadTable, GrowsAndShrinksNameByName) {
  ContextReadTable table(named({"b", "d"}));
  // b and d hold 0 and 1 from the start, so a gets 2 although it sorts before both.
  EXPECT_EQ(table.add("a"), 2u);
  EXPECT_EQ(table.add("d"), 1u);  // read already
  EXPECT_EQ(table.add(std::string(70, 'n')), 3u);
  table.remove("b");
  table.remove("not read");
  // Position 0 came free with b, yet add goes on to 4. Reuse is left to add_reusing.
  EXPECT_EQ(table.add("c"), 4u);
  // Four names remain, d, a, the long one and c, while end_position stays at 5 because it still
  // spans the hole left by b. Storage indexed by position needs end_position, not size.
  EXPECT_EQ(table.size(), 4u);
  EXPECT_EQ(table.end_position(), 5u);
  EXPECT_EQ(table.position("a"), 2u);
  EXPECT_EQ(table.position("b"), ContextReadTable::kNotRead);
  EXPECT_EQ(table.position(std::string(70, 'n')), 3u);
  EXPECT_EQ(table.position(std::string(71, 'n')), ContextReadTable::kNotRead);
  EXPECT_FALSE(table.whole_record());
}

// add_reusing places a name at a freed position, with its own order key.
TEST(ContextReadTable, AddReusingTakesAFreedPosition) {
  ContextReadTable table(named({"b", "d"}));
  table.remove("b");
  EXPECT_EQ(table.add_reusing("zebra"), 0u);
  EXPECT_EQ(table.add_reusing("d"), 1u);  // read already
  // zebra has taken the one freed position and d kept its own, so a goes to the end, at 2.
  EXPECT_EQ(table.add_reusing("a"), 2u);
  EXPECT_EQ(table.end_position(), 3u);
  EXPECT_EQ(table.position("zebra"), 0u);
  EXPECT_EQ(table.position("b"), ContextReadTable::kNotRead);
  // Position 0 must carry the key of zebra and not that of b, which held it before. Keys, not
  // positions, give the name order: a at 2 sorts before zebra at 0.
  EXPECT_EQ(table.order_key(0), text_order_key("zebra"));
  EXPECT_EQ(table.order_key(2), text_order_key("a"));
}

// The cut reading places the attributes it keeps by their names, not by
// their positions, which a grown table hands out in the order names came.
TEST(ContextFromJsonCut, AgreesWithATableGrownOutOfNameOrder) {
  std::vector<std::string> names;
  // The numbers fall from 100 to 31, so apart from session_100, which sorts first as text, the
  // names arrive in reverse name order.
  for (int i = 0; i < 70; ++i) names.push_back("session_" + std::to_string(100 - i));
  json::Object context;
  for (const std::string& name : names) context.set(name, json::Value(name));
  const json::Value json(std::move(context));
  ContextReadTable grown;
  std::vector<std::string> read;
  for (std::size_t i = 0; i < names.size(); ++i) {
    (void)grown.add(names[i]);
    // Every third name is removed right after it is added, 24 of 70, which leaves gaps in the
    // positions and 46 kept names, more than the 32 placed while reading.
    if (i % 3 == 0) {
      grown.remove(names[i]);
    } else {
      read.push_back(names[i]);
    }
  }
  std::ranges::sort(read);
  auto from_grown = context_from_json(json, grown);
  auto from_reads = context_from_json(json, named(read));
  ASSERT_TRUE(from_grown && from_reads);
  EXPECT_EQ(*from_grown, *from_reads);
  // Equality alone would also hold if both readings lost the same attributes, so the count is
  // checked against the names.
  EXPECT_EQ(from_grown->as_record().entries().size(), read.size());
}

// A random attribute value: mostly plain, sometimes an escape (read or
// refused), seldom a refused scalar; nested up to a few levels.
json::Value random_value(std::mt19937& random, int depth) {
  static const json::Value kEscapes[] = {
      *json::parse(R"({"__entity": {"type": "User", "id": "u"}})"),
      *json::parse(R"({"__entity": {"type": "no type", "id": "u"}})"),
      *json::parse(R"({"__extn": {"fn": "ip", "arg": "10.0.0.1"}})"),
      *json::parse(R"({"__extn": {"fn": "decimal", "arg": "x"}})"),
      *json::parse(R"({"__extn": {"fn": "unknown", "arg": "x"}})"),
      *json::parse(R"({"__expr": "x"})"),
      *json::parse(R"({"k": 1})"),
  };
  // These are refused without any escape: a null, a fraction, and the largest unsigned 64-bit
  // number, which does not fit a Cedar Long.
  static const json::Value kRefused[] = {json::Value(), json::Value(1.5), json::Value(~std::uint64_t{0})};
  // From depth 5 on the pick is 0 to 4, which excludes arrays and objects, so the recursion ends.
  const unsigned pick = static_cast<unsigned>(random() % (depth >= 5 ? 5 : 8));
  switch (pick) {
    case 0: return json::Value(static_cast<std::int64_t>(random() % 100));
    case 1: return json::Value("text");
    case 2: return json::Value(random() % 2 == 0);
    case 3:
      if (random() % 6 == 0) return kRefused[random() % std::size(kRefused)];
      return json::Value(std::uint64_t{7});
    case 4:
      if (random() % 3 == 0) return kEscapes[random() % std::size(kEscapes)];
      return json::Value("x");
    case 5:
    case 6: {
      json::Array elements;
      for (unsigned i = random() % 4; i > 0; --i) elements.push_back(random_value(random, depth + 1));
      return json::Value(std::move(elements));
    }
    default: {
      json::Object members;
      for (unsigned i = random() % 4; i > 0; --i) {
        members.set(std::string(1, static_cast<char>('a' + random() % 4)), random_value(random, depth + 1));
      }
      return json::Value(std::move(members));
    }
  }
}

TEST(ContextFromJsonCut, AgreesOnRandomContexts) {
  std::mt19937 random(20261212);
  int refused = 0;
  for (int i = 0; i < 3000; ++i) {
    json::Object context;
    for (unsigned k = 1 + random() % 6; k > 0; --k) {
      // One to six draws from a to h: a kept name is often absent, and f and g are in neither set
      // below, so a fault there always sits in a dropped attribute.
      context.set(std::string(1, static_cast<char>('a' + random() % 8)), random_value(random, 1));
    }
    const json::Value json(std::move(context));
    refused += context_from_json(json) ? 0 : 1;
    expect_agreement(json, named({"b", "e"}), JsonLimits{.max_value_depth = 4});
    expect_agreement(json, named({"a", "c", "d", "h"}));
  }
  // Were nearly all 3000 contexts refused, hardly any values would be compared, and were nearly
  // none refused, hardly any errors. The bounds are a tenth and nine tenths.
  EXPECT_GT(refused, 300);  // refusals and acceptances both well represented
  EXPECT_LT(refused, 2700);
}

}  // namespace
}  // namespace halvern::cedar
