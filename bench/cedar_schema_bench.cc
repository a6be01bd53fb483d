// Cost of schemas in the authorization path, on a schema of the system's
// vocabulary shape: 24 entity types with 120 optional or required String,
// Long, Boolean and Set-of-String attributes, and 26 actions each applying
// to a few principal and resource types.
//
// - schema/build: reading the schema document (once per policy evaluator);
// - entities/two_with_schema: what every request pays: the principal and
//   resource entities checked against the schema, plus the schema's action
//   entities, into one store;
// - entities/check_two: the conformance check of the two entities alone;
// - entities/two_without_schema: the same store without the schema, for
//   comparison;
// - authorize/ten_policies: one authorization over ten policies with that
//   store, the work the schema check sits next to.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "cedar/authorizer.h"
#include "cedar/entities.h"
#include "cedar/policy_set.h"
#include "cedar/request.h"
#include "cedar/schema.h"
#include "cedar/schema/conformance.h"
#include "cedar/schema_data.h"

namespace halvern::cedar {
namespace {

// The attribute types the vocabulary needs; attribute_type turns each into its schema JSON, so a
// new enumerator needs a case there.
enum class Kind { String, Long, Boolean, StringSet };

// The name is a view and owns nothing; the table below fills it from string literals, which live
// as long as the program.
struct AttributeSpec {
  std::string_view name;
  Kind kind;
  // Optional unless the table says otherwise, so only the required attributes carry a third value,
  // as in {"host", S, true}.
  bool required = false;
};

struct TypeSpec {
  std::string_view name;
  std::vector<AttributeSpec> attributes;
};

// Short names that keep each attribute of the table below to a few characters.
constexpr Kind S = Kind::String;
constexpr Kind L = Kind::Long;
constexpr Kind B = Kind::Boolean;
constexpr Kind SS = Kind::StringSet;

// The vocabulary's entity types and attributes.
const std::vector<TypeSpec>& entity_types() {
  // Built on the first call and shared by reference afterwards, so callers must not expect a copy
  // of their own. The attributes that request_entities fills in have to agree with the Agent and
  // Tool rows here in name and type.
  static const std::vector<TypeSpec> types = {
      {"User", {{"department", S}, {"level", L}, {"role", S}, {"email", S}, {"tenant_id", S}}},
      {"Group", {{"name", S}, {"description", S}}},
      {"Role", {{"name", S}, {"permissions", SS}}},
      {"Agent",
       {{"name", S}, {"provider", S}, {"model", S}, {"capabilities", SS}, {"trust_level", L}, {"trust_state", S},
        {"owner", S}, {"tenant_id", S}, {"max_tokens", L}, {"allowed_tools", SS}, {"authority_class", S, true}}},
      {"Service", {{"client_id", S}, {"service_name", S}, {"scopes", SS}, {"tenant_id", S}, {"environment", S}}},
      {"Bot", {{"bot_type", S}, {"owner", S}, {"rate_limit", L}, {"tenant_id", S}}},
      {"Resource", {{"status", S}, {"owner", S}, {"type", S}, {"tenant_id", S}, {"classification", S}}},
      {"Tool",
       {{"name", S}, {"description", S}, {"category", S}, {"risk_level", L}, {"requires_approval", B},
        {"allowed_principals", SS}, {"tenant_id", S}}},
      {"API", {{"endpoint", S}, {"method", S}, {"service", S}, {"owner", S}, {"rate_limit", L}, {"tenant_id", S}}},
      {"Document",
       {{"name", S}, {"status", S}, {"owner", S}, {"type", S}, {"classification", S}, {"tenant_id", S}}},
      {"File", {{"path", S}, {"owner", S}, {"mime_type", S}, {"size", L}, {"tenant_id", S}}},
      {"Database", {{"name", S}, {"table", S}, {"owner", S}, {"tenant_id", S}}},
      {"Model",
       {{"name", S}, {"provider", S}, {"version", S}, {"capabilities", SS}, {"cost_tier", L}, {"tenant_id", S}}},
      {"Memory", {{"name", S}, {"type", S}, {"owner", S}, {"tenant_id", S}}},
      {"Conversation", {{"owner", S}, {"participants", SS}, {"status", S}, {"tenant_id", S}}},
      {"Prompt", {{"name", S}, {"category", S}, {"owner", S}, {"tenant_id", S}}},
      {"Workflow", {{"name", S}, {"owner", S}, {"status", S}, {"tenant_id", S}}},
      {"Secret", {{"name", S}, {"type", S}, {"owner", S}, {"tenant_id", S}}},
      {"Webhook", {{"url", S}, {"owner", S}, {"events", SS}, {"tenant_id", S}}},
      {"Photo", {{"status", S}, {"owner", S}, {"album", S}}},
      {"Album", {{"name", S}, {"owner", S}}},
      {"Connect",
       {{"host", S, true}, {"port", L, true}, {"scheme", S}, {"resolved_ip", S}, {"is_ip_literal", B}}},
      {"Intent",
       {{"objective", S, true}, {"category", S, true}, {"risk_level", L}, {"justification", S},
        {"parent_intent_id", S}, {"human_approved", B}, {"approved_by", S}, {"tenant_id", S},
        {"expected_actions", SS}, {"expected_resources", SS}}},
      {"IntentCategory",
       {{"name", S, true}, {"description", S}, {"max_risk_level", L}, {"requires_justification", B},
        {"requires_approval", B}, {"allowed_actions", SS}, {"allowed_resources", SS}, {"tenant_id", S}}},
  };
  return types;
}

// Gives the schema JSON of one attribute: {"trust_level", L} becomes {"type": "Long", "required":
// false}, and a StringSet nests a String element type inside a Set.
json::Value attribute_type(const AttributeSpec& attribute) {
  json::Object type;
  // There is no default case: a kind without a case of its own would leave the object with no
  // "type" at all.
  switch (attribute.kind) {
    case Kind::String: type.set("type", "String"); break;
    case Kind::Long: type.set("type", "Long"); break;
    case Kind::Boolean: type.set("type", "Boolean"); break;
    case Kind::StringSet: {
      json::Object element;
      element.set("type", "String");
      type.set("type", "Set");
      type.set("element", std::move(element));
      break;
    }
  }
  // Written even when false, because a Cedar JSON schema takes an attribute without this key as
  // required.
  type.set("required", attribute.required);
  return type;
}

json::Value name_list(std::initializer_list<std::string_view> names) {
  json::Array list;
  for (std::string_view name : names) list.emplace_back(name);
  return list;
}

// The vocabulary-shaped schema document: {"": {"entityTypes", "actions"}}.
json::Value vocabulary_document() {
  json::Object entity_types_json;
  for (const TypeSpec& type : entity_types()) {
    json::Object attributes;
    for (const AttributeSpec& attribute : type.attributes) {
      attributes.set(std::string(attribute.name), attribute_type(attribute));
    }
    json::Object shape;
    shape.set("type", "Record");
    shape.set("attributes", std::move(attributes));
    json::Object declaration;
    declaration.set("shape", std::move(shape));
    entity_types_json.set(std::string(type.name), std::move(declaration));
  }
  // These lists are named variables, so the arrays behind them last until the function returns and
  // every action can reuse them. Each name must also be a declared entity type above.
  const std::initializer_list<std::string_view> principals = {"User", "Group", "Role", "Agent", "Service", "Bot"};
  const std::initializer_list<std::string_view> resources = {"Resource", "Tool",   "API",    "Document",    "File",
                                                              "Database", "Model", "Memory", "Conversation"};
  // The size is spelled out: one name too many does not compile, but one too few leaves an empty
  // name at the end, which would become an action of its own.
  const std::array<std::string_view, 26> actions = {
      "create", "read",      "update",    "delete",  "write",         "execute",        "invoke",
      "tunnel", "list",      "search",    "chat",    "generate",      "embed",          "summarize",
      "analyze", "stream",   "subscribe", "approve", "review",        "use",            "declare_intent",
      "delegate_intent", "escalate_intent", "approve_intent", "revoke_intent", "execute_with_intent"};
  json::Object actions_json;
  // Every action gets the same 6 principal types and 9 resource types, so one action allows 54
  // pairs and the 26 together 1,404. Lengthening either list therefore adds to all the actions at
  // once.
  for (std::string_view action : actions) {
    json::Object applies_to;
    applies_to.set("principalTypes", name_list(principals));
    applies_to.set("resourceTypes", name_list(resources));
    json::Object declaration;
    declaration.set("appliesTo", std::move(applies_to));
    actions_json.set(std::string(action), std::move(declaration));
  }
  json::Object ns;
  ns.set("entityTypes", std::move(entity_types_json));
  ns.set("actions", std::move(actions_json));
  json::Object document;
  document.set("", std::move(ns));
  return document;
}

// Copies each item into a string of its own, so the set does not depend on the views passed in.
Value string_set(std::initializer_list<std::string_view> items) {
  std::vector<Value> values;
  for (std::string_view item : items) values.push_back(Value::of_string(std::string(item)));
  return Value::of_set(std::move(values));
}

// The two entities of a request, as the system builds them: an Agent
// principal and a Tool resource.
std::vector<Entity> request_entities() {
  // Sets 6 of the 11 attributes declared for Agent. authority_class has to stay, being the only
  // required one; the others may be absent, but one that is present must have the declared type,
  // such as a Long for trust_level.
  Entity agent(*EntityUid::make("Agent", "agent-7"),
               Record({{"name", Value::of_string("agent-7")},
                       {"trust_level", Value::of_long(3)},
                       {"authority_class", Value::of_string("Constrained")},
                       {"capabilities", string_set({"search", "summarize"})},
                       {"allowed_tools", string_set({"web_search", "calculator", "calendar"})},
                       {"tenant_id", Value::of_string("00000000-0000-0000-0000-000000000001")}}),
               {});
  // Sets 4 of the 7 attributes declared for Tool, none of which is required. The name matters to
  // the policies below: the first one looks it up in the agent's allowed_tools.
  Entity tool(*EntityUid::make("Tool", "web_search"),
              Record({{"name", Value::of_string("web_search")},
                      {"risk_level", Value::of_long(2)},
                      {"requires_approval", Value::of_bool(false)},
                      {"tenant_id", Value::of_string("00000000-0000-0000-0000-000000000001")}}),
              {});
  return {std::move(agent), std::move(tool)};
}

// One schema shared by the benchmarks that need it. They call this before their timed loops, so
// the first caller pays for the build outside its measurement.
const Schema& vocabulary_schema() {
  static const Schema schema = [] {
    auto read = Schema::from_json(vocabulary_document());
    if (!read) {
      std::cerr << "vocabulary schema refused: " << read.error().to_string() << "\n";
      // No benchmark state is at hand here to report the error to, and the callers take a
      // reference that must refer to a real schema, so a refusal ends the program.
      std::abort();
    }
    return std::move(*read);
  }();
  return schema;
}

void BM_SchemaBuild(benchmark::State& state) {
  // Prepared once, so the timing starts from a JSON value already in memory: it covers neither
  // assembling the document nor reading JSON text.
  const json::Value document = vocabulary_document();
  for (auto _ : state) {
    auto schema = Schema::from_json(document);
    benchmark::DoNotOptimize(schema);
  }
}
// The names given here replace the function names in the results, and their common prefixes let a
// filter such as "entities/" select a whole group.
BENCHMARK(BM_SchemaBuild)->Name("schema/build");

void BM_TwoEntitiesWithSchema(benchmark::State& state) {
  const Schema& schema = vocabulary_schema();
  // Constant and made before the loop, so each iteration starts from the same two entities, and
  // building their attributes is not timed.
  const std::vector<Entity> entities = request_entities();
  for (auto _ : state) {
    auto store = make_entities(entities, schema);
    if (!store) state.SkipWithError(store.error().to_string().c_str());
    benchmark::DoNotOptimize(store);
  }
}
BENCHMARK(BM_TwoEntitiesWithSchema)->Name("entities/two_with_schema");

// The conformance check alone, without building a store.
void BM_CheckTwoEntities(benchmark::State& state) {
  const Schema& schema = vocabulary_schema();
  const std::vector<Entity> entities = request_entities();
  for (auto _ : state) {
    // One iteration checks both entities, so the figure is for the pair and can be set directly
    // against entities/two_with_schema; the rest of that time goes to building the store and its
    // action entities.
    for (const Entity& entity : entities) {
      auto mismatch = internal::entity_mismatch(entity, schema);
      benchmark::DoNotOptimize(mismatch);
    }
  }
}
BENCHMARK(BM_CheckTwoEntities)->Name("entities/check_two");

void BM_TwoEntitiesWithoutSchema(benchmark::State& state) {
  // The same entities as in the run with the schema, so the difference between the two results
  // comes from the schema alone.
  const std::vector<Entity> entities = request_entities();
  for (auto _ : state) {
    auto store = Entities::make(entities);
    benchmark::DoNotOptimize(store);
  }
}
BENCHMARK(BM_TwoEntitiesWithoutSchema)->Name("entities/two_without_schema");

// For agent-7 invoking web_search, three of the ten match by scope: the first permit and the two
// forbids that leave the action open. The permit holds, since trust_level 3 >= risk_level 2 and
// allowed_tools contains web_search. Neither forbid does, as requires_approval is false and
// authority_class is "Constrained", so the decision is an allow. The "has" tests come before the
// attribute is read, because reading an absent attribute is an error in Cedar.
constexpr std::string_view kPolicies = R"(
permit(principal is Agent, action == Action::"invoke", resource is Tool)
  when { principal.trust_level >= resource.risk_level && principal.allowed_tools.contains(resource.name) };
forbid(principal, action, resource) when { resource has requires_approval && resource.requires_approval };
permit(principal == User::"alice", action in [Action::"read", Action::"list"], resource);
permit(principal is Service, action == Action::"execute", resource is API);
forbid(principal is Agent, action, resource) when { principal.authority_class == "Revoked" };
permit(principal, action == Action::"chat", resource is Model) when { principal has tenant_id };
permit(principal is Agent, action == Action::"read", resource is Document) when { principal.trust_level > 1 };
forbid(principal, action == Action::"delete", resource) unless { principal has level && principal.level > 5 };
permit(principal is Bot, action == Action::"invoke", resource is Webhook);
permit(principal is Agent, action == Action::"use", resource is Secret) when { context.mfa == true };
)";

// Parsing, the schema check and the building of the store all happen before the loop, leaving only
// the decision to be timed. The store holds the schema's action entities besides the two of the
// request, as it would on the real path.
void BM_AuthorizeTenPolicies(benchmark::State& state) {
  auto policies = PolicySet::parse(kPolicies);
  auto entities = make_entities(request_entities(), vocabulary_schema());
  // Both results are tested before either is dereferenced in the loop.
  if (!policies || !entities) {
    state.SkipWithError("setup failed");
    return;
  }
  // Built without a context. Only the last policy reads one, and its scope asks for the action
  // "use", so this request does not get as far as its condition. A policy that matches "invoke"
  // and reads the context would need one supplied here.
  Request request(*EntityUid::make("Agent", "agent-7"), *EntityUid::make("Action", "invoke"),
                  *EntityUid::make("Tool", "web_search"));
  for (auto _ : state) {
    Response response = is_authorized(request, *policies, *entities);
    benchmark::DoNotOptimize(response);
  }
}
BENCHMARK(BM_AuthorizeTenPolicies)->Name("authorize/ten_policies");

}  // namespace
}  // namespace halvern::cedar

// Defines main, so it has to stand outside the namespaces; the benchmarks have registered
// themselves by the time it runs.
BENCHMARK_MAIN();
