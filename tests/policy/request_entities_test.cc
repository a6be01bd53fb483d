/*
 * Pins how a type, an id and a JSON attribute object become a Cedar entity, and for which declared
 * types a schema check could never refuse the result. The first tables send their parameters
 * through entity_attributes_for_type and compare the record that comes back. The build_entity
 * tests then cover the uid and refused type names, and its entities also go through
 * cedar::make_entities to confirm what ConformingTypes claims. The last table feeds small schema
 * documents to always_conforms, whose answers depend on the same attribute tables, so a changed
 * attribute or fallback can affect both groups of cases.
 */
#include "policy/request_entities.h"

#include <gtest/gtest.h>

#include <string>

#include "cedar/schema_data.h"
#include "platform/json_reader.h"
#include "policy/vocabulary_schema.h"

namespace halvern {
namespace {

// EXPECT_TRUE is used because the function returns a value, and the ASSERT macros compile only in
// functions returning void.
json::Value parse_json(std::string_view text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? std::move(*value) : json::Value();
}

// The attributes in Cedar syntax, sorted by name.
std::string attributes_text(std::string_view type, std::string_view id, std::string_view attributes) {
  // Comparing the whole record as text makes an extra attribute fail as surely as a missing one,
  // and shows the kind as well: a long prints as 7, a string as "7".
  return cedar::Value::of_record(entity_attributes_for_type(type, id, parse_json(attributes))).to_string();
}

// The rows hold plain pointers, so they must point at storage that outlives the tests, as string
// literals do. The name becomes the suffix of the test name, which GoogleTest requires to be
// unique within the suite and made of letters, digits and underscores.
struct AttributeCase {
  const char* name;
  const char* type;
  const char* id;
  // The text need not be an object: "null" and an array are read as if no attribute had been
  // given.
  const char* attributes;  // JSON
  const char* expected;    // Cedar record
};

class EntityAttributesTest : public testing::TestWithParam<AttributeCase> {};

TEST_P(EntityAttributesTest, TableOfTheType) {
  EXPECT_EQ(attributes_text(GetParam().type, GetParam().id, GetParam().attributes), GetParam().expected);
}

// Every key every table reads, with values of the right kinds. More members
// than json::Object indexes by hash; the *Small cases below read small
// objects, which are walked once.
constexpr const char* kEverything = R"({
  "api_name": "n", "api_version": "v", "rate_limit": 7, "tenant_id": "t", "name": "nm", "owner": "o",
  "trust_level": 4, "tool_name": "tn", "tool_description": "td", "tool_category": "tc", "risk_level": 3,
  "requires_approval": true, "email": "e", "department": "d", "resource_name": "rn", "resource_owner": "ro",
  "classification": "c", "model_name": "mn", "model_provider": "mp", "model_max_tokens": 9,
  "agent_name": "an", "provider": "p", "model": "m", "trust_state": "trusted", "authority_class": "Full",
  "max_tokens": 5, "capabilities": ["x"], "allowed_tools": ["y"], "connect_host": "h", "connect_port": 8,
  "connect_scheme": "https", "connect_resolved_ip": "1.2.3.4", "connect_is_ip_literal": false,
  "conversation_owner": "co", "unrelated": "u"})";

// A missing or wrong-kind value gives the fallback if the type's table has one; otherwise the
// attribute is left out. For a Tool, risk_level falls back to 1: 2.5, "4" and 1e3 all end there,
// as does 9223372036854775808, one more than a signed 64-bit integer holds, while -3 is kept.
// Names fall back to the entity id. An Agent's capabilities ["read", 7, "write", "read"] become
// the set of "read" and "write". Type names are matched exactly, so "tool" and "ns::Agent" get no
// more than tenant_id.
INSTANTIATE_TEST_SUITE_P(
    Entities, EntityAttributesTest,
    testing::Values(
        AttributeCase{"ApiAll", "API", "a", kEverything,
                      R"({"name": "n", "rate_limit": 7, "tenant_id": "t", "version": "v"})"},
        AttributeCase{"BotAll", "Bot", "b", kEverything,
                      R"({"name": "nm", "owner": "o", "tenant_id": "t", "trust_level": 4})"},
        AttributeCase{"ServiceDefaults", "Service", "s", "{}", R"({"name": "s"})"},
        AttributeCase{"ToolAll", "Tool", "t", kEverything,
                      R"({"category": "tc", "description": "td", "name": "tn", "requires_approval": true, )"
                      R"("risk_level": 3, "tenant_id": "t"})"},
        AttributeCase{"ToolSmall", "Tool", "t",
                      R"({"tool_name": "tn", "tenant_id": "t", "risk_score": 9, "risk_level": 3, "tools": [], )"
                      R"("tool_category": "tc", "tool_description": "td", "requires_approval": true})",
                      R"({"category": "tc", "description": "td", "name": "tn", "requires_approval": true, )"
                      R"("risk_level": 3, "tenant_id": "t"})"},
        AttributeCase{"ToolDefaults", "Tool", "t1", "null",
                      R"({"name": "t1", "requires_approval": false, "risk_level": 1})"},
        AttributeCase{"ToolFractionalRisk", "Tool", "t", R"({"risk_level": 2.5})",
                      R"({"name": "t", "requires_approval": false, "risk_level": 1})"},
        AttributeCase{"ToolNegativeRisk", "Tool", "t", R"({"risk_level": -3})",
                      R"({"name": "t", "requires_approval": false, "risk_level": -3})"},
        AttributeCase{"ToolRiskAsText", "Tool", "t", R"({"risk_level": "4", "requires_approval": "true"})",
                      R"({"name": "t", "requires_approval": false, "risk_level": 1})"},
        AttributeCase{"ToolRiskExponent", "Tool", "t", R"({"risk_level": 1e3})",
                      R"({"name": "t", "requires_approval": false, "risk_level": 1})"},
        AttributeCase{"ToolRiskBeyondInt64", "Tool", "t", R"({"risk_level": 9223372036854775808})",
                      R"({"name": "t", "requires_approval": false, "risk_level": 1})"},
        AttributeCase{"UserAll", "User", "u", kEverything, R"({"department": "d", "email": "e", "tenant_id": "t"})"},
        AttributeCase{"FileAll", "File", "f", kEverything,
                      R"({"classification": "c", "name": "rn", "owner": "ro", "tenant_id": "t"})"},
        AttributeCase{"DocumentAll", "Document", "d", kEverything,
                      R"({"classification": "c", "name": "rn", "owner": "ro", "tenant_id": "t"})"},
        AttributeCase{"ModelAll", "Model", "m", kEverything,
                      R"({"max_tokens": 9, "name": "mn", "provider": "mp", "tenant_id": "t"})"},
        AttributeCase{"AgentAll", "Agent", "a", kEverything,
                      R"({"allowed_tools": ["y"], "authority_class": "Full", "capabilities": ["x"], "max_tokens": 5, )"
                      R"("model": "m", "name": "an", "owner": "o", "provider": "p", "tenant_id": "t", )"
                      R"("trust_level": 4, "trust_state": "trusted"})"},
        AttributeCase{"AgentSmall", "Agent", "a",
                      R"({"agent_name": "an", "provider": "p", "model": "m", "trust_state": "trusted", )"
                      R"("authority_class": "Full", "max_tokens": 5, "capabilities": ["x"], "allowed_tools": ["y"], )"
                      R"("owner": "o", "tenant_id": "t", "trust_level": 4, "tool_name": "tn", "risk_level": 3})",
                      R"({"allowed_tools": ["y"], "authority_class": "Full", "capabilities": ["x"], "max_tokens": 5, )"
                      R"("model": "m", "name": "an", "owner": "o", "provider": "p", "tenant_id": "t", )"
                      R"("trust_level": 4, "trust_state": "trusted"})"},
        AttributeCase{"AgentDefaults", "Agent", "a1", "{}",
                      R"({"allowed_tools": [], "authority_class": "Constrained", "capabilities": [], "name": "a1", )"
                      R"("trust_level": 1})"},
        AttributeCase{"AgentCapabilitiesStringsOnly", "Agent", "a", R"({"capabilities": ["read", 7, "write", "read"]})",
                      R"({"allowed_tools": [], "authority_class": "Constrained", "capabilities": ["read", "write"], )"
                      R"("name": "a", "trust_level": 1})"},
        AttributeCase{"AgentCapabilitiesNotAnArray", "Agent", "a", R"({"capabilities": "read"})",
                      R"({"allowed_tools": [], "authority_class": "Constrained", "capabilities": [], "name": "a", )"
                      R"("trust_level": 1})"},
        AttributeCase{"ConnectAll", "Connect", "x:1", kEverything,
                      R"({"host": "h", "is_ip_literal": false, "port": 8, "resolved_ip": "1.2.3.4", "scheme": "https"})"},
        AttributeCase{"ConnectFractionalPortFromId", "Connect", "gw:443", R"({"connect_port": 8080.0})",
                      R"({"host": "gw", "port": 443})"},
        AttributeCase{"MemoryAll", "Memory", "m", kEverything, R"({"owner": "co", "tenant_id": "t"})"},
        AttributeCase{"ConversationAll", "Conversation", "c", kEverything, R"({"owner": "co", "tenant_id": "t"})"},
        AttributeCase{"ResourceOnlyTenant", "Resource", "r", kEverything, R"({"tenant_id": "t"})"},
        AttributeCase{"NamespacedAgentIsOther", "ns::Agent", "a", kEverything, R"({"tenant_id": "t"})"},
        AttributeCase{"LowerCaseToolIsOther", "tool", "t", kEverything, R"({"tenant_id": "t"})"},
        AttributeCase{"NumericTenantOmitted", "Photo", "p", R"({"tenant_id": 5})", "{}"},
        AttributeCase{"NotAnObject", "User", "u", R"(["email"])", "{}"}),
    [](const testing::TestParamInfo<AttributeCase>& info) { return info.param.name; });

// One id with the host and port it must yield. The port is a signed 64-bit value, not limited to
// the range of network ports, so rows may expect negative or very large numbers.
struct ConnectCase {
  const char* name;
  const char* id;
  const char* host;
  std::int64_t port;
};

class ConnectFromIdTest : public testing::TestWithParam<ConnectCase> {};

TEST_P(ConnectFromIdTest, HostAndPortFromTheId) {
  // The attributes are a default-constructed value with no connect_host or connect_port, so both
  // results can come from nothing but the id.
  const cedar::Record record = entity_attributes_for_type("Connect", GetParam().id, json::Value());
  // These two checks must be fatal, because the lines below dereference what find returns.
  ASSERT_NE(record.find("host"), nullptr);
  ASSERT_NE(record.find("port"), nullptr);
  EXPECT_EQ(record.find("host")->as_string(), GetParam().host);
  EXPECT_EQ(record.find("port")->as_long(), GetParam().port);
  // Exactly two attributes means that the scheme, the resolved address and the literal flag are
  // left out when not supplied, instead of being given fallbacks.
  EXPECT_EQ(record.size(), 2U);
}

// The id is split at its last colon, so "a:b:8080" gives host "a:b" and port 8080. Without a colon
// the host is "unknown" and the port 0. A port may have one leading sign; if it is empty, holds
// another character or does not fit in 64 bits, it becomes 0 and the host is still kept. Int64Min
// uses the macro because C++ has no negative literals: the digits 9223372036854775808 would have
// to fit a signed type before the minus is applied.
INSTANTIATE_TEST_SUITE_P(
    Entities, ConnectFromIdTest,
    testing::Values(ConnectCase{"HostPort", "gateway:443", "gateway", 443},
                    ConnectCase{"NoColon", "gateway", "unknown", 0},
                    ConnectCase{"EmptyPort", "h:", "h", 0},
                    ConnectCase{"PlusSign", "h:+80", "h", 80},
                    ConnectCase{"MinusSign", "h:-1", "h", -1},
                    ConnectCase{"LastColon", "a:b:8080", "a:b", 8080},
                    ConnectCase{"TooLarge", "h:99999999999999999999", "h", 0},
                    ConnectCase{"Int64Max", "h:9223372036854775807", "h", 9223372036854775807},
                    ConnectCase{"Int64Min", "h:-9223372036854775808", "h", INT64_MIN},
                    ConnectCase{"LoneSign", "h:-", "h", 0},
                    ConnectCase{"LonePlus", "h:+", "h", 0},
                    ConnectCase{"TwoSigns", "h:+-5", "h", 0},
                    ConnectCase{"OtherCharacter", "h:80a", "h", 0},
                    ConnectCase{"Blank", "h: 80", "h", 0},
                    ConnectCase{"EmptyHost", ":22", "", 22}),
    [](const testing::TestParamInfo<ConnectCase>& info) { return info.param.name; });

// The attributes come from the same table as in the cases above: tool_name "search" ends up as the
// name attribute, taking precedence over the id "t1".
TEST(BuildEntityTest, UidAndAttributesWithoutParents) {
  const auto entity = build_entity("t1", "Tool", parse_json(R"({"tool_name": "search"})"));
  ASSERT_TRUE(entity.has_value());
  EXPECT_EQ(entity->uid().to_string(), R"(Tool::"t1")");
  EXPECT_EQ(entity->attributes().find("name")->as_string(), "search");
  EXPECT_TRUE(entity->parents().empty());
  // The id is used verbatim.
  const auto quoted = build_entity(R"( "x" )", "User", json::Value());
  // Blanks and quotes around the id survive, so two ids that differ only in these are different
  // entities.
  ASSERT_TRUE(quoted.has_value());
  EXPECT_EQ(quoted->uid().id(), R"( "x" )");
  // A namespaced type is valid for building, although it has no attribute table of its own.
  EXPECT_TRUE(build_entity("a", "ns::Agent", json::Value()).has_value());
}

TEST(BuildEntityTest, InvalidTypeNames) {
  // A blank inside, an empty name, a trailing separator and a leading digit each break the
  // identifier syntax of a type name.
  for (const char* type : {"Us er", "", "User::", "1User"}) {
    const auto entity = build_entity("x", type, json::Value());
    // This must be fatal, since the next lines read the error, which exists only on failure.
    ASSERT_FALSE(entity.has_value()) << type;
    EXPECT_EQ(entity.error().kind(), AuthzErrorKind::CedarEntity);
    // Only the start of the message is compared, so the detail after the quoted type name may
    // change without breaking the test.
    EXPECT_TRUE(entity.error().message().starts_with("Cedar entity creation error: Invalid entity type '" +
                                                     std::string(type) + "': "))
        << entity.error().message();
  }
}

// The entities of a type that always conforms need no check against the
// schema: whatever the attribute object, the check could not refuse them.
TEST(ConformingTypesTest, EveryVocabularyTypeConformsWhateverItsAttributes) {
  const auto schema = build_cedar_schema();
  ASSERT_TRUE(schema.has_value());
  // The set is computed once from the schema and then asked by type name.
  const ConformingTypes conforming(*schema);
  // The four texts cover all keys present, none present, no object at all, and values of the wrong
  // kind, where the fallbacks and the filtering of set elements must still give something the
  // schema accepts.
  const char* attribute_objects[] = {kEverything, "{}", "null", R"({"risk_level": "high", "capabilities": [1, "x"]})"};
  for (const cedar::EntityTypeSchema& type : schema->entity_types()) {
    EXPECT_TRUE(conforming.contains(type.name)) << type.name;
    for (const char* attributes : attribute_objects) {
      // The id holds a colon and a number, so a Connect entity without host and port attributes
      // would get host "id" and port 1 from it.
      auto entity = build_entity("id:1", type.name, parse_json(attributes));
      ASSERT_TRUE(entity.has_value());
      std::vector<cedar::Entity> one{std::move(*entity)};
      const auto checked = cedar::make_entities(std::move(one), *schema);
      // The streamed operands are evaluated only when the check fails, so error() is not called on
      // a successful result.
      EXPECT_TRUE(checked.has_value()) << type.name << " " << attributes << ": " << checked.error().to_string();
    }
  }
  // A name that the schema does not declare must not count as conforming, or its entities would
  // skip a check that could refuse them.
  EXPECT_FALSE(conforming.contains("Undeclared"));
  EXPECT_FALSE(conforming.contains("ns::Agent"));
}

// One declaration and the expected verdict. The verdict is about all possible attribute objects
// together: a single object the schema would refuse is enough for false.
struct ConformanceCase {
  const char* name;
  std::string entity_types;  // the "entityTypes" of a schema document
  bool conforms;             // of its type "T" (table of "Tool" when T is Tool, else the tenant_id table)
};

class AlwaysConformsTest : public testing::TestWithParam<ConformanceCase> {};

TEST_P(AlwaysConformsTest, DecidedFromTheDeclaration) {
  const std::string text =
      R"({"": {"entityTypes": )" + GetParam().entity_types + R"(, "actions": {}}})";
  // The text is parsed by the Cedar schema reader itself, so a malformed row fails at the next
  // check instead of passing as a type that does not conform.
  const auto schema = cedar::Schema::from_json(text);
  ASSERT_TRUE(schema.has_value()) << schema.error().to_string();
  // The checks below read element 0, so a row must declare exactly one type.
  ASSERT_EQ(schema->entity_types().size(), 1U);
  EXPECT_EQ(always_conforms(schema->entity_types()[0]), GetParam().conforms);
  // The set built from a whole schema must agree with the decision made for the single type.
  EXPECT_EQ(ConformingTypes(*schema).contains(schema->entity_types()[0].name), GetParam().conforms);
}

// A Tool with every attribute of its table, risk_level of the given type.
std::string tool_declaration(std::string_view risk_level_type) {
  // An attribute without "required": false is required in Cedar. The type can still conform,
  // because the table supplies name, risk_level and requires_approval in any case, from the id, 1
  // and false; the optional ones may be left out. With "String" as the argument, the integer
  // written for risk_level no longer fits.
  return R"({"Tool": {"shape": {"type": "Record", "attributes": {"name": {"type": "String"}, )"
         R"("description": {"type": "String", "required": false}, "category": {"type": "String", "required": false}, )"
         R"("risk_level": {"type": ")" +
         std::string(risk_level_type) +
         R"("}, "requires_approval": {"type": "Boolean"}, "tenant_id": {"type": "String", "required": false}}}}})";
}

// A type conforms when each attribute its table can write is declared with the matching kind, and
// each required attribute is certain to be written. NoTenant fails because a request may carry a
// tenant_id that the type does not declare. RequiredWithoutFallback fails because a request may
// lack it and nothing replaces it, and RequiredUnknown because no table row writes x. Enumerated
// fails because such a type admits only the listed ids, whatever the attributes are.
INSTANTIATE_TEST_SUITE_P(
    Entities, AlwaysConformsTest,
    testing::Values(
        ConformanceCase{"TenantOnly",
                        R"({"T": {"shape": {"type": "Record", "attributes": {)"
                        R"("tenant_id": {"type": "String", "required": false}}}}})",
                        true},
        ConformanceCase{"NoTenant", R"({"T": {}})", false},
        ConformanceCase{"TenantOfOtherKind",
                        R"({"T": {"shape": {"type": "Record", "attributes": {"tenant_id": {"type": "Long"}}}}})", false},
        ConformanceCase{"RequiredWithoutFallback",
                        R"({"T": {"shape": {"type": "Record", "attributes": {"tenant_id": {"type": "String"}}}}})",
                        false},
        ConformanceCase{"RequiredUnknown",
                        R"({"T": {"shape": {"type": "Record", "attributes": {)"
                        R"("tenant_id": {"type": "String", "required": false}, "x": {"type": "Long"}}}}})",
                        false},
        ConformanceCase{"Enumerated", R"({"T": {"enum": ["a"]}})", false},
        ConformanceCase{"ToolAllRows", tool_declaration("Long"), true},
        ConformanceCase{"ToolRiskAsString", tool_declaration("String"), false},
        ConformanceCase{"AgentSetOfLongs",
                        R"({"Agent": {"shape": {"type": "Record", "attributes": {)"
                        R"("allowed_tools": {"type": "Set", "element": {"type": "Long"}, "required": false}}}}})",
                        false}),
    [](const testing::TestParamInfo<ConformanceCase>& info) { return info.param.name; });

}  // namespace
}  // namespace halvern
