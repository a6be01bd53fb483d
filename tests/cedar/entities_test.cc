// Entity and context JSON without a schema: accepted forms, refusals with
// their messages, the hierarchy's transitive ancestors.
#include <gtest/gtest.h>

#include <atomic>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cedar/entities.h"
#include "cedar/extension_value.h"
#include "platform/json_reader.h"
#include "platform/json_view.h"

namespace halvern::cedar {
namespace {

// Reads entity lists, contexts and single values from JSON and checks the values that come out,
// the start or whole of each refusal's message, and the ancestors that follow from the parents.
// The hierarchy tests build everything through entities_from_json and then ask ancestors and
// is_descendant_of, which count a parent without an entry of its own but not the entity itself.
// Contexts follow the same value rules under their own error kind. uid dereferences the result of
// EntityUid::make unchecked, so pass it only well-formed type names.
EntityUid uid(std::string_view type, std::string_view id) { return *EntityUid::make(type, id); }

TEST(EntitiesFromJson, ReadsValuesEscapesAndTags) {
  auto entities = entities_from_json(R"([
    {"uid": {"__entity": {"type": "Ns::User", "id": "alice"}},
     "attrs": {"n": -3, "big": 9223372036854775807, "s": "x", "b": true, "set": [2, 1, 2],
               "rec": {"type": "User", "id": "bob"},
               "ref": {"__entity": {"type": "User", "id": "bob"}},
               "not_escape": {"__entity": {"type": "User", "id": "bob"}, "extra": 1},
               "ip": {"__extn": {"fn": "ip", "arg": "10.0.0.1"}},
               "later": {"__extn": {"fn": "offset", "args": [{"__extn": {"fn": "datetime", "arg": "2024-01-01"}},
                                                             {"__extn": {"fn": "duration", "arg": "1h"}}]}}},
     "parents": [{"type": "Group", "id": "g"}, {"__entity": {"type": "Group", "id": "g"}}],
     "tags": {"team": "core"},
     "ignored": "keys Cedar does not know are ignored"}
  ])");
  ASSERT_TRUE(entities) << entities.error().to_string();
  const Entity* alice = entities->find(uid("Ns::User", "alice"));
  ASSERT_NE(alice, nullptr);
  const Record& attrs = alice->attributes();
  EXPECT_EQ(attrs.find("n")->as_long(), -3);
  // This is the largest Long. One more is refused, as the too_large case below shows.
  EXPECT_EQ(attrs.find("big")->as_long(), 9223372036854775807);
  // A JSON array becomes a set, so [2, 1, 2] holds two elements.
  EXPECT_EQ(attrs.find("set")->as_set().size(), 2u);
  // Without a schema {"type", "id"} is a record, not an entity reference.
  EXPECT_TRUE(attrs.find("rec")->is_record());
  EXPECT_EQ(attrs.find("ref")->as_entity(), uid("User", "bob"));
  // An escape must be the only member of its object. With extra beside it, the object is an
  // ordinary record.
  EXPECT_TRUE(attrs.find("not_escape")->is_record());
  EXPECT_EQ(attrs.find("ip")->to_string(), R"(ip("10.0.0.1"))");
  // The arguments are escapes themselves and are evaluated first. The offset of a datetime by a
  // duration is again a datetime, so the value's type is not named after the function called.
  EXPECT_EQ(attrs.find("later")->as_extension().type_name(), "datetime");
  // The group g is given once plainly and once as an escape. In parents both forms mean the same
  // entity, so one parent remains.
  EXPECT_EQ(alice->parents().size(), 1u);
  EXPECT_EQ(alice->tags().find("team")->as_string(), "core");
}

struct RefusedCase {
  std::string_view name;
  std::string_view json;
  // Only the start of the message: the test compares with starts_with, so a case may leave out the
  // detail that follows, as bad_extension_text does.
  std::string_view message;
};

TEST(EntitiesFromJson, RefusesWithMessages) {
  // A missing field or a bad uid is reported by the entity's place in the array, as entity #0, and
  // a fault inside attrs or parents by the entity's uid. A fault in a nested record names the
  // outer attribute, r and not z. The column in not_json is 9 because the text ends after nine
  // characters.
  const RefusedCase cases[] = {
      {"not_an_array", R"({})", "expected an array of entities, found an object"},
      {"missing_attrs", R"([{"uid": {"type": "User", "id": "a"}, "parents": []}])", "in entity #0, missing field `attrs`"},
      {"missing_parents", R"([{"uid": {"type": "User", "id": "a"}, "attrs": {}}])",
       "in entity #0, missing field `parents`"},
      {"null_attribute", R"([{"uid": {"type": "User", "id": "a"}, "attrs": {"x": null}, "parents": []}])",
       "in attribute `x` on `User::\"a\"`, found a `null`; JSON `null`s are not allowed in Cedar"},
      {"fraction", R"([{"uid": {"type": "User", "id": "a"}, "attrs": {"x": 1.5}, "parents": []}])",
       "in attribute `x` on `User::\"a\"`, numbers with a fraction or an exponent are not Cedar values"},
      {"too_large", R"([{"uid": {"type": "User", "id": "a"}, "attrs": {"x": 9223372036854775808}, "parents": []}])",
       "in attribute `x` on `User::\"a\"`, integer 9223372036854775808 is out of the range of a Cedar Long"},
      {"expr_escape", R"([{"uid": {"type": "User", "id": "a"}, "attrs": {"x": {"__expr": "1"}}, "parents": []}])",
       "in attribute `x` on `User::\"a\"`, the `__expr` escape is no longer supported"},
      {"unknown_extension_value",
       R"([{"uid": {"type": "User", "id": "a"}, "attrs": {"x": {"__extn": {"fn": "unknown", "arg": "u"}}}, "parents": []}])",
       "in attribute `x` on `User::\"a\"`, the `unknown` extension value is not supported"},
      {"bad_extension_text",
       R"([{"uid": {"type": "User", "id": "a"}, "attrs": {"x": {"__extn": {"fn": "ip", "arg": "1.2.3"}}}, "parents": []}])",
       "in attribute `x` on `User::\"a\"`, error while evaluating `ip` extension function"},
      // Members are read in name order while all goes well; the failure reported is the text's first.
      {"first_failure_in_text_order",
       R"([{"uid": {"type": "User", "id": "a"}, "attrs": {"z": null, "a": 1.5}, "parents": []}])",
       "in attribute `z` on `User::\"a\"`, found a `null`"},
      {"first_failure_in_nested_record",
       R"([{"uid": {"type": "User", "id": "a"}, "attrs": {"r": {"z": 1.5, "a": null}}, "parents": []}])",
       "in attribute `r` on `User::\"a\"`, numbers with a fraction"},
      {"type_not_normalized", R"([{"uid": {"type": "User ", "id": "a"}, "attrs": {}, "parents": []}])",
       "in entity #0, the entity type \"User \" is not a normalized name"},
      {"parents_not_array", R"([{"uid": {"type": "User", "id": "a"}, "attrs": {}, "parents": null}])",
       "in parents of `User::\"a\"`, expected an array, found null"},
      {"duplicate", R"([{"uid": {"type": "User", "id": "a"}, "attrs": {"x": 1}, "parents": []},
                        {"uid": {"type": "User", "id": "a"}, "attrs": {}, "parents": []}])",
       "duplicate entity entry `User::\"a\"`"},
      {"cycle", R"([{"uid": {"type": "G", "id": "a"}, "attrs": {}, "parents": [{"type": "G", "id": "b"}]},
                    {"uid": {"type": "G", "id": "b"}, "attrs": {}, "parents": [{"type": "G", "id": "a"}]}])",
       "the entity hierarchy has a cycle through `G::\"a\"`"},
      {"not_json", R"([{"uid": )", "EOF while parsing a value at line 1 column 9"},
  };
  for (const RefusedCase& c : cases) {
    auto entities = entities_from_json(c.json);
    ASSERT_FALSE(entities) << c.name;
    // The kind is the same for text that is not JSON at all, so callers can tell bad entity data
    // by kind without looking at the message.
    EXPECT_EQ(entities.error().kind(), ErrorKind::EntityData) << c.name;
    EXPECT_TRUE(entities.error().message().starts_with(c.message))
        << c.name << ": " << entities.error().message();
  }
}

TEST(EntitiesFromJson, IdenticalDuplicatesAreOne) {
  // Entries are compared by value: [1, 2] and [2, 1] are the same set, so the second entry adds
  // nothing. In the duplicate case above the attributes differ, and that is refused.
  auto entities = entities_from_json(R"([{"uid": {"type": "User", "id": "a"}, "attrs": {"x": [1, 2]}, "parents": []},
                                         {"uid": {"type": "User", "id": "a"}, "attrs": {"x": [2, 1]}, "parents": []}])");
  ASSERT_TRUE(entities) << entities.error().to_string();
  EXPECT_EQ(entities->size(), 1u);
}

TEST(Entities, AncestorsAreTransitive) {
  auto entities = entities_from_json(R"([
    {"uid": {"type": "U", "id": "u"}, "attrs": {}, "parents": [{"type": "G", "id": "a"}, {"type": "G", "id": "b"}]},
    {"uid": {"type": "G", "id": "a"}, "attrs": {}, "parents": [{"type": "G", "id": "top"}]},
    {"uid": {"type": "G", "id": "b"}, "attrs": {}, "parents": [{"type": "G", "id": "top"}]},
    {"uid": {"type": "G", "id": "top"}, "attrs": {}, "parents": [{"type": "G", "id": "absent"}]}
  ])");
  ASSERT_TRUE(entities) << entities.error().to_string();
  // The four are a, b, top and absent. top is reached through both a and b but counts once, and
  // absent counts although it has no entry.
  EXPECT_EQ(entities->ancestors(uid("U", "u")).size(), 4u);
  EXPECT_TRUE(entities->is_descendant_of(uid("U", "u"), uid("G", "absent")));
  EXPECT_FALSE(entities->is_descendant_of(uid("G", "top"), uid("U", "u")));
  // An entity is not its own descendant here. Code that needs "the same or below" must test
  // equality itself.
  EXPECT_FALSE(entities->is_descendant_of(uid("U", "u"), uid("U", "u")));
  // An unknown entity has no ancestors, which is an empty answer and not an error.
  EXPECT_TRUE(entities->ancestors(uid("U", "nobody")).empty());
}

TEST(Entities, DeepHierarchyNeedsNoRecursion) {
  std::string json = "[";
  // Each entity has the next as its parent, 0 under 1 up to 1999, so a walk that called itself for
  // each parent would go 2000 calls deep.
  constexpr int kDepth = 2'000;
  for (int i = 0; i < kDepth; ++i) {
    if (i > 0) json += ",";
    json += R"({"uid": {"type": "G", "id": ")" + std::to_string(i) + R"("}, "attrs": {}, "parents": [)";
    // The last entity gets no parent, which ends the chain at an entity that has an entry.
    if (i + 1 < kDepth) json += R"({"type": "G", "id": ")" + std::to_string(i + 1) + R"("})";
    json += "]}";
  }
  json += "]";
  auto entities = entities_from_json(json);
  ASSERT_TRUE(entities) << entities.error().to_string();
  EXPECT_TRUE(entities->is_descendant_of(uid("G", "0"), uid("G", std::to_string(kDepth - 1))));
}

// Ancestors are walked on first use and kept; threads asking at once about
// the same entities all get the whole answer.
TEST(Entities, ThreadsShareTheAncestorsKeptOnFirstUse) {
  std::string json = "[";
  constexpr int kDepth = 300;
  for (int i = 0; i < kDepth; ++i) {
    if (i > 0) json += ",";
    json += R"({"uid": {"type": "G", "id": ")" + std::to_string(i) + R"("}, "attrs": {}, "parents": [)";
    if (i + 1 < kDepth) json += R"({"type": "G", "id": ")" + std::to_string(i + 1) + R"("})";
    json += "]}";
  }
  auto entities = entities_from_json(json + "]");
  ASSERT_TRUE(entities) << entities.error().to_string();
  // Nothing has asked for ancestors yet, so the first walks happen inside the threads, where they
  // can meet.
  std::vector<std::thread> threads;
  // Several threads may add to this at once, so it must be atomic.
  std::atomic<int> wrong{0};
  for (int t = 0; t < 6; ++t) {
    // t is copied because the loop changes it while threads run. The rest is captured by reference
    // and must outlive the threads, which the joins below ensure.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kDepth; ++i) {
        // 7 and 300 share no factor, so each thread visits every member once. Thread 0 goes 0, 7,
        // 14 and thread 1 goes 1, 8, 15, so they jump about the chain and come to overlapping
        // stretches of it at different moments.
        int member = (i * 7 + t) % kDepth;
        // Member m has the ancestors m + 1 to 299, so 0 has 299 and 299 has none. In the second
        // test ! binds before ==, which makes it true when is_descendant_of gives the wrong
        // answer: every member but the last must be below the last.
        if (entities->ancestors(uid("G", std::to_string(member))).size() != static_cast<std::size_t>(kDepth - 1 - member) ||
            !entities->is_descendant_of(uid("G", std::to_string(member)), uid("G", std::to_string(kDepth - 1))) ==
                (member != kDepth - 1)) {
          ++wrong;
        }
      }
    });
  }
  // All threads must have ended before wrong is read, and before entities goes out of scope.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(ContextFromJson, IsARecord) {
  auto context = context_from_json(R"({"a": {"__entity": {"type": "User", "id": "x"}}, "b": {"type": "T", "id": "i"}})");
  ASSERT_TRUE(context) << context.error().to_string();
  EXPECT_TRUE(context->as_record().find("a")->is_entity());
  EXPECT_TRUE(context->as_record().find("b")->is_record());
  // The first three are valid JSON but not objects, and the other two are objects with a refused
  // attribute. All must carry the context's error kind, not that of entity data.
  for (std::string_view refused : {"[]", "null", "1", R"({"a": {"__expr": "1"}})", R"({"a": null})"}) {
    auto result = context_from_json(refused);
    ASSERT_FALSE(result) << refused;
    EXPECT_EQ(result.error().kind(), ErrorKind::ContextData) << refused;
  }
  EXPECT_EQ(context_from_json(R"({"a": null})").error().message(),
            "in attribute `a` on the context, found a `null`; JSON `null`s are not allowed in Cedar");
  // b stands first in the text and a first in name order. The error must be the one for b, as with
  // entity attributes.
  EXPECT_EQ(context_from_json(R"({"b": 1.5, "a": null})").error().message(),
            "in attribute `b` on the context, numbers with a fraction or an exponent are not Cedar values");
}

TEST(ContextFromJson, AViewReadsAsTheText) {
  for (std::string_view text : {R"({"a": 1, "b": ["x", "y"], "c": {"__entity": {"type": "User", "id": "x"}}})", "[]",
                                R"({"a": {"b": null}})", R"({"a": 1.5})"}) {
    // The result is filled in by the callback, so it starts empty and is read only after read_view
    // has returned true.
    std::optional<std::expected<Value, Error>> viewed;
    // This checks only that the text was read as JSON. A context refused by the Cedar rules, such
    // as [], still passes here, and its error is in viewed.
    ASSERT_TRUE(json::read_view(text, json::kDefaultMaxDepth, [&](json::View root) { viewed = context_from_json(root); }))
        << text;
    auto read = context_from_json(text);
    ASSERT_EQ(viewed->has_value(), read.has_value()) << text;
    if (read) {
      // The first * opens the optional, the second the expected inside it.
      EXPECT_EQ(**viewed, *read) << text;
    } else {
      EXPECT_EQ(viewed->error().to_string(), read.error().to_string()) << text;
    }
  }
}

TEST(ValueFromJson, LimitsNesting) {
  std::string deep;
  for (int i = 0; i < 100; ++i) deep += "[";
  for (int i = 0; i < 100; ++i) deep += "]";
  auto json = json::parse(deep);
  // The parser has to accept 100 levels itself, or the limit on values would not be reached.
  ASSERT_TRUE(json);
  // The default limit lets 100 levels through, so the refusal below comes from the limit of 10 and
  // not from the value.
  EXPECT_TRUE(value_from_json(*json, ErrorKind::ContextData));
  auto limited = value_from_json(*json, ErrorKind::ContextData, JsonLimits{.max_value_depth = 10});
  ASSERT_FALSE(limited);
  EXPECT_EQ(limited.error().message(), "values nest deeper than the limit");
}

}  // namespace
}  // namespace halvern::cedar
