/*
 * Pins down the authorization vocabulary in two forms: the JSON document that vocabulary_schema()
 * returns and the schema that build_cedar_schema() makes. The document tests step through
 * namespace_of() into the entity types or the actions and compare names, order and counts with
 * literals. The parameterised test parses small entity documents and expects entities_from_json()
 * to accept or refuse each one against the schema. The last test hands build_cedar_schema() a
 * document it must refuse and checks the error that comes back. A change to the vocabulary
 * therefore tends to need the matching literals here changed with it.
 */
#include "policy/vocabulary_schema.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "cedar/schema_data.h"
#include "platform/json_reader.h"

namespace halvern {
namespace {

// Keeps the order in which as_object() iterates, so comparing the result with a vector checks
// order as well as membership. The expected lists are in document order, such as User before
// Group, which a map sorted by key would not give.
std::vector<std::string> keys(const json::Value& object) {
  std::vector<std::string> out;
  for (const auto& [key, value] : object.as_object()) out.emplace_back(key);
  return out;
}

// Returns a reference into the document, so the document must outlive it; callers hold the
// document in a local instead of passing a temporary. The key has to be present, because the
// result of find is dereferenced unchecked.
const json::Value& namespace_of(const json::Value& document) { return *document.find(""); }

// Both key lists are compared whole, so a second namespace, or a section beside entityTypes and
// actions such as commonTypes, fails here.
TEST(VocabularySchemaTest, DocumentHasTheNamespaceThenEntityTypesThenActions) {
  const json::Value document = vocabulary_schema();
  EXPECT_EQ(keys(document), std::vector<std::string>{""});
  EXPECT_EQ(keys(namespace_of(document)), (std::vector<std::string>{"entityTypes", "actions"}));
}

// The list is exact: a new entity type has to be entered at the position it takes in the document,
// not just appended.
TEST(VocabularySchemaTest, EntityTypesInTableOrder) {
  const json::Value document = vocabulary_schema();
  const json::Value& types = *namespace_of(document).find("entityTypes");
  EXPECT_EQ(keys(types), (std::vector<std::string>{"User", "Group", "Role", "Agent", "Service", "Bot", "Resource",
                                                    "Tool", "API", "Document", "File", "Database", "Model", "Memory",
                                                    "Conversation", "Prompt", "Workflow", "Secret", "Webhook",
                                                    "Photo", "Album", "Connect", "Intent", "IntentCategory"}));
}

// The core vocabulary has 120 attributes; 14 more are declared because the
// request entity builder sets them (Bot and Service name and trust_level,
// Service owner, API name and version, File name and classification, Model
// max_tokens, Group/Role/Photo/Album tenant_id), and Intent objective and
// category and IntentCategory name, which the builder never sets, are
// optional, leaving three required attributes.
TEST(VocabularySchemaTest, AttributeCountsAndForms) {
  const json::Value document = vocabulary_schema();
  const json::Value& types = *namespace_of(document).find("entityTypes");
  // The walk below fills these: by_type counts attributes per type keyword, and required collects
  // names in the form Type.attribute.
  std::map<std::string, int> by_type;
  std::vector<std::string> required;
  int attributes = 0;
  for (const auto& [type_name, declaration] : types.as_object()) {
    // With shape as the sole key, a type that gained a memberOfTypes list would fail here.
    EXPECT_EQ(keys(declaration), std::vector<std::string>{"shape"});
    const json::Value& shape = *declaration.find("shape");
    EXPECT_EQ(keys(shape), (std::vector<std::string>{"type", "attributes"}));
    EXPECT_EQ(shape.find("type")->as_string(), "Record");
    for (const auto& [name, type] : shape.find("attributes")->as_object()) {
      ++attributes;
      const std::string kind(type.find("type")->as_string());
      ++by_type[kind];
      // A Set must also describe its elements, and Sets of anything but String are refused. The
      // other kinds carry just type and required, so required is always written out and the
      // find("required") below has something to return.
      if (kind == "Set") {
        EXPECT_EQ(keys(type), (std::vector<std::string>{"type", "element", "required"})) << type_name << "." << name;
        EXPECT_EQ(keys(*type.find("element")), std::vector<std::string>{"type"});
        EXPECT_EQ(type.find("element")->find("type")->as_string(), "String");
      } else {
        EXPECT_EQ(keys(type), (std::vector<std::string>{"type", "required"})) << type_name << "." << name;
      }
      if (type.find("required")->as_bool()) required.push_back(std::string(type_name) + "." + std::string(name));
    }
  }
  EXPECT_EQ(attributes, 134);
  // The four kinds add up to the total above: 103 + 14 + 5 + 12 = 134. A new optional String
  // attribute changes both that total and the String count.
  EXPECT_EQ(by_type, (std::map<std::string, int>{{"String", 103}, {"Long", 14}, {"Boolean", 5}, {"Set", 12}}));
  // Collected in walk order, so Agent precedes Connect and host precedes port, as in the document.
  EXPECT_EQ(required, (std::vector<std::string>{"Agent.authority_class", "Connect.host", "Connect.port"}));
}

TEST(VocabularySchemaTest, AttributeOrderOfSomeTypes) {
  const json::Value document = vocabulary_schema();
  const json::Value& types = *namespace_of(document).find("entityTypes");
  // Looks up a type's attribute names in declaration order. The type must be declared, since each
  // find is dereferenced unchecked.
  const auto attributes = [&](const char* type) { return keys(*types.find(type)->find("shape")->find("attributes")); };
  EXPECT_EQ(attributes("Agent"),
            (std::vector<std::string>{"name", "provider", "model", "capabilities", "trust_level", "trust_state", "owner",
                                      "tenant_id", "max_tokens", "allowed_tools", "authority_class"}));
  EXPECT_EQ(attributes("Resource"),
            (std::vector<std::string>{"status", "owner", "type", "tenant_id", "classification"}));
  EXPECT_EQ(attributes("Connect"),
            (std::vector<std::string>{"host", "port", "scheme", "resolved_ip", "is_ip_literal"}));
  EXPECT_EQ(attributes("Service"), (std::vector<std::string>{"client_id", "service_name", "scopes", "tenant_id",
                                                             "environment", "name", "owner", "trust_level"}));
  // An attribute named "type" is an ordinary optional String attribute.
  for (const char* type : {"Resource", "Document", "Memory", "Secret"}) {
    // The word type has two roles here: this last find picks the attribute of that name, while the
    // find on the next line reads the schema keyword inside its declaration.
    const json::Value& attribute = *types.find(type)->find("shape")->find("attributes")->find("type");
    EXPECT_EQ(attribute.find("type")->as_string(), "String");
    EXPECT_FALSE(attribute.find("required")->as_bool());
  }
}

TEST(VocabularySchemaTest, ActionsInTableOrderWithTheirTypes) {
  const json::Value document = vocabulary_schema();
  const json::Value& name_space = namespace_of(document);
  const json::Value& actions = *name_space.find("actions");
  EXPECT_EQ(keys(actions),
            (std::vector<std::string>{"create", "read", "update", "delete", "write", "execute", "invoke", "tunnel",
                                      "list", "search", "chat", "generate", "embed", "summarize", "analyze", "stream",
                                      "subscribe", "approve", "review", "use", "declare_intent", "delegate_intent",
                                      "escalate_intent", "approve_intent", "revoke_intent", "execute_with_intent"}));
  // Gathered first so that the type names used by the actions can be checked against the declared
  // entity types.
  std::set<std::string> declared;
  for (const auto& [type, declaration] : name_space.find("entityTypes")->as_object()) declared.emplace(type);
  // Turns a JSON array of strings into a vector in the same order, so the comparisons at the end
  // of the test are order-sensitive.
  const auto names = [](const json::Value& list) {
    std::vector<std::string> out;
    for (const json::Value& name : list.as_array()) out.emplace_back(name.as_string());
    return out;
  };
  for (const auto& [action, declaration] : actions.as_object()) {
    EXPECT_EQ(keys(declaration), std::vector<std::string>{"appliesTo"});
    const json::Value& applies_to = *declaration.find("appliesTo");
    EXPECT_EQ(keys(applies_to), (std::vector<std::string>{"principalTypes", "resourceTypes"}));
    // Each list must name at least one type, repeat none and use declared types only.
    for (const char* list : {"principalTypes", "resourceTypes"}) {
      const auto types = names(*applies_to.find(list));
      EXPECT_FALSE(types.empty()) << action;
      // A set drops repeats, so the sizes differ if a type is listed twice: Tool, Tool, API would
      // give 2 against 3.
      EXPECT_EQ(std::set<std::string>(types.begin(), types.end()).size(), types.size()) << action;
      for (const std::string& type : types) EXPECT_TRUE(declared.contains(type)) << action << ": " << type;
    }
  }
  const auto applies = [&](const char* action, const char* list) {
    return names(*actions.find(action)->find("appliesTo")->find(list));
  };
  EXPECT_EQ(applies("read", "resourceTypes").size(), 15U);
  EXPECT_EQ(applies("tunnel", "resourceTypes"), std::vector<std::string>{"Connect"});
  EXPECT_EQ(applies("approve_intent", "principalTypes"), (std::vector<std::string>{"User", "Group", "Role"}));
  EXPECT_EQ(applies("execute", "resourceTypes"), (std::vector<std::string>{"Tool", "API", "Workflow", "Resource"}));
  // Two actions must agree both in their types and in the order of them, so extending one means
  // extending the other.
  EXPECT_EQ(applies("update", "resourceTypes"), applies("create", "resourceTypes"));
  EXPECT_EQ(applies("review", "principalTypes"), applies("approve", "principalTypes"));
  EXPECT_EQ(applies("delete", "principalTypes"),
            (std::vector<std::string>{"User", "Group", "Role", "Agent", "Service"}));
}

// Which entities conform to the built schema.
struct ConformanceCase {
  // Also serves as the test name suffix, so it must be unique and made of letters, digits or
  // underscores, as GoogleTest requires.
  const char* name;
  const char* entities;  // entity JSON
  bool conforms;
};

// Needs no state of its own; it only carries the case as the test parameter.
class VocabularyConformanceTest : public testing::TestWithParam<ConformanceCase> {};

TEST_P(VocabularyConformanceTest, ChecksEntities) {
  // Static, so the schema is built by the first case to run in the process and reused by the later
  // ones. A failed build is kept too and fails each of those cases at the assertion below.
  static const auto schema = build_cedar_schema();
  ASSERT_TRUE(schema.has_value());
  auto json = json::parse(GetParam().entities);
  // Stops a mistyped literal from passing as a refusal: without it, broken JSON could not be told
  // apart from an entity that does not conform.
  ASSERT_TRUE(json.has_value());
  const auto entities = cedar::entities_from_json(*json, *schema);
  EXPECT_EQ(entities.has_value(), GetParam().conforms)
      << (entities ? std::string("conforms") : entities.error().to_string());
}

// Builds a one-entity document by joining adjacent string literals, so both arguments must be
// literals. ENTITY("User", R"({})") becomes [{"uid": {"type": "User", "id": "x"}, "attrs": {},
// "parents": []}].
#define ENTITY(type, attrs) R"([{"uid": {"type": ")" type R"(", "id": "x"}, "attrs": )" attrs R"(, "parents": []}])"

// The refusals cover a missing required attribute, an owner on Group, a string given for
// requires_approval or size, and the undeclared type Team. Empty attributes conform for User,
// Intent and IntentCategory because none of their attributes is required.
INSTANTIATE_TEST_SUITE_P(
    Vocabulary, VocabularyConformanceTest,
    testing::Values(
        ConformanceCase{"AgentWithAuthorityClass", ENTITY("Agent", R"({"authority_class": "Constrained"})"), true},
        ConformanceCase{"AgentWithoutAuthorityClass", ENTITY("Agent", R"({"name": "a"})"), false},
        ConformanceCase{"ConnectWithHostAndPort", ENTITY("Connect", R"({"host": "h", "port": 443})"), true},
        ConformanceCase{"ConnectWithoutHost", ENTITY("Connect", R"({"port": 443})"), false},
        ConformanceCase{"ConnectWithoutPort", ENTITY("Connect", R"({"host": "h"})"), false},
        ConformanceCase{"IntentWithoutObjectiveOrCategory", ENTITY("Intent", R"({})"), true},
        ConformanceCase{"IntentCategoryWithoutName", ENTITY("IntentCategory", R"({})"), true},
        ConformanceCase{"EmptyUser", ENTITY("User", R"({})"), true},
        ConformanceCase{"PhotoWithTenant", ENTITY("Photo", R"({"tenant_id": "t"})"), true},
        ConformanceCase{"GroupWithOwner", ENTITY("Group", R"({"owner": "o"})"), false},
        ConformanceCase{"ToolRequiresApprovalString", ENTITY("Tool", R"({"requires_approval": "true"})"), false},
        ConformanceCase{"FileSizeString", ENTITY("File", R"({"size": "10"})"), false},
        ConformanceCase{"RolePermissions", ENTITY("Role", R"({"permissions": ["a", "b"]})"), true},
        ConformanceCase{"BotWithNameAndTrust", ENTITY("Bot", R"({"name": "b", "trust_level": 2})"), true},
        ConformanceCase{"ServiceWithNameOwnerTrust",
                        ENTITY("Service", R"({"name": "s", "owner": "o", "trust_level": 1})"), true},
        ConformanceCase{"ApiWithNameAndVersion", ENTITY("API", R"({"name": "n", "version": "v1"})"), true},
        ConformanceCase{"FileWithNameAndClassification",
                        ENTITY("File", R"({"name": "n", "classification": "c"})"), true},
        ConformanceCase{"ModelWithMaxTokens", ENTITY("Model", R"({"max_tokens": 10})"), true},
        ConformanceCase{"UndeclaredType", ENTITY("Team", R"({})"), false}),
    [](const testing::TestParamInfo<ConformanceCase>& info) { return info.param.name; });

#undef ENTITY

TEST(VocabularySchemaTest, RefusedDocumentIsACedarEvaluationError) {
  // Valid JSON whose only flaw is the attribute type Nope, so the refusal comes from building the
  // schema and not from parsing, which the first assertion confirms.
  auto document = json::parse(R"({"": {"entityTypes": {"A": {"shape": {"type": "Record", "attributes": {
      "x": {"type": "Nope", "required": false}}}}}, "actions": {}}})");
  ASSERT_TRUE(document.has_value());
  const auto schema = build_cedar_schema(*document);
  ASSERT_FALSE(schema.has_value());
  EXPECT_EQ(schema.error().kind(), AuthzErrorKind::CedarEvaluation);
  EXPECT_TRUE(schema.error().message().starts_with("Cedar policy evaluation error: Schema creation error: "))
      << schema.error().message();
  // Some text must follow the fixed prefix, so the cause is reported, but its wording is left
  // open.
  EXPECT_GT(schema.error().message().size(), std::string("Cedar policy evaluation error: Schema creation error: ").size());
}

}  // namespace
}  // namespace halvern
