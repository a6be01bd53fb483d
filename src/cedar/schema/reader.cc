// Entity type and action declarations of a JSON schema (see reader.h).
//
// An entity type is either enumerated ({"enum": [ids], "annotations"}) or
// has "memberOfTypes", "shape" (a record type) and "tags". An action has
// "memberOf" (action groups as {"id", "type"?}), "appliesTo"
// ({"principalTypes", "resourceTypes", "context"}) and "annotations"; null
// stands for an absent "memberOf" or "appliesTo", and an action without
// "appliesTo" applies to nothing. Tested by tests/cedar/schema_reader_test.cc.
#include "cedar/schema/reader.h"

#include <algorithm>
#include <functional>

#include "cedar/schema/declarations.h"
#include "cedar/schema/json_fields.h"
#include "cedar/schema/type_resolver.h"
#include "platform/text_map.h"

namespace halvern::cedar::internal {

namespace {

// std::unique drops only adjacent equals, so the sort has to come first. The input order is lost:
// {b, a, b} becomes {a, b}.
template <typename T>
void sort_unique(std::vector<T>& items) {
  std::sort(items.begin(), items.end());
  items.erase(std::unique(items.begin(), items.end()), items.end());
}

// Names in order of first appearance, without repeats (checked by hash, so
// that long lists stay linear).
class UniqueNames {
 public:
  void add(std::string name) {
    // insert() reports whether the name is new and runs before the move, while name is still
    // intact. Adding x, y, x leaves names_ as {x, y}.
    if (seen_.insert(name).second) names_.push_back(std::move(name));
  }
  // Rvalue-qualified because it empties the object: callers write std::move(types).take() and are
  // done with it.
  [[nodiscard]] std::vector<std::string> take() && { return std::move(names_); }

 private:
  std::vector<std::string> names_;
  TextSet<> seen_;
};

// Entity type names listed in a JSON array, resolved; in order, without repeats.
Result<std::vector<std::string>> entity_type_list(const json::Value& json, std::string_view ns,
                                                  const TypeResolver& resolver) {
  HALVERN_ASSIGN_OR_RETURN(const json::Array* names, as_sequence(json));
  UniqueNames types;
  for (const json::Value& name_json : *names) {
    HALVERN_ASSIGN_OR_RETURN(std::string name, as_string(name_json));
    HALVERN_ASSIGN_OR_RETURN(std::string type, resolver.entity_type_name(name, ns));
    // Repeats are judged on resolved names, not on the text: in namespace NS that declares User,
    // the list ["User", "NS::User"] resolves to NS::User twice and keeps it once.
    types.add(std::move(type));
  }
  return std::move(types).take();
}

// Reads one document's declarations into SchemaTables. Each step stops at its first error, and
// run() hands the tables out only at its end, so a caller never gets partly filled ones.
class SchemaReader {
 public:
  SchemaReader(const Declarations& declarations, const SchemaLimits& limits)
      : declarations_(declarations), resolver_(declarations, limits) {}

  Result<std::shared_ptr<const SchemaTables>> run() {
    // Must come first: shapes, tags and contexts may name common types, and the resolver fails on
    // a common type that is not resolved yet.
    HALVERN_RETURN_IF_ERROR(resolver_.resolve_common_types());
    auto tables = std::make_shared<SchemaTables>();
    for (const EntityTypeDeclaration& declaration : declarations_.entity_types) {
      HALVERN_ASSIGN_OR_RETURN(EntityTypeSchema entity_type, read_entity_type(declaration));
      tables->entity_types.push_back(std::move(entity_type));
    }
    for (const ActionDeclaration& declaration : declarations_.actions) {
      HALVERN_ASSIGN_OR_RETURN(ActionSchema action, read_action(declaration));
      tables->actions.push_back(std::move(action));
    }
    // check_action_cycles finds parents through action_index, so the indexes are filled before it
    // runs, and only once all actions are in.
    tables->index();
    HALVERN_RETURN_IF_ERROR(check_action_cycles(*tables));
    return tables;
  }

 private:
  Result<EntityTypeSchema> read_entity_type(const EntityTypeDeclaration& declaration) {
    const json::Object& json = *declaration.json;
    HALVERN_RETURN_IF_ERROR(check_fields(json, {"memberOfTypes", "shape", "tags", "enum", "annotations"}));
    EntityTypeSchema entity_type;
    entity_type.name = declaration.name;
    if (const json::Value* annotations = json.find("annotations")) {
      HALVERN_ASSIGN_OR_RETURN(entity_type.annotations, read_annotations(*annotations));
    }
    if (const json::Value* ids = json.find("enum")) {
      // Besides its ids an enumerated type may carry only annotations. Without this test the early
      // return below would silently drop a shape or tags given next to "enum".
      for (std::string_view other : {"memberOfTypes", "shape", "tags"}) {
        if (json.contains(other)) return std::unexpected(schema_error("unexpected field: " + std::string(other)));
      }
      HALVERN_ASSIGN_OR_RETURN(entity_type.enum_ids, enum_ids(*ids));
      // NameTable needs distinct names, which enum_ids() ensures, and gives each its position in
      // the list: ["a", "b", "a"] yields the ids {a, b}, and find("b") is 1.
      entity_type.enum_id_index = NameTable(entity_type.enum_ids);
      return entity_type;
    }
    if (const json::Value* parents = json.find("memberOfTypes")) {
      HALVERN_ASSIGN_OR_RETURN(entity_type.parent_types, entity_type_list(*parents, declaration.ns, resolver_));
      // entity_type_list has already removed repeats, so here only the ordering changes.
      sort_unique(entity_type.parent_types);
    }
    if (const json::Value* shape = json.find("shape")) {
      HALVERN_ASSIGN_OR_RETURN(SchemaType shape_type, resolver_.type(*shape, declaration.ns));
      // The test is on the resolved kind, so a shape that merely names a common type passes when
      // that type is a record.
      if (shape_type.kind() != SchemaType::Kind::Record) {
        return std::unexpected(schema_error("Shape for entity type " + declaration.name +
                                            " is declared with a type other than `Record`"));
      }
      entity_type.shape = shape_type.record();
    }
    if (const json::Value* tags = json.find("tags")) {
      HALVERN_ASSIGN_OR_RETURN(entity_type.tags, resolver_.type(*tags, declaration.ns));
    }
    return entity_type;
  }

  static Result<std::vector<std::string>> enum_ids(const json::Value& json) {
    HALVERN_ASSIGN_OR_RETURN(const json::Array* list, as_sequence(json));
    // An enumeration needs at least one id, whereas entity_type_list lets an empty array through.
    if (list->empty()) {
      return std::unexpected(schema_error("the vector provided was empty, NonEmpty needs at least one element"));
    }
    UniqueNames ids;
    for (const json::Value& id : *list) {
      HALVERN_ASSIGN_OR_RETURN(std::string text, as_string(id));
      ids.add(std::move(text));
    }
    return std::move(ids).take();
  }

  Result<ActionSchema> read_action(const ActionDeclaration& declaration) {
    const json::Object& json = *declaration.json;
    HALVERN_RETURN_IF_ERROR(check_fields(json, {"attributes", "appliesTo", "memberOf", "annotations"}));
    if (optional_field(json, "attributes", true) != nullptr) {
      return std::unexpected(schema_error("unsupported feature used in schema: action declared with attributes: [" +
                                          std::string(declaration.uid.id()) + "]"));
    }
    // An action without "appliesTo" keeps these empty type lists, which is how it applies to
    // nothing. context is not named here and keeps its default unless read_applies_to sets it.
    ActionSchema action{.uid = declaration.uid,
                        .parents = {},
                        .principal_types = {},
                        .resource_types = {},
                        .annotations = {},
                        .principal_type_index = {},
                        .resource_type_index = {}};
    if (const json::Value* annotations = json.find("annotations")) {
      HALVERN_ASSIGN_OR_RETURN(action.annotations, read_annotations(*annotations));
    }
    if (const json::Value* member_of = optional_field(json, "memberOf", true)) {
      HALVERN_ASSIGN_OR_RETURN(const json::Array* groups, as_sequence(*member_of));
      for (const json::Value& group : *groups) {
        HALVERN_ASSIGN_OR_RETURN(EntityUid parent, action_group(group, declaration.ns));
        action.parents.push_back(std::move(parent));
      }
      // Different spellings can give the same group: {"id": "g"} and {"id": "g", "type": "Action"}
      // resolve to one uid, which must appear once among the parents.
      sort_unique(action.parents);
    }
    if (const json::Value* applies_to = optional_field(json, "appliesTo", true)) {
      HALVERN_RETURN_IF_ERROR(read_applies_to(*applies_to, declaration, action));
    }
    return action;
  }

  // Fills action in place. On an error some fields may already be set; read_action then returns
  // the error and drops the action.
  Result<void> read_applies_to(const json::Value& json, const ActionDeclaration& declaration, ActionSchema& action) {
    HALVERN_ASSIGN_OR_RETURN(const json::Object* applies_to, as_map(json, "struct ApplySpec"));
    HALVERN_RETURN_IF_ERROR(check_fields(*applies_to, {"resourceTypes", "principalTypes", "context"}));
    // Once "appliesTo" is given, both lists must be present, though either may be empty; only
    // "context" is optional.
    HALVERN_ASSIGN_OR_RETURN(const json::Value* resources, required_field(*applies_to, "resourceTypes"));
    HALVERN_ASSIGN_OR_RETURN(const json::Value* principals, required_field(*applies_to, "principalTypes"));
    HALVERN_ASSIGN_OR_RETURN(action.resource_types, entity_type_list(*resources, declaration.ns, resolver_));
    HALVERN_ASSIGN_OR_RETURN(action.principal_types, entity_type_list(*principals, declaration.ns, resolver_));
    // The lists are free of repeats, as NameTable requires. Positions in each index match its
    // list, so the lists must not be reordered after this.
    action.principal_type_index = NameTable(action.principal_types);
    action.resource_type_index = NameTable(action.resource_types);
    if (const json::Value* context = applies_to->find("context")) {
      HALVERN_ASSIGN_OR_RETURN(SchemaType context_type, resolver_.type(*context, declaration.ns));
      if (context_type.kind() != SchemaType::Kind::Record) {
        return std::unexpected(schema_error("Context for action " + declaration.uid.to_string() +
                                            " is declared with a type other than `Record`"));
      }
      action.context = std::move(context_type);
    }
    return {};
  }

  // {"id": ..., "type"?: ...}: the action group, declared in the action's own
  // namespace or in the empty one; "type" defaults to `Action`.
  Result<EntityUid> action_group(const json::Value& json, std::string_view ns) const {
    HALVERN_ASSIGN_OR_RETURN(const json::Object* object, as_map(json, "struct ActionEntityUID"));
    HALVERN_RETURN_IF_ERROR(check_fields(*object, {"id", "type"}));
    HALVERN_ASSIGN_OR_RETURN(const json::Value* id_json, required_field(*object, "id"));
    HALVERN_ASSIGN_OR_RETURN(std::string id, as_string(*id_json));
    std::string type = "Action";
    if (const json::Value* type_json = object->find("type")) {
      HALVERN_ASSIGN_OR_RETURN(type, as_string(*type_json));
    }
    std::vector<std::string> candidates;
    // The nearest declaration wins: in namespace NS, {"id": "g"} is looked up as NS::Action::"g"
    // and then as Action::"g". A type that already contains "::" has one candidate only.
    if (type.find("::") == std::string::npos && !ns.empty()) candidates.push_back(qualify(ns, type));
    candidates.push_back(type);
    for (const std::string& candidate : candidates) {
      // When make() fails for a candidate, its error is dropped and the next one is tried, so such
      // a group ends up reported as undeclared.
      auto uid = EntityUid::make(candidate, id);
      if (uid && declarations_.action_index.contains(*uid)) return std::move(*uid);
    }
    // The message shows the nearest candidate even when the empty namespace was searched too.
    std::string shown = candidates.front() + "::" + quote_string(id);
    return std::unexpected(schema_error("undeclared action: " + shown));
  }

  // Walks the groups of each action with an explicit stack; meeting an action
  // that is still on the path is a cycle.
  static Result<void> check_action_cycles(const SchemaTables& tables) {
    // An action is OnPath exactly while it has an entry in path, and Done once all its groups have
    // been walked without meeting a cycle. Done actions are not walked again, so each parent link
    // is followed once.
    enum class Mark : std::uint8_t { Unvisited, OnPath, Done };
    std::vector<Mark> marks(tables.actions.size(), Mark::Unvisited);
    for (std::size_t start = 0; start < tables.actions.size(); ++start) {
      if (marks[start] != Mark::Unvisited) continue;
      std::vector<std::pair<std::size_t, std::size_t>> path{{start, 0}};  // action, next parent
      marks[start] = Mark::OnPath;
      while (!path.empty()) {
        auto& [current, next] = path.back();
        const std::vector<EntityUid>& parents = tables.actions[current].parents;
        if (next == parents.size()) {
          marks[current] = Mark::Done;
          path.pop_back();
          continue;
        }
        // The result is not compared with end(): action_group accepted only declared actions, and
        // run() has read and indexed them all. next is advanced inside the path entry, so the walk
        // resumes at the following parent when it comes back here.
        std::size_t parent = tables.action_index.find(parents[next++])->second;
        // With A in B and B in A, the walk from A pushes B, whose parent A is still OnPath, so the
        // error names A. An action that lists itself is caught the same way, being marked before
        // its parents are read.
        if (marks[parent] == Mark::OnPath) {
          return std::unexpected(schema_error("cycle in action hierarchy containing `" +
                                              tables.actions[parent].uid.to_string() + "`"));
        }
        // A Done parent is simply passed over. If A is in B and C, and both are in D, D is Done by
        // the time the second one reaches it, which is no cycle.
        if (marks[parent] == Mark::Unvisited) {
          marks[parent] = Mark::OnPath;
          // This may reallocate path and leave current and next dangling, so neither may be used
          // after it.
          path.emplace_back(parent, 0);
        }
      }
    }
    return {};
  }

  const Declarations& declarations_;
  TypeResolver resolver_;
};

}  // namespace

Result<std::shared_ptr<const SchemaTables>> read_schema(const json::Value& document, const SchemaLimits& limits) {
  HALVERN_ASSIGN_OR_RETURN(Declarations declarations, read_declarations(document));
  // The reader and its resolver refer to declarations without owning them; the local outlives this
  // temporary reader.
  return SchemaReader(declarations, limits).run();
}

}  // namespace halvern::cedar::internal
