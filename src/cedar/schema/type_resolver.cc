// Resolution of schema types (see type_resolver.h).
//
// Type JSON is {"type": T, ...}: T is "String", "Long", "Boolean", "Set"
// (with "element"), "Record" (with "attributes"), "Entity" or "Extension" (with
// "name"), "EntityOrCommon" (with "name"), or else the name of a common type
// (or of a primitive or extension type). Record attributes may also carry
// "required" and "annotations". Common types are resolved on first use and
// remembered; a common type met again while it is being resolved is a cycle.
// Recursion is bounded by SchemaLimits::max_type_depth, which counts both
// JSON nesting and hops through common types. Tested by
// tests/cedar/schema_reader_test.cc.
#include "cedar/schema/type_resolver.h"

#include <array>
#include <optional>

#include "cedar/schema/json_fields.h"

namespace halvern::cedar::internal {

namespace {

constexpr std::array<std::string_view, 4> kExtensionTypes = {"ipaddr", "decimal", "datetime", "duration"};

// The primitive and extension types that a bare name can denote.
std::optional<SchemaType> builtin_type(std::string_view name) {
  if (name == "Bool") return SchemaType::boolean();
  if (name == "Long") return SchemaType::long_integer();
  if (name == "String") return SchemaType::string();
  for (std::string_view extension : kExtensionTypes) {
    if (name == extension) return SchemaType::extension(std::string(extension));
  }
  return std::nullopt;
}

Error unresolved(std::string_view name) { return schema_error("failed to resolve type: " + std::string(name)); }

constexpr std::string_view kCedarPrefix = "__cedar::";

}  // namespace

Result<void> TypeResolver::resolve_common_types() {
  for (const auto& [qualified, declaration] : declarations_.common_types) {
    HALVERN_RETURN_IF_ERROR(common_type(qualified, 1));
  }
  return {};
}

Result<std::string> TypeResolver::entity_type_name(std::string_view name, std::string_view ns) const {
  if (name.find("::") == std::string_view::npos) {
    std::string in_namespace = qualify(ns, name);
    if (declarations_.declares_entity_type(in_namespace)) return in_namespace;
  }
  if (declarations_.declares_entity_type(name)) return std::string(name);
  return std::unexpected(unresolved(name));
}

Result<SchemaType> TypeResolver::type_at(const json::Value& json, std::string_view ns, std::size_t depth,
                                         bool in_attribute) {
  if (depth > limits_.max_type_depth) {
    return std::unexpected(
        schema_error("types nest deeper than the limit of " + std::to_string(limits_.max_type_depth) + " levels"));
  }
  HALVERN_ASSIGN_OR_RETURN(const json::Object* object,
                           as_map(json, "builtin type or reference to type defined in commonTypes"));
  if (!in_attribute) {
    HALVERN_RETURN_IF_ERROR(check_fields(*object, {"type", "element", "attributes", "additionalAttributes", "name"}));
  }
  HALVERN_ASSIGN_OR_RETURN(const json::Value* type_json, required_field(*object, "type"));
  HALVERN_ASSIGN_OR_RETURN(std::string type, as_string(*type_json));
  HALVERN_ASSIGN_OR_RETURN(SchemaType resolved, named_type(type, *object, ns, depth));
  return checked_height(std::move(resolved));
}

Result<SchemaType> TypeResolver::named_type(const std::string& type, const json::Object& object,
                                            std::string_view ns, std::size_t depth) {
  // "type" is read already; "required" and "annotations" belong to an
  // attribute around the type and were checked there.
  auto check_type_fields = [&](std::initializer_list<std::string_view> allowed) {
    return check_fields(object, allowed, {"type", "required", "annotations"});
  };
  if (type == "String" || type == "Long" || type == "Boolean") {
    HALVERN_RETURN_IF_ERROR(check_type_fields({}));
    if (type == "String") return SchemaType::string();
    return type == "Long" ? SchemaType::long_integer() : SchemaType::boolean();
  }
  if (type == "Set") {
    HALVERN_RETURN_IF_ERROR(check_type_fields({"element"}));
    HALVERN_ASSIGN_OR_RETURN(const json::Value* element, required_field(object, "element"));
    HALVERN_ASSIGN_OR_RETURN(SchemaType element_type, type_at(*element, ns, depth + 1));
    return SchemaType::set(std::move(element_type));
  }
  if (type == "Record") {
    HALVERN_RETURN_IF_ERROR(check_type_fields({"attributes", "additionalAttributes"}));
    if (const json::Value* open = object.find("additionalAttributes")) {
      if (!open->is_bool()) return std::unexpected(invalid_type(*open, "a boolean"));
      if (open->as_bool()) {
        return std::unexpected(schema_error(
            "unsupported feature used in schema: records and entities with `additionalAttributes` are "
            "experimental, but the experimental `partial-validate` feature is not enabled"));
      }
    }
    HALVERN_ASSIGN_OR_RETURN(const json::Value* attributes_json, required_field(object, "attributes"));
    HALVERN_ASSIGN_OR_RETURN(const json::Object* attribute_map, as_map(*attributes_json));
    HALVERN_ASSIGN_OR_RETURN(RecordType record, attributes(*attribute_map, ns, depth));
    return SchemaType::record(std::move(record));
  }
  if (type == "Entity" || type == "Extension" || type == "EntityOrCommon") {
    HALVERN_RETURN_IF_ERROR(check_type_fields({"name"}));
    HALVERN_ASSIGN_OR_RETURN(const json::Value* name_json, required_field(object, "name"));
    HALVERN_ASSIGN_OR_RETURN(std::string name, as_string(*name_json));
    if (type == "EntityOrCommon") return entity_or_common(name, ns, depth);
    if (type == "Entity") {
      HALVERN_ASSIGN_OR_RETURN(std::string entity_type, entity_type_name(name, ns));
      return SchemaType::entity(std::move(entity_type));
    }
    for (std::string_view extension : kExtensionTypes) {
      if (name == extension) return SchemaType::extension(name);
    }
    return std::unexpected(schema_error("unknown extension type `" + name + "`"));
  }
  HALVERN_RETURN_IF_ERROR(check_type_fields({}));
  return type_reference(type, ns, depth);
}

Result<RecordType> TypeResolver::attributes(const json::Object& record, std::string_view ns, std::size_t depth) {
  std::vector<RecordType::Attribute> attributes;
  attributes.reserve(record.size());
  for (const auto& [name, json] : record) {
    HALVERN_ASSIGN_OR_RETURN(const json::Object* object,
                             as_map(json, "builtin type or reference to type defined in commonTypes"));
    HALVERN_RETURN_IF_ERROR(check_fields(
        *object, {"type", "element", "attributes", "additionalAttributes", "name", "required", "annotations"}));
    AttributeType attribute{SchemaType::boolean(), true, {}};
    if (const json::Value* required = object->find("required")) {
      if (!required->is_bool()) return std::unexpected(invalid_type(*required, "a boolean"));
      attribute.required = required->as_bool();
    }
    if (const json::Value* annotations = object->find("annotations")) {
      HALVERN_ASSIGN_OR_RETURN(attribute.annotations, read_annotations(*annotations));
    }
    HALVERN_ASSIGN_OR_RETURN(attribute.type, type_at(json, ns, depth + 1, true));
    attributes.emplace_back(name, std::move(attribute));
  }
  return RecordType(std::move(attributes));
}

Result<SchemaType> TypeResolver::common_type(const std::string& qualified, std::size_t depth) {
  if (auto done = resolved_.find(qualified); done != resolved_.end()) return done->second;
  if (in_progress_.contains(qualified)) {
    return std::unexpected(schema_error("cycle in common type references containing `" + qualified + "`"));
  }
  const CommonTypeDeclaration& declaration = declarations_.common_types.find(qualified)->second;
  in_progress_.insert(qualified);
  auto type = type_at(*declaration.json, declaration.ns, depth + 1);
  in_progress_.erase(qualified);
  if (!type) return std::unexpected(std::move(type.error()));
  resolved_.emplace(qualified, *type);
  return std::move(*type);
}

// A name in the "type" position: a common type, or a primitive or extension
// type; never an entity type.
Result<SchemaType> TypeResolver::type_reference(const std::string& name, std::string_view ns, std::size_t depth) {
  if (name.starts_with(kCedarPrefix)) {
    if (auto builtin = builtin_type(std::string_view(name).substr(kCedarPrefix.size()))) return *builtin;
    return std::unexpected(unresolved(name));
  }
  bool qualified = name.find("::") != std::string::npos;
  if (!qualified && declarations_.declares_common_type(qualify(ns, name))) {
    return common_type(qualify(ns, name), depth);
  }
  if (declarations_.declares_common_type(name)) return common_type(name, depth);
  if (!qualified) {
    if (auto builtin = builtin_type(name)) return *builtin;
  }
  return std::unexpected(unresolved(name));
}

Result<SchemaType> TypeResolver::entity_or_common(const std::string& name, std::string_view ns, std::size_t depth) {
  if (name.starts_with(kCedarPrefix)) return type_reference(name, ns, depth);
  std::vector<std::string> candidates;
  if (name.find("::") == std::string::npos && !ns.empty()) candidates.push_back(qualify(ns, name));
  candidates.push_back(name);
  for (const std::string& candidate : candidates) {
    if (declarations_.declares_common_type(candidate)) return common_type(candidate, depth);
    if (declarations_.declares_entity_type(candidate)) return SchemaType::entity(candidate);
  }
  if (name.find("::") == std::string::npos) {
    if (auto builtin = builtin_type(name)) return *builtin;
  }
  return std::unexpected(unresolved(name));
}

Result<SchemaType> TypeResolver::checked_height(SchemaType type) const {
  if (type.height() > limits_.max_type_depth) {
    return std::unexpected(
        schema_error("types nest deeper than the limit of " + std::to_string(limits_.max_type_depth) + " levels"));
  }
  return type;
}

}  // namespace halvern::cedar::internal
