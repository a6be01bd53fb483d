// Resolution of schema types (see type_resolver.h).
//
// Type JSON is {"type": T, ...}: T is "String", "Long", "Boolean", "Set"
// (with "element"), "Record" (with "attributes"), "Entity" or "Extension" (with
// "name"), "EntityOrCommon" (with "name"), or else the name of a common type
// (or of a primitive or extension type). Record attributes may also carry
// "required" and "annotations". Common types are resolved once, each after
// the common types it names; one named again while its own references are
// being resolved is a cycle. Recursion follows only the JSON nesting of one
// declaration, bounded by SchemaLimits::max_type_depth, which bounds the
// height of every type once common types are expanded too. Tested by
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

// The depth a common type's JSON is read at: one below its declaration.
constexpr std::size_t kCommonTypeDepth = 2;

// The declarations an unqualified name written in ns may denote, nearest
// first: ns's own, then the empty namespace's. A qualified name denotes one.
std::vector<std::string> name_candidates(std::string_view name, std::string_view ns) {
  std::vector<std::string> candidates;
  if (name.find("::") == std::string_view::npos && !ns.empty()) candidates.push_back(qualify(ns, name));
  candidates.emplace_back(name);
  return candidates;
}

}  // namespace

Result<void> TypeResolver::resolve_common_types() {
  for (std::size_t index = 0; index < declarations_.common_types.size(); ++index) {
    HALVERN_RETURN_IF_ERROR(resolve_after_what_it_names(index));
  }
  return {};
}

// Depth first over the references, with a stack of our own rather than the
// call stack: a chain of common types each naming the next may be as long as
// the document.
Result<void> TypeResolver::resolve_after_what_it_names(std::size_t root) {
  struct Pending {
    std::size_t index;
    std::vector<std::size_t> names;
    std::size_t next = 0;
  };
  std::vector<Pending> stack;
  auto start = [&](std::size_t index) {
    progress_[index] = Progress::in_progress;
    const CommonTypeDeclaration& declaration = declarations_.common_types[index];
    Pending pending{index, {}};
    add_named_common_types(*declaration.json, declaration.ns, kCommonTypeDepth, pending.names);
    stack.push_back(std::move(pending));
  };
  if (progress_[root] == Progress::not_started) start(root);
  while (!stack.empty()) {
    Pending& top = stack.back();
    if (top.next < top.names.size()) {
      std::size_t named = top.names[top.next++];
      if (progress_[named] == Progress::in_progress) {
        return std::unexpected(schema_error("cycle in common type references containing `" +
                                            declarations_.common_types[named].name + "`"));
      }
      if (progress_[named] == Progress::not_started) start(named);
      continue;
    }
    const CommonTypeDeclaration& declaration = declarations_.common_types[top.index];
    HALVERN_ASSIGN_OR_RETURN(SchemaType type, type_at(*declaration.json, declaration.ns, kCommonTypeDepth));
    resolved_[top.index] = std::move(type);
    progress_[top.index] = Progress::resolved;
    stack.pop_back();
  }
  return {};
}

// Walks the type JSON as type_at reads it, noting each common type named;
// whatever type_at would refuse is passed over here and refused there.
void TypeResolver::add_named_common_types(const json::Value& json, std::string_view ns, std::size_t depth,
                                          std::vector<std::size_t>& found) const {
  if (depth > limits_.max_type_depth || !json.is_object()) return;
  const json::Object& object = json.as_object();
  const json::Value* type_json = object.find("type");
  if (type_json == nullptr || !type_json->is_string()) return;
  std::string_view type = type_json->as_string();
  if (type == "Set") {
    if (const json::Value* element = object.find("element")) add_named_common_types(*element, ns, depth + 1, found);
  } else if (type == "Record") {
    const json::Value* attributes = object.find("attributes");
    if (attributes == nullptr || !attributes->is_object()) return;
    for (const auto& [name, attribute] : attributes->as_object()) {
      add_named_common_types(attribute, ns, depth + 1, found);
    }
  } else if (type == "EntityOrCommon") {
    const json::Value* name = object.find("name");
    if (name == nullptr || !name->is_string()) return;
    if (auto named = common_type_named(name->as_string(), ns, true)) found.push_back(*named);
  } else if (type != "String" && type != "Long" && type != "Boolean" && type != "Entity" && type != "Extension") {
    if (auto named = common_type_named(type, ns, false)) found.push_back(*named);
  }
}

std::optional<std::size_t> TypeResolver::common_type_named(std::string_view name, std::string_view ns,
                                                           bool entity_or_common) const {
  if (name.starts_with(kCedarPrefix)) return std::nullopt;
  for (const std::string& candidate : name_candidates(name, ns)) {
    if (auto found = declarations_.common_type_index.find(candidate); found != declarations_.common_type_index.end()) {
      return found->second;
    }
    if (entity_or_common && declarations_.declares_entity_type(candidate)) return std::nullopt;
  }
  return std::nullopt;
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
    if (type == "EntityOrCommon") return entity_or_common(name, ns);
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
  return type_reference(type, ns);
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

Result<SchemaType> TypeResolver::resolved_common_type(std::size_t index) const {
  // resolve_common_types resolves each common type after those it names, so
  // only a type() called before it meets one unresolved.
  if (!resolved_[index]) return std::unexpected(unresolved(declarations_.common_types[index].name));
  return *resolved_[index];
}

// A name in the "type" position: a common type, or a primitive or extension
// type; never an entity type.
Result<SchemaType> TypeResolver::type_reference(const std::string& name, std::string_view ns) const {
  if (name.starts_with(kCedarPrefix)) {
    if (auto builtin = builtin_type(std::string_view(name).substr(kCedarPrefix.size()))) return *builtin;
    return std::unexpected(unresolved(name));
  }
  if (auto common = common_type_named(name, ns, false)) return resolved_common_type(*common);
  if (name.find("::") == std::string::npos) {
    if (auto builtin = builtin_type(name)) return *builtin;
  }
  return std::unexpected(unresolved(name));
}

Result<SchemaType> TypeResolver::entity_or_common(const std::string& name, std::string_view ns) const {
  if (name.starts_with(kCedarPrefix)) return type_reference(name, ns);
  if (auto common = common_type_named(name, ns, true)) return resolved_common_type(*common);
  for (const std::string& candidate : name_candidates(name, ns)) {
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
