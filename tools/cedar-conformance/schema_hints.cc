/*
 * Looks through the schema's JSON itself and answers with a reason in words, or with nothing when
 * it finds none. Declarations are looked up together with their namespace, and walk() then goes
 * down a value and its declared type side by side to find entity references and extension values
 * that lack their escape. The request check compares principal and resource types with what the
 * action lists. The schema is held by pointer, so the JSON must outlive the object; without a
 * schema each query comes back empty.
 */
#include "schema_hints.h"

#include <algorithm>

namespace halvern::conformance {

namespace {

// Common types can refer to themselves, and each step through a name or into a nested value
// counts. Past this depth walk() gives up without a reason instead of recursing on.
constexpr int kMaxTypeDepth = 64;

bool is_escape(const json::Value& value, std::string_view key) {
  return value.is_object() && value.find(key) != nullptr;
}

// Passing null through lets lookups be chained, with a single null check at the end.
const json::Value* member(const json::Value* object, std::string_view key) {
  return object == nullptr ? nullptr : object->find(key);
}

std::string string_or_empty(const json::Value* value) {
  return value != nullptr && value->is_string() ? value->as_string() : std::string();
}

// Accepts the bare and the prefixed spelling: both `decimal` and `__cedar::decimal`.
bool is_extension_name(const std::string& name) {
  for (std::string_view extension : {"decimal", "ipaddr", "datetime", "duration"}) {
    if (name == extension || name == "__cedar::" + std::string(extension)) return true;
  }
  return false;
}

bool is_primitive_name(const std::string& name) {
  for (std::string_view primitive : {"String", "Long", "Bool", "Boolean"}) {
    if (name == primitive || name == "__cedar::" + std::string(primitive)) return true;
  }
  return false;
}

}  // namespace

// A schema that is not an object is treated as none, so the other methods can call as_object()
// after a null check alone.
SchemaHints::SchemaHints(const json::Value* schema)
    : schema_(schema != nullptr && schema->is_object() ? schema : nullptr) {}

// In namespace App, `User` becomes `App::User`, while `Other::User` already has a namespace and
// stays as it is. The empty namespace adds nothing.
std::string SchemaHints::qualify(const std::string& ns, const std::string& name) const {
  if (ns.empty() || name.find("::") != std::string::npos) return name;
  return ns + "::" + name;
}

std::optional<SchemaHints::Declared> SchemaHints::entity_type(const std::string& name) const {
  if (schema_ == nullptr) return std::nullopt;
  for (const auto& [ns, body] : schema_->as_object()) {
    const json::Value* types = member(&body, "entityTypes");
    if (types == nullptr || !types->is_object()) continue;
    for (const auto& [type_name, definition] : types->as_object()) {
      // The namespace is returned with the definition because the names inside the definition are
      // relative to it.
      if (qualify(ns, type_name) == name) return Declared{&definition, ns};
    }
  }
  return std::nullopt;
}

std::optional<SchemaHints::Declared> SchemaHints::action(const cedar::EntityUid& uid) const {
  if (schema_ == nullptr) return std::nullopt;
  for (const auto& [ns, body] : schema_->as_object()) {
    // Actions share one type per namespace, `App::Action` in App, so a namespace whose action type
    // differs is passed over before its actions are searched by id.
    if (qualify(ns, "Action") != uid.type()) continue;
    const json::Value* actions = member(&body, "actions");
    if (actions == nullptr || !actions->is_object()) continue;
    if (const json::Value* definition = actions->find(uid.id())) return Declared{definition, ns};
  }
  return std::nullopt;
}

std::vector<cedar::Entity> SchemaHints::action_entities() const {
  std::vector<cedar::Entity> entities;
  if (schema_ == nullptr) return entities;
  for (const auto& [ns, body] : schema_->as_object()) {
    const json::Value* actions = member(&body, "actions");
    if (actions == nullptr || !actions->is_object()) continue;
    std::string action_type = qualify(ns, "Action");
    for (const auto& [name, definition] : actions->as_object()) {
      std::vector<cedar::EntityUid> parents;
      const json::Value* member_of = member(&definition, "memberOf");
      if (member_of != nullptr && member_of->is_array()) {
        for (const json::Value& group : member_of->as_array()) {
          std::string type = string_or_empty(group.find("type"));
          // A parent without a type is an action of the same namespace: {"id": "read"} in App
          // means App::Action::"read".
          type = type.empty() ? action_type : qualify(ns, type);
          auto uid = cedar::EntityUid::make(type, string_or_empty(group.find("id")));
          // A parent that does not form a uid is left out; the action itself is still added.
          if (uid) parents.push_back(std::move(*uid));
        }
      }
      auto uid = cedar::EntityUid::make(action_type, name);
      if (uid) entities.emplace_back(std::move(*uid), cedar::Record(), std::move(parents));
    }
  }
  return entities;
}

std::optional<std::string> SchemaHints::walk(const json::Value& value, const json::Value& type, const std::string& ns,
                                             int depth) const {
  // Gives the first missing escape it meets, in the order of the walk. It does not check types: a
  // value whose form does not fit its type, such as a number where a set is declared, gives no
  // reason.
  if (depth > kMaxTypeDepth || !type.is_object()) return std::nullopt;
  std::string kind = string_or_empty(type.find("type"));
  std::string name = string_or_empty(type.find("name"));
  // Any kind outside the seven listed is itself a name: {"type": "Address"} refers to Address,
  // just as {"type": "EntityOrCommon", "name": "Address"} does.
  if (kind == "EntityOrCommon" || (kind != "Record" && kind != "Set" && kind != "Entity" && kind != "Extension" &&
                                   kind != "String" && kind != "Long" && kind != "Boolean")) {
    // A name to resolve: a common type first, then an entity type, then a
    // built-in type.
    std::string reference = kind == "EntityOrCommon" ? name : kind;
    for (const auto& [common_ns, body] : schema_->as_object()) {
      const json::Value* common = member(&body, "commonTypes");
      if (common == nullptr || !common->is_object()) continue;
      for (const auto& [common_name, definition] : common->as_object()) {
        // In App, the reference `Address` matches `App::Address` and also an `Address` declared in
        // the empty namespace.
        if (qualify(common_ns, common_name) == qualify(ns, reference) || qualify(common_ns, common_name) == reference) {
          // The value stays the same while the type is replaced by its definition, read in the
          // namespace that declares it, where its own names belong.
          return walk(value, definition, common_ns, depth + 1);
        }
      }
    }
    // Changing the kind sends the value on to the checks below, so a named type is treated like
    // one written out in place.
    if (entity_type(qualify(ns, reference)) || entity_type(reference)) kind = "Entity";
    else if (is_extension_name(reference)) kind = "Extension";
    else if (is_primitive_name(reference)) return std::nullopt;
    else return std::nullopt;
  }
  if (kind == "Entity") {
    // Without a schema, {"type": "User", "id": "a"} reads as a plain record; the escape is what
    // marks it as an entity.
    if (!is_escape(value, "__entity")) return "an entity reference without its `__entity` escape";
    return std::nullopt;
  }
  if (kind == "Extension") {
    // In the same way, a decimal written as "1.23" is just a string unless it is escaped or the
    // schema says otherwise.
    if (!is_escape(value, "__extn")) return "an extension value without its `__extn` escape";
    return std::nullopt;
  }
  if (kind == "Set" && value.is_array()) {
    if (const json::Value* element = type.find("element")) {
      for (const json::Value& item : value.as_array()) {
        // Elements keep the namespace of the set's type, and the first one with a reason ends the
        // walk.
        if (auto reason = walk(item, *element, ns, depth + 1)) return reason;
      }
    }
    return std::nullopt;
  }
  // An escaped value is not a record, and its members must not be mistaken for attributes.
  if (kind == "Record" && value.is_object() && !is_escape(value, "__entity") && !is_escape(value, "__extn")) {
    const json::Value* attributes = type.find("attributes");
    if (attributes == nullptr || !attributes->is_object()) return std::nullopt;
    for (const auto& [key, attribute_value] : value.as_object()) {
      // An attribute the type does not declare has no type to follow and is passed over.
      if (const json::Value* attribute_type = attributes->find(key)) {
        if (auto reason = walk(attribute_value, *attribute_type, ns, depth + 1)) return reason;
      }
    }
  }
  return std::nullopt;
}

std::optional<std::string> SchemaHints::entities_need_schema(const json::Value& entities) const {
  if (schema_ == nullptr || !entities.is_array()) return std::nullopt;
  for (const json::Value& entity : entities.as_array()) {
    const json::Value* uid = entity.find("uid");
    if (uid == nullptr) continue;
    // A uid may be written bare or inside its escape; both forms lead to the same type and id.
    if (const json::Value* escaped = uid->find("__entity")) uid = escaped;
    auto declared = entity_type(string_or_empty(uid->find("type")));
    // An entity whose type the schema does not declare has nothing to be compared with, so the
    // search goes on to the next.
    if (!declared) continue;
    if (const json::Value* attrs = entity.find("attrs"); attrs != nullptr) {
      // The shape may be the name of a common type, which walk() resolves like any other
      // reference.
      if (const json::Value* shape = declared->json->find("shape")) {
        if (auto reason = walk(*attrs, *shape, declared->ns, 0)) return "entity attributes: " + *reason;
      }
    }
    const json::Value* tags = entity.find("tags");
    // Tags share one declared type, so each value is walked against it, whatever its key.
    const json::Value* tag_type = declared->json->find("tags");
    if (tags != nullptr && tags->is_object() && tag_type != nullptr) {
      for (const auto& [key, tag] : tags->as_object()) {
        if (auto reason = walk(tag, *tag_type, declared->ns, 0)) return "entity tags: " + *reason;
      }
    }
  }
  return std::nullopt;
}

std::optional<std::string> SchemaHints::context_needs_schema(const cedar::EntityUid& action_uid,
                                                             const json::Value& context) const {
  auto declared = action(action_uid);
  if (!declared) return std::nullopt;
  // member() passes a missing `appliesTo` on as null, so one check covers both levels.
  const json::Value* context_type = member(member(declared->json, "appliesTo"), "context");
  if (context_type == nullptr) return std::nullopt;
  if (auto reason = walk(context, *context_type, declared->ns, 0)) return "context: " + *reason;
  return std::nullopt;
}

std::optional<std::string> SchemaHints::request_invalid(const cedar::EntityUid& principal,
                                                        const cedar::EntityUid& action_uid,
                                                        const cedar::EntityUid& resource) const {
  if (schema_ == nullptr) return std::nullopt;
  auto declared = action(action_uid);
  if (!declared) return "the action is not declared in the schema";
  const json::Value* applies_to = member(declared->json, "appliesTo");
  auto lists = [&](std::string_view key, const cedar::EntityUid& uid) {
    // An action without `appliesTo`, or without this list, applies to no type, so the request is
    // reported as invalid.
    const json::Value* types = member(applies_to, key);
    if (types == nullptr || !types->is_array()) return false;
    return std::any_of(types->as_array().begin(), types->as_array().end(), [&](const json::Value& type) {
      // Listed names are relative to the action's namespace: `User` listed by an action in App
      // stands for `App::User`.
      return type.is_string() && qualify(declared->ns, type.as_string()) == uid.type();
    });
  };
  if (!lists("principalTypes", principal)) return "the principal's type does not apply to the action";
  if (!lists("resourceTypes", resource)) return "the resource's type does not apply to the action";
  return std::nullopt;
}

}  // namespace halvern::conformance
