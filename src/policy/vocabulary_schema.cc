// The vocabulary tables and the document built from them.
//
// Each entity type lists its attributes in document order; the attributes
// after the core ones are those the request entity builder sets and the core
// vocabulary lacks (see vocabulary_schema.h). Tests:
// tests/policy/vocabulary_schema_test.cc.
#include "policy/vocabulary_schema.h"

#include <initializer_list>
#include <string_view>

namespace halvern {
namespace {

// The value kinds a table row can declare. attribute_type() turns each one into Cedar JSON, so a
// new kind needs its own case there.
enum class AttributeKind { String, Long, Boolean, StringSet };

struct AttributeRow {
  std::string_view name;
  AttributeKind kind;
  // False unless a row gives a third value: {"level", L} is optional, while {"port", L, true} must
  // be present on each entity of its type.
  bool required = false;
};

struct EntityTypeRow {
  std::string_view name;
  // An initializer_list refers to its elements without owning them, so a row must not outlive the
  // braced table it was written in.
  std::initializer_list<AttributeRow> attributes;
};

// Short names that keep the rows of the table below readable.
constexpr AttributeKind S = AttributeKind::String;
constexpr AttributeKind L = AttributeKind::Long;
constexpr AttributeKind B = AttributeKind::Boolean;
constexpr AttributeKind SS = AttributeKind::StringSet;

// An entity may carry only the attributes its type lists, each with the listed kind. Connect, for
// instance, has no tenant_id, so a Connect entity with one would not conform. Three attributes are
// required: authority_class on Agent, and host and port on Connect. Changing a kind, or requiring
// an attribute for which the request entity builder has no fallback, makes always_conforms() false
// for that type, and its entities then need the check against the schema on each request.
const std::initializer_list<EntityTypeRow> kEntityTypes = {
    {"User", {{"department", S}, {"level", L}, {"role", S}, {"email", S}, {"tenant_id", S}}},
    {"Group", {{"name", S}, {"description", S}, {"tenant_id", S}}},
    {"Role", {{"name", S}, {"permissions", SS}, {"tenant_id", S}}},
    {"Agent",
     {{"name", S}, {"provider", S}, {"model", S}, {"capabilities", SS}, {"trust_level", L}, {"trust_state", S},
      {"owner", S}, {"tenant_id", S}, {"max_tokens", L}, {"allowed_tools", SS}, {"authority_class", S, true}}},
    {"Service",
     {{"client_id", S}, {"service_name", S}, {"scopes", SS}, {"tenant_id", S}, {"environment", S}, {"name", S},
      {"owner", S}, {"trust_level", L}}},
    {"Bot", {{"bot_type", S}, {"owner", S}, {"rate_limit", L}, {"tenant_id", S}, {"name", S}, {"trust_level", L}}},
    {"Resource", {{"status", S}, {"owner", S}, {"type", S}, {"tenant_id", S}, {"classification", S}}},
    {"Tool",
     {{"name", S}, {"description", S}, {"category", S}, {"risk_level", L}, {"requires_approval", B},
      {"allowed_principals", SS}, {"tenant_id", S}}},
    {"API",
     {{"endpoint", S}, {"method", S}, {"service", S}, {"owner", S}, {"rate_limit", L}, {"tenant_id", S},
      {"name", S}, {"version", S}}},
    {"Document",
     {{"name", S}, {"status", S}, {"owner", S}, {"type", S}, {"classification", S}, {"tenant_id", S}}},
    {"File",
     {{"path", S}, {"owner", S}, {"mime_type", S}, {"size", L}, {"tenant_id", S}, {"name", S},
      {"classification", S}}},
    {"Database", {{"name", S}, {"table", S}, {"owner", S}, {"tenant_id", S}}},
    {"Model",
     {{"name", S}, {"provider", S}, {"version", S}, {"capabilities", SS}, {"cost_tier", L}, {"tenant_id", S},
      {"max_tokens", L}}},
    {"Memory", {{"name", S}, {"type", S}, {"owner", S}, {"tenant_id", S}}},
    {"Conversation", {{"owner", S}, {"participants", SS}, {"status", S}, {"tenant_id", S}}},
    {"Prompt", {{"name", S}, {"category", S}, {"owner", S}, {"tenant_id", S}}},
    {"Workflow", {{"name", S}, {"owner", S}, {"status", S}, {"tenant_id", S}}},
    {"Secret", {{"name", S}, {"type", S}, {"owner", S}, {"tenant_id", S}}},
    {"Webhook", {{"url", S}, {"owner", S}, {"events", SS}, {"tenant_id", S}}},
    {"Photo", {{"status", S}, {"owner", S}, {"album", S}, {"tenant_id", S}}},
    {"Album", {{"name", S}, {"owner", S}, {"tenant_id", S}}},
    {"Connect",
     {{"host", S, true}, {"port", L, true}, {"scheme", S}, {"resolved_ip", S}, {"is_ip_literal", B}}},
    {"Intent",
     {{"objective", S}, {"category", S}, {"risk_level", L}, {"justification", S}, {"parent_intent_id", S},
      {"human_approved", B}, {"approved_by", S}, {"tenant_id", S}, {"expected_actions", SS},
      {"expected_resources", SS}}},
    {"IntentCategory",
     {{"name", S}, {"description", S}, {"max_risk_level", L}, {"requires_justification", B},
      {"requires_approval", B}, {"allowed_actions", SS}, {"allowed_resources", SS}, {"tenant_id", S}}},
};

// One action with the types it accepts. Both lists name types as plain text, so each entry must be
// spelled exactly like a row name in kEntityTypes.
struct ActionRow {
  std::string_view name;
  std::initializer_list<std::string_view> principal_types;
  std::initializer_list<std::string_view> resource_types;
};

// The two lists of a row combine freely: chat, with three principal types and three resource
// types, permits nine pairs, Agent on Agent among them. A row cannot exclude a single pair; that
// is left to policies or to a separate action. A type may stand on both sides, as Agent does in
// chat and User in escalate_intent. Connect is accepted by tunnel alone, so a new action on
// connections must list it.
const std::initializer_list<ActionRow> kActions = {
    {"create",
     {"User", "Group", "Role", "Agent", "Service", "Bot"},
     {"Resource", "Document", "File", "Database", "Memory", "Conversation", "Prompt", "Workflow", "Webhook"}},
    {"read",
     {"User", "Group", "Role", "Agent", "Service", "Bot"},
     {"Resource", "Tool", "API", "Document", "File", "Database", "Model", "Memory", "Conversation", "Prompt",
      "Workflow", "Secret", "Webhook", "Photo", "Album"}},
    {"update",
     {"User", "Group", "Role", "Agent", "Service", "Bot"},
     {"Resource", "Document", "File", "Database", "Memory", "Conversation", "Prompt", "Workflow", "Webhook"}},
    {"delete",
     {"User", "Group", "Role", "Agent", "Service"},
     {"Resource", "Tool", "Document", "File", "Database", "Memory", "Conversation", "Prompt", "Workflow", "Webhook",
      "Photo", "Album"}},
    {"write",
     {"User", "Group", "Role", "Agent", "Service", "Bot"},
     {"Resource", "Document", "File", "Database", "Memory", "Photo", "Album"}},
    {"execute", {"User", "Agent", "Service", "Bot"}, {"Tool", "API", "Workflow", "Resource"}},
    {"invoke", {"Agent", "Service", "Bot"}, {"Tool", "API", "Webhook", "Workflow"}},
    {"tunnel", {"Agent", "Service", "Bot"}, {"Connect"}},
    {"list",
     {"User", "Agent", "Service", "Bot"},
     {"Resource", "Tool", "API", "Document", "File", "Database", "Model", "Memory", "Conversation", "Prompt",
      "Workflow"}},
    {"search",
     {"User", "Agent", "Service", "Bot"},
     {"Resource", "Document", "File", "Database", "Memory", "Conversation"}},
    {"chat", {"User", "Agent", "Service"}, {"Model", "Conversation", "Agent"}},
    {"generate", {"User", "Agent", "Service"}, {"Model", "Prompt"}},
    {"embed", {"User", "Agent", "Service"}, {"Model", "Document", "Memory"}},
    {"summarize", {"User", "Agent", "Service"}, {"Document", "Conversation", "Model"}},
    {"analyze", {"User", "Agent", "Service"}, {"Document", "Database", "Model", "Conversation"}},
    {"stream", {"User", "Agent", "Service"}, {"Model", "API", "Conversation"}},
    {"subscribe", {"User", "Agent", "Service", "Bot"}, {"Webhook", "Conversation", "Workflow"}},
    {"approve",
     {"User", "Group", "Role", "Agent", "Service"},
     {"Resource", "Document", "Workflow", "Photo", "Album"}},
    {"review",
     {"User", "Group", "Role", "Agent", "Service"},
     {"Resource", "Document", "Workflow", "Photo", "Album"}},
    {"use", {"User", "Agent", "Service", "Bot"}, {"Secret", "API", "Model"}},
    {"declare_intent", {"Agent", "Service", "Bot"}, {"Intent", "IntentCategory"}},
    {"delegate_intent", {"Agent", "Service"}, {"Intent", "Agent"}},
    {"escalate_intent", {"Agent", "Service", "Bot"}, {"Intent", "User"}},
    {"approve_intent", {"User", "Group", "Role"}, {"Intent"}},
    {"revoke_intent", {"User", "Agent", "Service"}, {"Intent"}},
    {"execute_with_intent",
     {"Agent", "Service", "Bot"},
     {"Tool", "API", "Resource", "Document", "Database", "Model"}},
};

// Builds one attribute's declaration. For example, {"scopes", SS} becomes {"type": "Set",
// "element": {"type": "String"}, "required": false}.
json::Value attribute_type(const AttributeRow& row) {
  json::Object type;
  // There is no default case, so a kind without a case of its own would yield a declaration with
  // no "type" key.
  switch (row.kind) {
    case AttributeKind::String: type.set("type", "String"); break;
    case AttributeKind::Long: type.set("type", "Long"); break;
    case AttributeKind::Boolean: type.set("type", "Boolean"); break;
    // A set is the one kind that needs a nested type: Cedar's JSON form wants the type of its
    // elements under "element".
    case AttributeKind::StringSet: {
      type.set("type", "Set");
      json::Object element;
      element.set("type", "String");
      type.set("element", std::move(element));
      break;
    }
  }
  // Written even when false, because Cedar takes an attribute without this key as required.
  // Leaving it out would turn the optional attributes into mandatory ones.
  type.set("required", row.required);
  return type;
}

// Wraps the row's attributes in the record shape Cedar expects of an entity type. No
// "memberOfTypes" and no "tags" are written, so the declared types allow neither parents nor tags,
// which matches the entities the request builder makes. Giving entities a hierarchy would need a
// change here as well as there.
json::Value entity_type(const EntityTypeRow& row) {
  json::Object attributes;
  for (const AttributeRow& attribute : row.attributes) {
    attributes.set(std::string(attribute.name), attribute_type(attribute));
  }
  json::Object shape;
  shape.set("type", "Record");
  shape.set("attributes", std::move(attributes));
  json::Object declaration;
  declaration.set("shape", std::move(shape));
  return declaration;
}

// Copies the names into a JSON array in table order. The size is known beforehand, so one
// reservation covers the appends.
json::Value name_list(std::initializer_list<std::string_view> names) {
  json::Array list;
  list.reserve(names.size());
  for (std::string_view name : names) list.emplace_back(name);
  return list;
}

// Declares only what the action applies to. Without a "memberOf" key the action belongs to no
// action group, so a policy has to name the action itself and cannot reach it through a group.
json::Value action(const ActionRow& row) {
  json::Object applies_to;
  applies_to.set("principalTypes", name_list(row.principal_types));
  applies_to.set("resourceTypes", name_list(row.resource_types));
  json::Object declaration;
  declaration.set("appliesTo", std::move(applies_to));
  return declaration;
}

}  // namespace

// Assembles the document from the inside out: each finished object is moved into its parent, which
// avoids copying the nested tables but leaves the local empty-handed, so nothing may be added to
// it afterwards.
json::Value vocabulary_schema() {
  json::Object entity_types;
  entity_types.reserve(kEntityTypes.size());
  // Types and actions are set in row order, which gives the document its stable order.
  for (const EntityTypeRow& row : kEntityTypes) entity_types.set(std::string(row.name), entity_type(row));
  json::Object actions;
  actions.reserve(kActions.size());
  for (const ActionRow& row : kActions) actions.set(std::string(row.name), action(row));
  json::Object namespace_declaration;
  namespace_declaration.set("entityTypes", std::move(entity_types));
  namespace_declaration.set("actions", std::move(actions));
  json::Object document;
  document.set("", std::move(namespace_declaration));
  return document;
}

// Nothing is checked before the Cedar reader sees the document, so a mistake in the tables above
// surfaces here, as an error when the schema is built.
AuthzResult<cedar::Schema> build_cedar_schema(const json::Value& document) {
  auto schema = cedar::Schema::from_json(document);
  if (!schema) {
    return std::unexpected(
        AuthzError(AuthzErrorKind::CedarEvaluation, "Schema creation error: " + schema.error().to_string()));
  }
  // The dereferenced result is an lvalue, so without the move the schema would be copied into the
  // returned value.
  return std::move(*schema);
}

// The temporary document lives until the call returns. Each call builds and reads the whole
// document again, so callers should keep the schema rather than ask for it per request.
AuthzResult<cedar::Schema> build_cedar_schema() { return build_cedar_schema(vocabulary_schema()); }

}  // namespace halvern
