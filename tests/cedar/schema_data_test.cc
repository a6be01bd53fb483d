// Entities, contexts and requests against a schema: schema-directed reading
// (implicit entity references and extension values), conformance with the
// official engine's messages, action entities, and request validation.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "cedar/schema.h"
#include "cedar/schema_data.h"
#include "platform/json_reader.h"

namespace halvern::cedar {
namespace {

// Feeds JSON text, entities made in code, contexts and requests to the schema-aware readers and
// validators, then compares the resulting values and messages with tables of cases. Tests on the
// fixture share this schema, parsed anew before each of them, and the helpers turn a read into one
// string so that a row can expect a value or an error. The action hierarchy and vocabulary tests
// parse schemas of their own. Attributes here count as required unless they say "required": false,
// so User data needs `age` and view's context needs `mfa`.
constexpr std::string_view kSchema = R"({"": {
  "entityTypes": {
    "User": {
      "memberOfTypes": ["Group"],
      "shape": {"type": "Record", "attributes": {
        "age": {"type": "Long"},
        "name": {"type": "String", "required": false},
        "ip": {"type": "Extension", "name": "ipaddr", "required": false},
        "when": {"type": "Extension", "name": "datetime", "required": false},
        "boss": {"type": "Entity", "name": "User", "required": false},
        "color": {"type": "Entity", "name": "Color", "required": false},
        "address": {"type": "Record", "required": false, "attributes": {
          "zip": {"type": "Long"}, "team": {"type": "Set", "element": {"type": "Entity", "name": "User"},
                                            "required": false}}},
        "scores": {"type": "Set", "element": {"type": "Long"}, "required": false}}},
      "tags": {"type": "Long"}},
    "Group": {},
    "Color": {"enum": ["red", "green"]}
  },
  "actions": {
    "all": {},
    "view": {"memberOf": [{"id": "all"}], "appliesTo": {"principalTypes": ["User"], "resourceTypes": ["Group"],
             "context": {"type": "Record", "attributes": {"mfa": {"type": "Boolean"},
                                                          "from": {"type": "Extension", "name": "ipaddr",
                                                                   "required": false}}}}}
  }
}})";

// Holds the parsed schema and two helpers that flatten a read into a string. Both helpers
// dereference `schema_` unchecked, which holds because GoogleTest skips the test body after a
// fatal failure in SetUp.
class SchemaDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto schema = Schema::from_json(kSchema);
    // Must come before the dereference below: a fatal assertion returns from SetUp at once, so a
    // schema that fails to parse is reported with its text and never moved from.
    ASSERT_TRUE(schema) << schema.error().to_string();
    schema_.emplace(std::move(*schema));
  }

  // "" when the entities read, else the error message.
  std::string entities_error(std::string_view json) const {
    // Parents, tags and uids are the caller's to write, since the whole entities array is passed
    // in. Use `attribute` instead when just the attributes of one User vary.
    auto entities = entities_from_json(json, *schema_);
    return entities ? "" : entities.error().message();
  }

  // The value of User::"a"'s attribute, read from JSON with the given attrs.
  std::string attribute(std::string_view attrs, std::string_view name) const {
    // `attrs` is pasted in unescaped, so it must be the text of a complete JSON value. The uid is
    // fixed, which is why the expected messages in the table name User::"a".
    std::string json =
        R"([{"uid": {"type": "User", "id": "a"}, "attrs": )" + std::string(attrs) + R"(, "parents": []}])";
    auto entities = entities_from_json(json, *schema_);
    // The "error: " lead marks a failed read, and the loop over the cases relies on it to tell a
    // message from a printed value.
    if (!entities) return "error: " + entities.error().message();
    // The entity lookup is dereferenced without a check because the JSON above lists exactly this
    // uid. The attribute lookup can come back null, when the entity reads but lacks that name.
    const Value* value = entities->find(*EntityUid::make("User", "a"))->attributes().find(name);
    return value == nullptr ? "absent" : value->to_string();
  }

  // Empty until SetUp fills it, because parsing a schema can fail and so cannot be done by a plain
  // member initializer.
  std::optional<Schema> schema_;
};

// One row of the attribute table. `attribute` names what to print after a successful read; when
// the read fails it has no effect, as the message is returned before the lookup.
struct ValueCase {
  std::string_view name;
  std::string_view attrs;
  std::string_view attribute;
  std::string_view expected;  // Cedar syntax, or "error: " and a part of the message
};

TEST_F(SchemaDataTest, ReadsAttributesAsTheSchemaTypesThem) {
  // Rows supply `age` even when they test something else, because leaving it out is itself an
  // error, as the `{}` row shows. The method call row is evaluated while reading: datetime
  // 2024-01-01 offset by a duration of 1d prints as 2024-01-02T00:00:00.000Z. Two lead-ins tell
  // the stages apart: "error during entity deserialization" comes from schema-directed reading,
  // "entity does not conform to the schema" from the check that follows. A missing `age` is found
  // by the second, a missing `zip` inside `address` by the first.
  const ValueCase cases[] = {
      {"implicit entity reference", R"({"age": 1, "boss": {"type": "User", "id": "b"}})", "boss", R"(User::"b")"},
      {"escaped entity reference", R"({"age": 1, "boss": {"__entity": {"type": "User", "id": "b"}}})", "boss",
       R"(User::"b")"},
      {"implicit extension value", R"({"age": 1, "ip": "10.0.0.1"})", "ip", R"(ip("10.0.0.1"))"},
      {"call without its escape", R"({"age": 1, "ip": {"fn": "ip", "arg": "10.0.0.1"}})", "ip", R"(ip("10.0.0.1"))"},
      {"escaped extension value", R"({"age": 1, "ip": {"__extn": {"fn": "ip", "arg": "::1"}}})", "ip", R"(ip("::1"))"},
      {"method call with args", R"({"age": 1, "when": {"fn": "offset", "args": [
          {"__extn": {"fn": "datetime", "arg": "2024-01-01"}}, {"__extn": {"fn": "duration", "arg": "1d"}}]}})",
       "when", R"(datetime("2024-01-02T00:00:00.000Z"))"},
      {"nested record and set of references",
       R"({"age": 1, "address": {"zip": 75001, "team": [{"type": "User", "id": "b"}]}})", "address",
       R"({"team": [User::"b"], "zip": 75001})"},
      {"string where a long is declared is found by the conformance check", R"({"age": "x"})", "age",
       "error: entity does not conform to the schema: in attribute `age` on `User::\"a\"`, type mismatch: value was "
       "expected to have type long, but it actually has type string: `\"x\"`"},
      {"undeclared attribute", R"({"age": 1, "zz": 2})", "zz",
       "error: error during entity deserialization: attribute `zz` on `User::\"a\"` should not exist according to "
       "the schema"},
      {"missing required attribute", R"({})", "age",
       "error: entity does not conform to the schema: expected entity `User::\"a\"` to have attribute `age`, but it "
       "does not"},
      {"missing attribute of a nested record", R"({"age": 1, "address": {}})", "address",
       "error: error during entity deserialization: in attribute `address` on `User::\"a\"`, expected the record to "
       "have an attribute `zip`, but it does not"},
      {"extra attribute of a nested record", R"({"age": 1, "address": {"zip": 1, "x": 2}})", "address",
       "error: record attribute `x` should not exist according to the schema"},
      {"set that is no array", R"({"age": 1, "scores": 1})", "scores",
       "error: in attribute `scores` on `User::\"a\"`, type mismatch: value was expected to have type [long], but it "
       "actually has type long: `1`"},
      {"element of the wrong type", R"({"age": 1, "scores": [1, "x"]})", "scores",
       "error: type mismatch: value was expected to have type long, but it actually has type string: `\"x\"`"},
      {"reference of another type", R"({"age": 1, "boss": {"type": "Group", "id": "g"}})", "boss",
       "error: value was expected to have type `User`, but it actually has type (entity of type `Group`): "
       "`Group::\"g\"`"},
      {"no reference at all", R"({"age": 1, "boss": "User::\"b\""})", "boss",
       "error: in attribute `boss` on `User::\"a\"`, expected a literal entity reference, but got "
       "`\"User::\\\"b\\\"\"`"},
      {"malformed implicit extension value", R"({"age": 1, "ip": "1.2.3"})", "ip",
       "error: error during entity deserialization: failed to evaluate attribute `ip` of `User::\"a\"`: error while "
       "evaluating `ip` extension function"},
      {"extension value of another type", R"({"age": 1, "ip": {"fn": "decimal", "arg": "1.5"}})", "ip",
       "error: value was expected to have type ipaddr, but it actually has type decimal"},
      {"undeclared enumerated id", R"({"age": 1, "color": {"type": "Color", "id": "blue"}})", "color",
       "error: entity `Color::\"blue\"` is of an enumerated entity type, but `\"blue\"` is not declared as a "
       "valid eid"},
      {"declared enumerated id", R"({"age": 1, "color": {"type": "Color", "id": "red"}})", "color",
       R"(Color::"red")"},
  };
  for (const ValueCase& c : cases) {
    std::string got = attribute(c.attrs, c.attribute);
    // The table's own marker picks the comparison: a fragment for errors, the full text for
    // values.
    if (c.expected.starts_with("error: ")) {
      // Checked apart from the fragment, so that a successful read whose printed value happened to
      // contain the expected words would still fail the row.
      EXPECT_TRUE(got.starts_with("error: ")) << c.name << ": " << got;
      // Dropping the 7 characters of "error: " lets the fragment match anywhere in the message. A
      // row can then start in the middle, as "error: value was expected to have type ipaddr" does,
      // without spelling out the attribute and entity named before it.
      EXPECT_NE(got.find(c.expected.substr(7)), std::string::npos) << c.name << ": " << got;
    } else {
      EXPECT_EQ(got, c.expected) << c.name;
    }
  }
}

// One row for a whole entities document, where `error` is a fragment to be found in the message
// and not the full text.
struct EntitiesCase {
  std::string_view name;
  std::string_view json;
  std::string_view error;  // "" when the entities read
};

TEST_F(SchemaDataTest, ChecksEntitiesAgainstTheirTypes) {
  // `Group` declares no shape, tags or parent types, so its rows need nothing but empty attributes
  // and a tag on it is refused. An action entity has to repeat its declaration: `view` must list
  // `all` as parent, and `all` may carry no attributes. Repeating a uid is accepted when both
  // entries are the same and refused when they differ, here by `age` 1 against 2.
  const EntitiesCase cases[] = {
      {"conforming", R"([{"uid": {"type": "User", "id": "a"}, "attrs": {"age": 1}, "tags": {"t": 2},
                         "parents": [{"type": "Group", "id": "g"}]}])", ""},
      {"undeclared type", R"([{"uid": {"type": "Nope", "id": "a"}, "attrs": {}, "parents": []}])",
       "error during entity deserialization: entity `Nope::\"a\"` has type `Nope` which is not declared in the "
       "schema"},
      {"parent of a type not in memberOfTypes",
       R"([{"uid": {"type": "User", "id": "a"}, "attrs": {"age": 1}, "parents": [{"type": "User", "id": "b"}]}])",
       "`User::\"a\"` is not allowed to have an ancestor of type `User` according to the schema"},
      {"tags where none are declared", R"([{"uid": {"type": "Group", "id": "g"}, "attrs": {}, "parents": [],
                                            "tags": {"t": 1}}])",
       "found a tag `t` on `Group::\"g\"`, but no tags should exist on `Group::\"g\"` according to the schema"},
      {"tag of the wrong type", R"([{"uid": {"type": "User", "id": "a"}, "attrs": {"age": 1}, "parents": [],
                                     "tags": {"t": "x"}}])",
       "in tag `t` on `User::\"a\"`, type mismatch: value was expected to have type long"},
      {"undeclared enumerated entity", R"([{"uid": {"type": "Color", "id": "blue"}, "attrs": {}, "parents": []}])",
       "entity `Color::\"blue\"` is of an enumerated entity type"},
      {"undeclared action", R"([{"uid": {"type": "Action", "id": "edit"}, "attrs": {}, "parents": []}])",
       "found action entity `Action::\"edit\"`, but it was not declared as an action in the schema"},
      {"action listed with its whole hierarchy",
       R"([{"uid": {"type": "Action", "id": "view"}, "attrs": {}, "parents": [{"type": "Action", "id": "all"}]}])",
       ""},
      {"action listed without its group", R"([{"uid": {"type": "Action", "id": "view"}, "attrs": {}, "parents": []}])",
       "definition of action `Action::\"view\"` does not match its schema declaration"},
      {"action with attributes", R"([{"uid": {"type": "Action", "id": "all"}, "attrs": {"a": 1}, "parents": []}])",
       "definition of action `Action::\"all\"` does not match its schema declaration"},
      {"identical duplicates", R"([{"uid": {"type": "Group", "id": "g"}, "attrs": {}, "parents": []},
                                   {"uid": {"type": "Group", "id": "g"}, "attrs": {}, "parents": []}])", ""},
      {"different duplicates",
       R"([{"uid": {"type": "User", "id": "a"}, "attrs": {"age": 1}, "parents": []},
           {"uid": {"type": "User", "id": "a"}, "attrs": {"age": 2}, "parents": []}])",
       "duplicate entity entry `User::\"a\"`"},
      {"not an array", R"({})", "expected an array of entities"},
  };
  for (const EntitiesCase& c : cases) {
    std::string got = entities_error(c.json);
    // The empty case needs its own branch: searching for an empty string succeeds at position 0 of
    // every text, so with the fragment test alone these rows would pass whatever error came back.
    if (c.error.empty()) {
      // Comparing the message itself, and not just success, makes a failing run print why the
      // entities were refused.
      EXPECT_EQ(got, "") << c.name;
    } else {
      EXPECT_NE(got.find(c.error), std::string::npos) << c.name << ": " << got;
    }
  }
}

// `view` belongs to the group `all` and joins the store with it as parent;
// `all` itself belongs to no group and needs no entity.
TEST_F(SchemaDataTest, AddsTheSchemasGroupedActionEntities) {
  // With no entity in the data, whatever the store holds afterwards was put there from the schema.
  auto entities = entities_from_json("[]", *schema_);
  ASSERT_TRUE(entities) << entities.error().to_string();
  EntityUid view = *EntityUid::make("Action", "view");
  // Fatal, as the ancestry check below says little if `view` itself never reached the store.
  ASSERT_NE(entities->find(view), nullptr);
  // The ancestor is known through the parent link of `view`, even though `all` has no entity of
  // its own to look up.
  EXPECT_TRUE(entities->is_descendant_of(view, *EntityUid::make("Action", "all")));
  // The count is what shows that `all` was left out; it would be 2 if each declared action became
  // an entity.
  EXPECT_EQ(entities->size(), 1u);
}

// Listed action entities are judged by the data's own hierarchy: through the
// listed actions, an action must reach exactly the groups the schema puts
// above it, whichever way the data spells that.
TEST(ListedActionEntities, MatchTheDeclaredHierarchyInAnyForm) {
  // Declares the chain view, read, all, so `view` has to reach both `read` and `all`, `read` has
  // to reach `all`, and `all` and `solo` reach nothing. A chain of three is the shortest in which
  // a group can be reached through another one.
  auto schema = Schema::from_json(R"({"": {"entityTypes": {}, "actions": {
      "all": {}, "read": {"memberOf": [{"id": "all"}]}, "view": {"memberOf": [{"id": "read"}]},
      "solo": {}}}})");
  ASSERT_TRUE(schema) << schema.error().to_string();
  // Builds the JSON of one action entity with the given parents. The ids are pasted in unescaped,
  // so they must not contain quotes or backslashes.
  auto action = [](std::string_view id, std::vector<std::string_view> parents) {
    std::string json = R"({"uid": {"type": "Action", "id": ")" + std::string(id) + R"("}, "attrs": {}, "parents": [)";
    for (std::size_t i = 0; i < parents.size(); ++i) {
      // The separator goes before each parent but the first, so an empty list gives `[]` and no
      // trailing comma arises.
      json += (i > 0 ? ", " : "") + std::string(R"({"type": "Action", "id": ")") + std::string(parents[i]) + "\"}";
    }
    return json + "]}";
  };
  struct Case {
    std::string_view name;
    std::vector<std::string> listed;
    bool conforms;
  };
  // Parents of listed actions are followed; an unlisted one ends the walk. With view under read
  // and read under all listed, `view` reaches both groups and conforms though `all` is not listed.
  // With `view` under `read` alone, the walk stops at `read` and misses `all`. Naming both as
  // parents makes up for that. When `read` is listed without parents, it breaks its own
  // declaration as well as cutting `view` off from `all`.
  const Case cases[] = {
      {"declared groups, each listed", {action("view", {"read"}), action("read", {"all"}), action("all", {})}, true},
      {"declared group listed, its own groups declared", {action("view", {"read"}), action("read", {"all"})}, true},
      {"every group above, as parents", {action("view", {"read", "all"})}, true},
      {"every group above, parent listed too", {action("view", {"all", "read"}), action("read", {"all"})}, true},
      {"declared group not listed, groups above it missed", {action("view", {"read"})}, false},
      {"a group skipped", {action("view", {"all"})}, false},
      {"a group too many", {action("read", {"all", "view"})}, false},
      {"a listed group with a wrong hierarchy", {action("view", {"read"}), action("read", {})}, false},
      {"no groups", {action("solo", {})}, true},
  };
  for (const Case& c : cases) {
    std::string json = "[";
    for (std::size_t i = 0; i < c.listed.size(); ++i) json += (i > 0 ? ", " : "") + c.listed[i];
    auto entities = entities_from_json(json + "]", *schema);
    EXPECT_EQ(entities.has_value(), c.conforms) << c.name;
    if (!entities) {
      // Ties each refusal to the hierarchy check. Without it, a row that expects false would also
      // pass if its JSON were malformed or refused on other grounds.
      EXPECT_TRUE(entities.error().message().ends_with("does not match its schema declaration"))
          << c.name << ": " << entities.error().message();
    }
  }
}

// Walking the hierarchies of listed actions that do not name their declared
// groups is bounded; past the bound the data is refused as too large.
TEST(ListedActionEntities, WalkingTheirHierarchyIsBounded) {
  // A chain of actions, each listed with its group and the group above that:
  // right, but each walk covers the rest of the chain.
  auto chain = [](std::size_t count) {
    // The schema's actions and the listed entities grow side by side in one loop, so that both
    // describe the same chain. For a count of 3 the schema puts a0 in a1 and a1 in a2, while the
    // data lists a0 under a1 and a2, a1 under a2, and a2 under nothing.
    std::string actions;
    std::string listed;
    auto reference = [](std::size_t i) { return R"({"type": "Action", "id": "a)" + std::to_string(i) + "\"}"; };
    for (std::size_t i = 0; i < count; ++i) {
      std::string separator = i > 0 ? ", " : "";
      actions += separator + "\"a" + std::to_string(i) + "\": {\"memberOf\": [";
      listed += separator + R"({"uid": )" + reference(i) + R"(, "attrs": {}, "parents": [)";
      // The last action has no successor, so its group list and its parents stay empty and the
      // chain ends there.
      if (i + 1 < count) {
        actions += "{\"id\": \"a" + std::to_string(i + 1) + "\"}";
        listed += reference(i + 1);
      }
      // The extra parent two steps up is true of the hierarchy but is not a declared group. That
      // makes the listed parents differ from the declaration and forces the walk; the last two
      // actions have nothing that far above them and list exactly their declared groups.
      if (i + 2 < count) listed += ", " + reference(i + 2);
      actions += "]}";
      listed += "]}";
    }
    auto schema = Schema::from_json(R"({"": {"entityTypes": {}, "actions": {)" + actions + "}}}");
    // Not a fatal assertion, because those return without a value and do not compile in a function
    // that returns one.
    EXPECT_TRUE(schema) << schema.error().to_string();
    return entities_from_json("[" + listed + "]", *schema);
  };
  // Each action reaches all those after it, so the work grows with the square of the count.
  // Counting just the actions reached, 300 give 300 * 299 / 2 = 44850, far below the bound of
  // 1000000, while 1500 give 1124250 and pass it. Changing the bound means choosing these counts
  // again.
  EXPECT_TRUE(chain(300));
  auto refused = chain(1'500);
  ASSERT_FALSE(refused);
  // Compared in full, since the message also states the bound and tells the user how to list the
  // actions so that no walk is needed.
  EXPECT_EQ(refused.error().message(),
            "entity does not conform to the schema: the action entities in the data form a hierarchy too large to "
            "check against the schema (more than 1000000 steps); list each action entity with exactly the groups "
            "its declaration names");
}

// One entity given by its attributes. Unlike the JSON tables, `expected` is the entire message
// after the common prefix, so any change of wording shows up here.
struct MadeInCodeCase {
  std::string_view name;
  std::vector<Record::Entry> attributes;
  std::string_view expected;  // "" when the entity conforms, else the message after the prefix
};

// Entities made in code are checked by one merge of their attributes with the
// declared ones; the exact walk runs only to word the message of a misfit.
TEST_F(SchemaDataTest, ChecksEntitiesMadeInCode) {
  auto set = [](std::vector<Value> elements) { return Value::of_set(std::move(elements)); };
  // The undeclared names are placed for a merge in name order: `aaa` sorts before every declared
  // attribute, `x` after the last one, `when`, and `agent` right behind `age`, of which it is a
  // longer form. The mixed set starts with a fitting element, so a check of the first element
  // alone would miss the string. The empty `address` lacks the required `zip`, and its message
  // prints the whole expected record type.
  const MadeInCodeCase cases[] = {
      {"required only", {{"age", Value::of_long(3)}}, ""},
      {"optional ones of every kind",
       {{"age", Value::of_long(3)},
        {"name", Value::of_string("n")},
        {"scores", set({Value::of_long(1), Value::of_long(2)})},
        {"boss", Value::of_entity(*EntityUid::make("User", "b"))},
        {"color", Value::of_entity(*EntityUid::make("Color", "red"))},
        {"address", Value::of_record(Record({{"zip", Value::of_long(1)}}))}},
       ""},
      {"empty set", {{"age", Value::of_long(3)}, {"scores", set({})}}, ""},
      {"wrong primitive", {{"age", Value::of_string("3")}},
       "in attribute `age` on `User::\"a\"`, type mismatch: value was expected to have type long, but it actually "
       "has type string: `\"3\"`"},
      {"set with a stranger", {{"age", Value::of_long(3)}, {"scores", set({Value::of_long(1), Value::of_string("x")})}},
       "in attribute `scores` on `User::\"a\"`, type mismatch: value was expected to have type long, but it "
       "actually has type string: `\"x\"`"},
      {"missing required", {{"name", Value::of_string("n")}},
       "expected entity `User::\"a\"` to have attribute `age`, but it does not"},
      {"undeclared first", {{"aaa", Value::of_long(1)}, {"age", Value::of_long(3)}},
       "attribute `aaa` on `User::\"a\"` should not exist according to the schema"},
      {"undeclared last", {{"age", Value::of_long(3)}, {"x", Value::of_bool(true)}},
       "attribute `x` on `User::\"a\"` should not exist according to the schema"},
      {"undeclared extension of a name", {{"age", Value::of_long(3)}, {"agent", Value::of_long(3)}},
       "attribute `agent` on `User::\"a\"` should not exist according to the schema"},
      {"undeclared enumerated id", {{"age", Value::of_long(3)}, {"color", Value::of_entity(*EntityUid::make("Color", "blue"))}},
       "entity `Color::\"blue\"` is of an enumerated entity type, but `\"blue\"` is not declared as a valid eid"},
      {"mismatch inside a record", {{"age", Value::of_long(3)}, {"address", Value::of_record(Record())}},
       "in attribute `address` on `User::\"a\"`, type mismatch: value was expected to have type { \"team\" => "
       "(optional) [`User`], \"zip\" => (required) long }, but it actually has type record: `{}`"},
  };
  for (const MadeInCodeCase& c : cases) {
    // Each entity is User::"a" with no parents, so a refusal can only come from the attributes of
    // the row.
    auto made = make_entities({Entity(*EntityUid::make("User", "a"), Record(c.attributes), {})}, *schema_);
    if (c.expected.empty()) {
      EXPECT_TRUE(made) << c.name << ": " << made.error().message();
      // Leaves the row here, as the checks below read the error, which a conforming entity does
      // not have.
      continue;
    }
    // Fatal because the next lines read the error; it ends the whole test, so later rows do not
    // run once a misfit has been accepted.
    ASSERT_FALSE(made) << c.name;
    EXPECT_EQ(made.error().kind(), ErrorKind::EntityData) << c.name;
    EXPECT_EQ(made.error().message(), "entity does not conform to the schema: " + std::string(c.expected)) << c.name;
  }
}

// One context read for a given action. `expected` serves for both outcomes, and its wording
// decides which of them passes.
struct ContextCase {
  std::string_view name;
  std::string_view action;
  std::string_view json;
  std::string_view expected;  // the context in Cedar syntax, or a part of the error
};

TEST_F(SchemaDataTest, ReadsContextsAgainstTheActionsContextType) {
  // Reading settles the record's names and turns a string into an `ipaddr` where the type asks for
  // it, but lets a primitive of the wrong type through: `mfa` given as 1 comes back as 1. The
  // action `all` declares no context, which admits no attributes, so even a single `x` is refused.
  const ContextCase cases[] = {
      {"implicit extension value", "view", R"({"mfa": true, "from": "10.0.0.1"})",
       R"({"from": ip("10.0.0.1"), "mfa": true})"},
      {"undeclared action", "edit", R"({})", "action `Action::\"edit\"` does not exist in the supplied schema"},
      {"missing attribute", "view", R"({})",
       "while parsing context, expected the record to have an attribute `mfa`, but it does not"},
      {"extra attribute", "view", R"({"mfa": true, "x": 1})",
       "while parsing context, record attribute `x` should not exist according to the schema"},
      {"not a record", "view", R"([])",
       "while parsing context, type mismatch: value was expected to have type { \"from\" => (optional) ipaddr, "
       "\"mfa\" => (required) bool }, but it actually has type set: `[]`"},
      {"primitive mismatch is left to request validation", "view", R"({"mfa": 1})", R"({"mfa": 1})"},
      {"action without a context type", "all", R"({"x": 1})", "record attribute `x` should not exist"},
  };
  for (const ContextCase& c : cases) {
    auto context = context_from_json(c.json, *schema_, *EntityUid::make("Action", c.action));
    // The value or the message ends up in one string, so a single search covers both kinds of row
    // and a failure prints what was really returned.
    std::string got = context ? context->to_string() : context.error().message();
    EXPECT_NE(got.find(c.expected), std::string::npos) << c.name << ": " << got;
    if (!context) {
      // The kind is checked for each refusal, the undeclared action included: it is reported as a
      // fault of the context data and not of the request.
      EXPECT_EQ(context.error().kind(), ErrorKind::ContextData) << c.name;
    }
  }
}

// One request given by its parts; the resource id is not among them because the loop uses the same
// one throughout.
struct RequestCase {
  std::string_view name;
  std::string_view principal_type;
  std::string_view principal_id;
  std::string_view action;
  std::string_view resource_type;
  std::string_view context;
  std::string_view error;  // "" when valid
};

TEST_F(SchemaDataTest, ValidatesRequests) {
  // Each failing row departs from the valid one so that the named part is at fault. `all` has no
  // appliesTo and therefore no principal type fits it, though `User` and `Group` are both
  // declared; the principal is the part named in the message.
  const RequestCase cases[] = {
      {"valid", "User", "a", "view", "Group", R"({"mfa": true})", ""},
      {"undeclared action", "User", "a", "edit", "Group", "{}",
       "request's action `Action::\"edit\"` is not declared in the schema"},
      {"undeclared principal type", "Nope", "a", "view", "Group", R"({"mfa": true})",
       "principal type `Nope` is not declared in the schema"},
      {"principal type the action does not apply to", "Group", "g", "view", "Group", R"({"mfa": true})",
       "principal type `Group` is not valid for `Action::\"view\"`"},
      {"resource type the action does not apply to", "User", "a", "view", "User", R"({"mfa": true})",
       "resource type `User` is not valid for `Action::\"view\"`"},
      {"action group without appliesTo", "User", "a", "all", "Group", "{}",
       "principal type `User` is not valid for `Action::\"all\"`"},
      {"context of the wrong type", "User", "a", "view", "Group", R"({"mfa": 1})",
       "is not valid for `Action::\"view\"`"},
  };
  for (const RequestCase& c : cases) {
    // Read without the schema on purpose of the last row: `mfa` as 1 and contexts for undeclared
    // actions must get as far as the validator.
    auto context = context_from_json(json::parse(c.context).value());
    ASSERT_TRUE(context) << c.name;
    // Building a request takes no schema, so undeclared types and actions are accepted here and
    // left for validate_request to refuse. The context is moved in and must not be used
    // afterwards.
    auto request = Request::make(*EntityUid::make(c.principal_type, c.principal_id),
                                 *EntityUid::make("Action", c.action),
                                 *EntityUid::make(c.resource_type, "r"), std::move(*context));
    ASSERT_TRUE(request) << c.name;
    auto valid = validate_request(*request, *schema_);
    if (c.error.empty()) {
      EXPECT_TRUE(valid) << c.name << ": " << valid.error().message();
    } else {
      // Fatal, since the two lines below read the error of the result.
      ASSERT_FALSE(valid) << c.name;
      EXPECT_EQ(valid.error().kind(), ErrorKind::InvalidRequest);
      EXPECT_NE(valid.error().message().find(c.error), std::string::npos) << c.name << ": " << valid.error().message();
    }
  }
}

// The shape of the system's vocabulary schema: optional attributes with
// "required" written out, a few required ones, sets of strings, and an
// attribute that is itself called "type".
constexpr std::string_view kVocabularyPart = R"({"": {
  "entityTypes": {
    "Agent": {"shape": {"type": "Record", "attributes": {
      "name": {"type": "String", "required": false},
      "capabilities": {"type": "Set", "element": {"type": "String"}, "required": false},
      "authority_class": {"type": "String", "required": true}}}},
    "Role": {"shape": {"type": "Record", "attributes": {
      "name": {"type": "String", "required": false},
      "permissions": {"type": "Set", "element": {"type": "String"}, "required": false}}}},
    "Resource": {"shape": {"type": "Record", "attributes": {
      "type": {"type": "String", "required": false}, "owner": {"type": "String", "required": false}}}},
    "Tool": {"shape": {"type": "Record", "attributes": {
      "requires_approval": {"type": "Boolean", "required": false}}}},
    "Photo": {"shape": {"type": "Record", "attributes": {"album": {"type": "String", "required": false}}}}
  },
  "actions": {"read": {"appliesTo": {"principalTypes": ["Agent", "Role"], "resourceTypes": ["Resource", "Photo"]}}}
}})";

TEST(SchemaVocabularyTest, EntitiesOfTheVocabularyShape) {
  auto schema = Schema::from_json(kVocabularyPart);
  ASSERT_TRUE(schema) << schema.error().to_string();
  // The attribute called `type` sits where the schema format also uses "type" as a keyword.
  // Finding it with type string shows that it was read as an attribute name and did not disturb
  // the shape around it.
  EXPECT_EQ(schema->entity_type("Resource")->shape.find("type")->type.to_string(), "string");
  auto entity = [](std::string_view type, Record attributes) {
    return Entity(*EntityUid::make(type, "x"), std::move(attributes), {});
  };
  // One set serves two rows: it conforms as `permissions`, declared as a set of strings, and is
  // refused as `name`, declared as a string.
  Value strings = Value::of_set({Value::of_string("a"), Value::of_string("b")});
  struct Case {
    std::string_view name;
    Entity entity;
    bool conforms;
  };
  // `authority_class` is the one required attribute, so an Agent with just a name fails while a
  // Photo with nothing at all conforms. The string "true" is not taken for a boolean, and
  // `tenant_id` is refused because Photo declares `album` alone.
  const Case cases[] = {
      {"agent with its required authority class",
       entity("Agent", Record({{"authority_class", Value::of_string("Constrained")}})), true},
      {"agent without authority class", entity("Agent", Record({{"name", Value::of_string("a")}})), false},
      {"role with a set of strings", entity("Role", Record({{"permissions", strings}})), true},
      {"role with a name that is a set", entity("Role", Record({{"name", strings}})), false},
      {"resource with its `type` attribute", entity("Resource", Record({{"type", Value::of_string("doc")}})), true},
      {"tool whose requires_approval is a string",
       entity("Tool", Record({{"requires_approval", Value::of_string("true")}})), false},
      {"photo with an undeclared tenant_id", entity("Photo", Record({{"tenant_id", Value::of_string("t")}})), false},
      {"photo without attributes", entity("Photo", Record()), true},
  };
  for (const Case& c : cases) {
    // Checks acceptance alone, without wording; the fixture's tables cover the messages.
    EXPECT_EQ(make_entities({c.entity}, *schema).has_value(), c.conforms) << c.name;
  }
}

// Deeply nested JSON where the schema expects a primitive is refused by the
// value nesting limit, not by the stack.
TEST_F(SchemaDataTest, DeepValuesStopAtTheNestingLimit) {
  // Parentheses matter here: with braces, std::string would take the two arguments as a list of
  // characters and hold 2 of them instead of 100 brackets.
  std::string deep(100, '[');
  deep += std::string(100, ']');
  std::string json = R"([{"uid": {"type": "User", "id": "a"}, "attrs": {"age": )" + deep + R"(}, "parents": []}])";
  // The brackets sit inside the outer array, the entity and its `attrs`, which makes 103 levels in
  // all. The parse has to succeed, so that the refusal tested below comes from reading the
  // entities and not from the JSON parser.
  auto document = json::parse(json, 1024);
  ASSERT_TRUE(document);
  // Passing the parsed document skips the text parser, and the depth of 32 is well below the 100
  // nested arrays given for `age`.
  auto entities = entities_from_json(*document, *schema_, JsonLimits{.max_value_depth = 32});
  ASSERT_FALSE(entities);
  // Pins the reason: an array where a long is declared would be refused as a type mismatch too, so
  // failure alone would not show that the limit took effect.
  EXPECT_NE(entities.error().message().find("deeper than the limit"), std::string::npos)
      << entities.error().message();
}

}  // namespace
}  // namespace halvern::cedar
