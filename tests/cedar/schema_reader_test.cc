// The JSON schema reader: accepted forms and how names resolve, and refused
// documents with their messages (worded as the official engine words them).
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cedar/schema.h"
#include "platform/json_reader.h"
#include "platform/keyed_hash_testing.h"

namespace halvern::cedar {
namespace {

// A namespace body with one entity type `User` and the given extra JSON
// members of `User`, plus an action `view` on users.
std::string with_user(std::string_view user_members, std::string_view common_types = "{}") {
  // Both arguments are pasted in as raw text. `user_members` lands between the braces of `User`,
  // so it is a bare member list and "" leaves the type empty, while `common_types` must be a
  // complete object with its own braces. The "minimal" case below checks that the frame reads by
  // itself, so a refusal elsewhere comes from what was pasted.
  return R"({"": {"commonTypes": )" + std::string(common_types) + R"(, "entityTypes": {"User": {)" +
         std::string(user_members) +
         R"(}}, "actions": {"view": {"appliesTo": {"principalTypes": ["User"], "resourceTypes": ["User"]}}}}})";
}

// `User` with one attribute `a` of the given type JSON.
std::string with_attribute(std::string_view type, std::string_view common_types = "{}") {
  // The two closing braces end `attributes` and `shape`; `type` brings its own, and with_user
  // closes `User`.
  return with_user(R"("shape": {"type": "Record", "attributes": {"a": )" + std::string(type) + "}}", common_types);
}

// "" when the schema reads, else the error message.
std::string refusal(std::string_view text) {
  auto schema = Schema::from_json(text);
  if (schema) return "";
  // This covers broken JSON too: the "not JSON" case passes through here, so a syntax error must
  // also arrive as kind Schema. EXPECT is needed because ASSERT returns void and would not compile
  // in a function that returns a string.
  EXPECT_EQ(schema.error().kind(), ErrorKind::Schema);
  return schema.error().message();
}

// The type of `User`'s attribute `a`, rendered; or the error.
std::string attribute_type(std::string_view type, std::string_view common_types = "{}") {
  // A refusal is turned into text with an "error: " prefix, so one expected string per case can
  // stand for either outcome.
  auto schema = Schema::from_json(with_attribute(type, common_types));
  if (!schema) return "error: " + schema.error().message();
  // Relies on with_attribute having declared `User` with attribute `a` in the empty namespace;
  // changing that helper's document means changing these two lookups.
  const AttributeType* attribute = schema->entity_type("User")->shape.find("a");
  // The suffix marks only `a` itself as optional, as in "string?". Optional attributes inside a
  // record are marked by to_string, as in `{ "x" => (optional) long }`.
  return attribute->type.to_string() + (attribute->required ? "" : "?");
}

struct TypeCase {
  std::string_view name;
  std::string_view type;
  std::string_view common_types;
  std::string_view expected;  // rendered type, or "error: ..."
};

TEST(SchemaReaderTest, ResolvesTypes) {
  // The cases separate two ways of naming a type. A bare name in `type` position finds common
  // types and builtins but not entity types, so `{"type": "User"}` fails although `User` is
  // declared. `EntityOrCommon` finds both, and a common type wins: with `User` also declared as
  // Long, the result is long. A declared common type also hides a builtin extension, so `ipaddr`
  // declared as String renders as string. `Boolean` works as a `type` keyword but not as a name to
  // look up.
  const TypeCase cases[] = {
      {"primitives", R"({"type": "Long"})", "{}", "long"},
      {"optional", R"({"type": "String", "required": false})", "{}", "string?"},
      {"set", R"({"type": "Set", "element": {"type": "Boolean"}})", "{}", "[bool]"},
      {"record", R"({"type": "Record", "attributes": {"x": {"type": "Long", "required": false}}})", "{}",
       R"({ "x" => (optional) long })"},
      {"empty record", R"({"type": "Record", "attributes": {}})", "{}", "{  }"},
      {"entity", R"({"type": "Entity", "name": "User"})", "{}", "`User`"},
      {"extension", R"({"type": "Extension", "name": "ipaddr"})", "{}", "ipaddr"},
      {"builtin name in type position", R"({"type": "Bool"})", "{}", "bool"},
      {"cedar-qualified builtin", R"({"type": "__cedar::decimal"})", "{}", "decimal"},
      {"entity or common: entity", R"({"type": "EntityOrCommon", "name": "User"})", "{}", "`User`"},
      {"entity or common: builtin", R"({"type": "EntityOrCommon", "name": "__cedar::String"})", "{}", "string"},
      {"common type", R"({"type": "Age"})", R"({"Age": {"type": "Long"}})", "long"},
      {"common type chain", R"({"type": "EntityOrCommon", "name": "A"})",
       R"({"A": {"type": "Set", "element": {"type": "B"}}, "B": {"type": "String"}})", "[string]"},
      {"common type wins over entity type", R"({"type": "EntityOrCommon", "name": "User"})",
       R"({"User": {"type": "Long"}})", "long"},
      {"common type named like an extension", R"({"type": "ipaddr"})", R"({"ipaddr": {"type": "String"}})",
       "string"},
      {"entity name in type position", R"({"type": "User"})", "{}", "error: failed to resolve type: User"},
      {"undeclared entity", R"({"type": "Entity", "name": "Nope"})", "{}", "error: failed to resolve type: Nope"},
      {"Boolean is no name", R"({"type": "EntityOrCommon", "name": "Boolean"})", "{}",
       "error: failed to resolve type: Boolean"},
      {"unknown extension", R"({"type": "Extension", "name": "money"})", "{}",
       "error: unknown extension type `money`"},
      {"set without element", R"({"type": "Set"})", "{}", "error: missing field `element`"},
      {"field of another type", R"({"type": "Long", "name": "x"})", "{}",
       "error: unknown field `name`, there are no fields"},
      {"required on an element", R"({"type": "Set", "element": {"type": "Long", "required": true}})", "{}",
       "error: unknown field `required`, expected one of `type`, `element`, `attributes`, "
       "`additionalAttributes`, `name`"},
      {"required not a boolean", R"({"type": "Long", "required": "yes"})", "{}",
       R"(error: invalid type: string "yes", expected a boolean)"},
      {"open record", R"({"type": "Record", "attributes": {}, "additionalAttributes": true})", "{}",
       "error: unsupported feature used in schema: records and entities with `additionalAttributes` are "
       "experimental, but the experimental `partial-validate` feature is not enabled"},
      {"closed record spelled out", R"({"type": "Record", "attributes": {}, "additionalAttributes": false})", "{}",
       "{  }"},
      {"common type cycle", R"({"type": "A"})",
       R"({"A": {"type": "Set", "element": {"type": "A"}}})", "error: cycle in common type references containing `A`"},
  };
  for (const TypeCase& c : cases) {
    // Errors are compared whole here, unlike in the refusal test below, so any change of wording
    // in the reader shows up.
    EXPECT_EQ(attribute_type(c.type, c.common_types), c.expected) << c.name;
  }
}

struct RefusalCase {
  std::string_view name;
  // An owning string, because many rows are built by with_user at run time; a view of such a
  // temporary would dangle once the array is initialised.
  std::string document;
  std::string_view message;  // "" when the document reads
};

TEST(SchemaReaderTest, RefusesMalformedDocuments) {
  // Rows leave out the parts of a message that may vary. The action cycle row stops after
  // `Action::"` without an id because either `a` or `b` may be the one reported, and the duplicate
  // entity type row stops before the column number. The shadowing rows all pit a namespace against
  // the empty one: `NS::User` is refused because `User` exists there, whichever of entity type or
  // common type declares it in `NS`.
  const RefusalCase cases[] = {
      {"minimal", with_user(""), ""},
      {"not a map", "[]", "invalid type: sequence, expected a map"},
      {"missing actions", R"({"": {"entityTypes": {}}})", "missing field `actions`"},
      {"unknown namespace field", R"({"": {"entityTypes": {}, "actions": {}, "x": 1}})",
       "unknown field `x`, expected one of `commonTypes`, `entityTypes`, `actions`, `annotations`"},
      {"unknown entity field", with_user(R"("foo": 1)"),
       "unknown field `foo`, expected one of `memberOfTypes`, `shape`, `tags`, `enum`, `annotations`"},
      {"reserved namespace", R"({"A::__cedar": {"entityTypes": {}, "actions": {}}})",
       "invalid namespace `A::__cedar`: The name `A::__cedar` contains `__cedar`, which is reserved"},
      {"qualified entity type name", R"({"": {"entityTypes": {"A::B": {}}, "actions": {}}})",
       "invalid id `A::B`: unexpected token `::`"},
      {"namespace with a space", R"({"A B": {"entityTypes": {}, "actions": {}}})",
       "invalid namespace `A B`: unexpected token `B`"},
      {"namespace ending in ::", R"({"A::": {"entityTypes": {}, "actions": {}}})",
       "invalid namespace `A::`: unexpected end of input"},
      {"type name starting with a digit", R"({"": {"entityTypes": {"1x": {}}, "actions": {}}})",
       "invalid id `1x`: unexpected token `1`"},
      {"empty type name", R"({"": {"entityTypes": {"": {}}, "actions": {}}})",
       "invalid id ``: unexpected end of input"},
      {"non-ASCII type name", R"({"": {"entityTypes": {"\u00e9": {}}, "actions": {}}})", "invalid token"},
      {"annotation key with a space", with_user(R"("annotations": {"a b": "x"})"),
       "invalid id `a b`: unexpected token `b`"},
      {"reserved word as type name", R"({"": {"entityTypes": {"if": {}}, "actions": {}}})",
       "invalid id `if`: this identifier is reserved and cannot be used: if"},
      {"entity type named Action", R"({"": {"entityTypes": {"Action": {}}, "actions": {}}})",
       "entity type `Action` declared in `entityTypes` list"},
      {"reserved common type name", with_user("", R"({"Long": {"type": "String"}})"),
       "this is reserved and cannot be the basename of a common-type declaration: Long"},
      {"shape not a record", with_user(R"("shape": {"type": "String"})"),
       "Shape for entity type User is declared with a type other than `Record`"},
      {"undeclared parent type", with_user(R"("memberOfTypes": ["Group"])"), "failed to resolve type: Group"},
      {"empty enum", with_user(R"("enum": [])"),
       "the vector provided was empty, NonEmpty needs at least one element"},
      {"enum with a shape", with_user(R"("enum": ["a"], "shape": {"type": "Record", "attributes": {}})"),
       "unexpected field: shape"},
      {"annotations on the empty namespace",
       R"({"": {"entityTypes": {}, "actions": {}, "annotations": {"doc": "x"}}})",
       "annotations are not allowed on the empty namespace"},
      {"annotation value not a string", with_user(R"("annotations": {"doc": 1})"),
       "invalid type: integer `1`, expected a string"},
      {"undeclared principal type",
       R"({"": {"entityTypes": {},
                "actions": {"view": {"appliesTo": {"principalTypes": ["U"], "resourceTypes": []}}}}})",
       "failed to resolve type: U"},
      {"appliesTo without resourceTypes", R"({"": {"entityTypes": {}, "actions": {"view": {"appliesTo": {}}}}})",
       "missing field `resourceTypes`"},
      {"context not a record",
       R"({"": {"entityTypes": {}, "actions": {"v": {"appliesTo": {"principalTypes": [], "resourceTypes": [],
                                                                  "context": {"type": "Long"}}}}}})",
       R"(Context for action Action::"v" is declared with a type other than `Record`)"},
      {"undeclared action group", R"({"": {"entityTypes": {}, "actions": {"v": {"memberOf": [{"id": "g"}]}}}})",
       R"(undeclared action: Action::"g")"},
      {"action group cycle",
       R"({"": {"entityTypes": {}, "actions": {"a": {"memberOf": [{"id": "b"}]}, "b": {"memberOf": [{"id": "a"}]}}}})",
       "cycle in action hierarchy containing `Action::"},
      {"action attributes", R"({"": {"entityTypes": {}, "actions": {"v": {"attributes": {}}}}})",
       "unsupported feature used in schema: action declared with attributes: [v]"},
      {"null memberOf and appliesTo",
       R"({"": {"entityTypes": {}, "actions": {"v": {"memberOf": null, "appliesTo": null}}}})", ""},
      {"entity type shadows the empty namespace",
       R"({"": {"entityTypes": {"User": {}}, "actions": {}}, "NS": {"entityTypes": {"User": {}}, "actions": {}}})",
       "definition of `NS::User` illegally shadows the existing definition of `User`"},
      {"common type shadows an entity type of the empty namespace",
       R"({"": {"entityTypes": {"User": {}}, "actions": {}},
           "NS": {"commonTypes": {"User": {"type": "Long"}}, "entityTypes": {}, "actions": {}}})",
       "definition of `NS::User` illegally shadows the existing definition of `User`"},
      {"action shadows the empty namespace",
       R"({"": {"entityTypes": {}, "actions": {"v": {}}}, "NS": {"entityTypes": {}, "actions": {"v": {}}}})",
       R"(definition of `NS::Action::"v"` illegally shadows the existing definition of `Action::"v"`)"},
      {"unqualified name does not reach another namespace",
       R"({"": {"entityTypes": {"User": {"memberOfTypes": ["G"]}}, "actions": {}},
           "NS": {"entityTypes": {"G": {}}, "actions": {}}})",
       "failed to resolve type: G"},
      {"not JSON", "{", "EOF while parsing an object"},
      {"entity type declared twice", R"({"": {"entityTypes": {"User": {}, "User": {}}, "actions": {}}})",
       "invalid entry: found duplicate key `User` at line 1 column"},
      {"namespace declared twice",
       R"({"N": {"entityTypes": {}, "actions": {}}, "N": {"entityTypes": {}, "actions": {}}})",
       "invalid entry: found duplicate key `N`"},
      {"field given twice", with_attribute(R"({"type": "Long", "type": "String"})"),
       "invalid entry: found duplicate key `type`"},
  };
  for (const RefusalCase& c : cases) {
    std::string got = refusal(c.document);
    // Accepted documents need their own branch: an empty string is found at position 0 of any
    // text, so the substring check below would pass whatever the refusal said.
    if (c.message.empty()) {
      EXPECT_EQ(got, "") << c.name;
    } else {
      EXPECT_NE(got.find(c.message), std::string::npos) << c.name << ": " << got;
    }
  }
}

// Names are chosen to resolve differently. From `Photos`, `Group` is found in the same namespace,
// while `Root` exists only in the empty one and is reached by falling back. `view` gives its group
// no type and so means `Photos::Action`, while `read` spells out `Action` to reach `all`. The
// repeated "red" and `User` and the null annotation are deliberate inputs for the checks in the
// next test.
constexpr std::string_view kPhotoApp = R"({
  "": {
    "entityTypes": {"Root": {}},
    "actions": {"all": {}}
  },
  "Photos": {
    "annotations": {"doc": "photo sharing"},
    "commonTypes": {"Owner": {"type": "Entity", "name": "User"}},
    "entityTypes": {
      "User": {"memberOfTypes": ["Group", "Root"], "shape": {"type": "Record", "attributes": {
        "age": {"type": "Long"}, "nick": {"type": "String", "required": false}}}, "tags": {"type": "String"}},
      "Group": {"annotations": {"doc": "a group", "flag": null}},
      "Photo": {"shape": {"type": "Record", "attributes": {"owner": {"type": "Owner"}}}},
      "Color": {"enum": ["red", "green", "red"]}
    },
    "actions": {
      "read": {"memberOf": [{"id": "all", "type": "Action"}]},
      "view": {"memberOf": [{"id": "read"}], "appliesTo": {"principalTypes": ["User", "User"],
               "resourceTypes": ["Photo"], "context": {"type": "Record", "attributes": {"ip": {"type": "ipaddr"}}}}}
    }
  }
})";

TEST(SchemaReaderTest, ReadsDeclarationsAcrossNamespaces) {
  auto schema = Schema::from_json(kPhotoApp);
  ASSERT_TRUE(schema) << schema.error().to_string();

  ASSERT_EQ(schema->entity_types().size(), 5u);
  // Index 1 shows that declaration order is kept: `Root` comes first, then `User`. Sorted by name,
  // `Photos::Group` would stand here.
  EXPECT_EQ(schema->entity_types()[1].name, "Photos::User");
  const EntityTypeSchema* user = schema->entity_type("Photos::User");
  ASSERT_NE(user, nullptr);
  // Parents are stored under their full names, so `Group` has become `Photos::Group` and `Root`
  // stays unqualified.
  EXPECT_EQ(user->parent_types, (std::vector<std::string>{"Photos::Group", "Root"}));
  ASSERT_TRUE(user->tags);
  EXPECT_EQ(user->tags->to_string(), "string");
  EXPECT_EQ(SchemaType::record(user->shape).to_string(),
            R"({ "age" => (required) long, "nick" => (optional) string })");
  // Two steps: the common type `Owner` is replaced by its definition, and the `User` named there
  // resolves within `Photos`.
  EXPECT_EQ(schema->entity_type("Photos::Photo")->shape.find("owner")->type.to_string(), "`Photos::User`");
  // The second "red" is dropped and the first keeps its place.
  EXPECT_EQ(schema->entity_type("Photos::Color")->enum_ids, (std::vector<std::string>{"red", "green"}));
  // An annotation given as null reads as an empty string, whereas a number is refused.
  EXPECT_EQ(schema->entity_type("Photos::Group")->annotations,
            (Annotations{{"doc", "a group"}, {"flag", ""}}));
  // Lookup takes the full name and does not search namespaces, unlike references inside the schema
  // document.
  EXPECT_EQ(schema->entity_type("User"), nullptr);

  const ActionSchema* view = schema->action(*EntityUid::make("Photos::Action", "view"));
  ASSERT_NE(view, nullptr);
  // `User` is listed twice in the document and kept once.
  EXPECT_EQ(view->principal_types, (std::vector<std::string>{"Photos::User"}));
  EXPECT_TRUE(view->applies_to_resource("Photos::Photo"));
  EXPECT_FALSE(view->applies_to_resource("Photos::User"));
  EXPECT_EQ(view->context.to_string(), R"({ "ip" => (required) ipaddr })");
  // The read group is in the same namespace; `all` is reached in the empty one.
  EXPECT_EQ(view->parents, (std::vector<EntityUid>{*EntityUid::make("Photos::Action", "read")}));
  // Ancestors are transitive, `view` to `read` to `all`, while `parents` above holds only the
  // direct group. The order is not by distance: `all` is two steps away yet comes first.
  EXPECT_EQ(schema->action_ancestors(view->uid),
            (std::vector<EntityUid>{*EntityUid::make("Action", "all"), *EntityUid::make("Photos::Action", "read")}));
  EXPECT_TRUE(schema->is_action_type("Photos::Action"));
  EXPECT_FALSE(schema->is_action_type("Photos::User"));

  // Action entities carry their own groups as parents; `in` reaches the groups above.
  ASSERT_EQ(schema->action_entities().size(), 3u);
  // The actions number three over both namespaces: `all`, `read`, then `view` at index 2.
  const Entity& view_entity = schema->action_entities()[2];
  EXPECT_EQ(view_entity.uid(), view->uid);
  EXPECT_EQ(std::vector<EntityUid>(view_entity.parents().begin(), view_entity.parents().end()), view->parents);
  // The store is built from copies of the action entities. `view` carries only `read` as its
  // parent, so the store has to follow the links itself to reach `all`; the last check requires
  // its result to match the schema's own, order included.
  auto store = Entities::make(std::vector<Entity>(schema->action_entities().begin(), schema->action_entities().end()));
  ASSERT_TRUE(store);
  EXPECT_EQ(store->ancestors(view->uid), schema->action_ancestors(view->uid));
}

TEST(SchemaReaderTest, SchemaOutlivesItsDocumentAndIsSharedAcrossThreads) {
  // Declared outside the block so that the schema survives it; the optional lets it start empty.
  std::optional<Schema> schema;
  {
    // Both the parsed document and `read` are destroyed at the end of this block. A schema that
    // still pointed into the document would then be used after its storage was gone, in the
    // threads below.
    auto document = json::parse(kPhotoApp);
    ASSERT_TRUE(document);
    auto read = Schema::from_json(*document);
    ASSERT_TRUE(read);
    schema = std::move(*read);
  }
  std::vector<std::thread> readers;
  // Sized before any thread starts, so elements never move, and each thread writes only its own.
  // Separate ints can be written concurrently without a lock, which packed `std::vector<bool>`
  // elements could not.
  std::vector<int> found(4, 0);
  for (int i = 0; i < 4; ++i) {
    // `i` is captured by value because the loop goes on changing it while threads run. The rest is
    // by reference, so the joins must come before `schema` and `found` go out of scope.
    readers.emplace_back([&, i] {
      // Every thread copies from the same Schema while others may be doing so, which puts copying
      // as well as lookup under concurrent use.
      Schema copy = *schema;
      for (int round = 0; round < 1000; ++round) found[i] += copy.entity_type("Photos::User") != nullptr;
    });
  }
  // Joining makes the threads' writes visible to the check below, and a thread still joinable when
  // destroyed would end the process. Each count must be 1000, one per successful lookup.
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(found, std::vector<int>(4, 1000));
}

// Long chains of common types, and common types that nest sets ever deeper
// when expanded, are refused instead of exhausting the stack.
// Common types T0 ... T{length-1}, each `link` with its "@" naming the next
// (the last names Long), declared from T0 on or, reversed, from the last on.
std::string chain(int length, std::string_view link, bool reversed = false) {
  // As an example, two links of kAlias give `{"T0": {"type": "T1"},"T1": {"type": "Long"}}`.
  std::vector<std::string> members;
  for (int i = 0; i < length; ++i) {
    std::string next = i + 1 < length ? "T" + std::to_string(i + 1) : "Long";
    std::string type(link);
    // Replaces every "@", since kPairOf has two. The search resumes where the new name was put in;
    // names contain no "@", so the loop ends.
    for (std::size_t at = type.find('@'); at != std::string::npos; at = type.find('@', at)) type.replace(at, 1, next);
    members.push_back("\"T" + std::to_string(i) + "\": " + type);
  }
  // Only the order of the text changes; T0 is still the head of the chain and names T1.
  if (reversed) std::reverse(members.begin(), members.end());
  std::string types = "{";
  for (const std::string& member : members) types += member + ",";
  // Turns the trailing comma into the closing brace. This needs a length of at least 1: with no
  // members it would overwrite the opening brace.
  types.back() = '}';
  return types;
}

// A link of this kind adds a hop but no nesting: however many there are, the expanded type is just
// Long.
constexpr std::string_view kAlias = R"({"type": "@"})";
// Each link adds one level, so the rendered type opens with as many brackets as the chain has
// links.
constexpr std::string_view kSetOf = R"({"type": "Set", "element": {"type": "@"}})";
// Each link names the next one twice, so written out in full a chain of 40 would mention Long 2^40
// times, about a million million. Expanding each use separately is therefore not feasible, and the
// tests look only at the start of the rendered type.
constexpr std::string_view kPairOf = R"({"type": "Record", "attributes": {"a": {"type": "@"}, "b": {"type": "@"}}})";

TEST(SchemaReaderTest, RefusesTypesNestedBeyondTheLimit) {
  // The control for the refusals below: 30 levels stay under the limit of 64, so nesting through
  // common types is not refused in itself.
  EXPECT_EQ(attribute_type(R"({"type": "T0"})", chain(30, kSetOf)).substr(0, 4), "[[[[");
  EXPECT_EQ(attribute_type(R"({"type": "T0"})", chain(200, kSetOf)),
            "error: types nest deeper than the limit of 64 levels");
  // Records count towards the same limit as sets: 70 links make 70 levels, past 64.
  EXPECT_EQ(attribute_type(R"({"type": "T0"})", chain(70, kPairOf)),
            "error: types nest deeper than the limit of 64 levels");
}

// Only the expanded type's nesting is bounded: a chain of common types each
// naming the next resolves however long it is and in whatever order it is
// declared, as the official engine's does. Resolving the chain from its head,
// every hop once counted against the nesting limit, so whether a schema read
// hung on the order its table of common types iterated in: under this key,
// about one process in 250 refused a record chain 40 deep.
TEST(SchemaReaderTest, ChainsOfCommonTypesResolveInAnyOrder) {
  for (bool reversed : {false, true}) {
    // 5000 hops is far beyond 64, so this fails if a hop is counted as a level.
    EXPECT_EQ(attribute_type(R"({"type": "T0"})", chain(5000, kAlias, reversed)), "long") << reversed;
    // 60 sets lie just inside the limit of 64, and the comparison checks that all 60 brackets are
    // there, so no level is lost in resolving.
    EXPECT_EQ(attribute_type(R"({"type": "T0"})", chain(60, kSetOf, reversed)).substr(0, 60), std::string(60, '['))
        << reversed;
    // 40 levels fit within 64, but a further count of one per hop would bring them to 80. The
    // prefix is enough to tell success from failure, because a refusal starts with "error: ".
    EXPECT_EQ(attribute_type(R"({"type": "T0"})", chain(40, kPairOf, reversed)).substr(0, 20),
              R"({ "a" => (required) )")
        << reversed;
  }
  // Pins the hash keys, and with them the iteration order, so the unlucky order described above
  // occurs on each run and not just in a few processes.
  keyed_hash_testing::fix_hash_keys(HashKey{0xf0c41bd480f3dd80ull, 0x299c260fc8d0b67eull});
  std::string pairs = attribute_type(R"({"type": "T0"})", chain(40, kPairOf));
  // Lifts the fixed keys before the check so that they do not carry over into later tests. The
  // schema was built and destroyed inside attribute_type, and only a string remains.
  keyed_hash_testing::fix_hash_keys(std::nullopt);
  // The failure message is cut to 200 characters because the rendering of such a type can be very
  // long.
  EXPECT_TRUE(pairs.starts_with(R"({ "a" => (required) )")) << pairs.substr(0, 200);
}

}  // namespace
}  // namespace halvern::cedar
