// Conformance checks (see conformance.h). Recursion follows the schema type,
// whose height the schema reader bounds (SchemaLimits::max_type_depth).
// Tested by tests/cedar/schema_data_test.cc.
#include "cedar/schema/conformance.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "cedar/extension_value.h"
#include "cedar/internal/ancestor_set.h"
#include "cedar/internal/echo.h"
#include "cedar/schema/ancestors.h"
#include "cedar/schema/name_table.h"
#include "cedar/schema/tables.h"
#include "platform/short_text.h"
#include "platform/str_cat.h"

namespace halvern::cedar::internal {

// Names the actual side of a mismatch message. It gives the outer kind only, so a set of strings
// is just `set`; entities and extension values are described by their type name.
std::string describe_value_type(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::Bool: return "bool";
    case Value::Kind::Long: return "long";
    case Value::Kind::String: return "string";
    case Value::Kind::Set: return "set";
    case Value::Kind::Record: return "record";
    case Value::Kind::Entity: return "(entity of type `" + std::string(value.as_entity().type()) + "`)";
    case Value::Kind::Extension: return std::string(value.as_extension().type_name());
  }
  return "value";
}

std::string type_mismatch(const SchemaType& expected, const Value& value) {
  return "type mismatch: value was expected to have type " + expected.to_string() + ", but it actually has type " +
         describe_value_type(value) + ": `" + value.to_string(kMaxEchoBytes) + "`";
}

std::string invalid_enum_id(const EntityUid& uid) {
  return "entity `" + uid.to_string() + "` is of an enumerated entity type, but `" + quote_string(uid.id()) +
         "` is not declared as a valid eid";
}

// Works from the uid alone, so the entity need not be present in the data. A type the schema does
// not declare gives false, as that is a different problem from a bad id.
bool has_invalid_enum_id(const EntityUid& uid, const Schema& schema) {
  const EntityTypeSchema* type = schema.entity_type(uid.type());
  return type != nullptr && !type->allows_id(uid.id());
}

// The separator is part of the suffix: `App::Action` counts, `App::Reaction` and `MyAction` do
// not.
bool is_action_entity_type(std::string_view type) { return type == "Action" || type.ends_with("::Action"); }

namespace {

// Compares the outermost layer only. Entities and extension values must also match by type name,
// which the kind alone cannot tell apart; what sets and records hold is left to value_mismatch.
bool same_kind(const Value& value, const SchemaType& type) {
  switch (type.kind()) {
    case SchemaType::Kind::Bool: return value.is_bool();
    case SchemaType::Kind::Long: return value.is_long();
    case SchemaType::Kind::String: return value.is_string();
    case SchemaType::Kind::Entity: return value.is_entity() && value.as_entity().type() == type.name();
    case SchemaType::Kind::Set: return value.is_set();
    case SchemaType::Kind::Record: return value.is_record();
    case SchemaType::Kind::Extension: return value.is_extension() && value.as_extension().type_name() == type.name();
  }
  return false;
}

// A record fits when it has every required attribute and no undeclared one,
// each of a fitting value.
std::optional<ValueMismatch> record_mismatch(const Record& record, const SchemaType& type, const Value& whole,
                                             const Schema& schema) {
  const RecordType& declared = type.record();
  // Missing attributes are looked for before any value is examined, so a record that lacks one and
  // also holds a bad value is reported as a whole. Undeclared attributes only show up in the
  // second loop, which goes over the record's own entries.
  for (const auto& [name, attribute] : declared.attributes()) {
    if (attribute.required && !record.contains(name)) return ValueMismatch{type_mismatch(type, whole)};
  }
  for (const auto& [name, value] : record.entries()) {
    const AttributeType* attribute = declared.find(name);
    if (attribute == nullptr) return ValueMismatch{type_mismatch(type, whole)};
    if (auto inner = value_mismatch(value, attribute->type, schema)) return inner;
  }
  return std::nullopt;
}

}  // namespace

// Returns the first mismatch found, or nothing when the value fits. The outer kind is tested
// first, which makes the as_entity, as_set and as_record calls below valid; sets and records are
// then descended into, one level of the type at a time.
std::optional<ValueMismatch> value_mismatch(const Value& value, const SchemaType& type, const Schema& schema) {
  if (!same_kind(value, type)) return ValueMismatch{type_mismatch(type, value)};
  switch (type.kind()) {
    case SchemaType::Kind::Entity:
      if (has_invalid_enum_id(value.as_entity(), schema)) {
        // The flag tells callers that the message already names the entity at fault, so they pass
        // it on without putting an attribute or tag name in front.
        return ValueMismatch{invalid_enum_id(value.as_entity()), true};
      }
      return std::nullopt;
    case SchemaType::Kind::Set: {
      const SchemaType& element_type = type.element();
      // For these three kinds same_kind is the entire check. An element of the wrong kind still
      // goes through value_mismatch, which words the message. An empty set passes whatever the
      // element type.
      bool primitive_elements = element_type.kind() == SchemaType::Kind::Bool ||
                                element_type.kind() == SchemaType::Kind::Long ||
                                element_type.kind() == SchemaType::Kind::String;
      for (const Value& element : value.as_set().elements()) {
        if (primitive_elements && same_kind(element, element_type)) continue;  // e.g. a set of strings, no call
        if (auto inner = value_mismatch(element, element_type, schema)) return inner;
      }
      return std::nullopt;
    }
    case SchemaType::Kind::Record: return record_mismatch(value.as_record(), type, value, schema);
    case SchemaType::Kind::Bool:
    case SchemaType::Kind::Long:
    case SchemaType::Kind::String:
    case SchemaType::Kind::Extension: return std::nullopt;
  }
  return std::nullopt;
}

namespace {

// Checks an action entity on its own: it must be declared and have no attributes or tags. Its
// groups are not compared here, since that takes the other listed actions too;
// listed_actions_mismatch does it.
std::optional<std::string> action_mismatch(const Entity& entity, const Schema& schema) {
  const std::string uid = entity.uid().to_string();
  if (schema.action(entity.uid()) == nullptr) {
    return "found action entity `" + uid + "`, but it was not declared as an action in the schema";
  }
  if (!entity.attributes().empty() || !entity.tags().empty()) {
    return "definition of action `" + uid + "` does not match its schema declaration";
  }
  return std::nullopt;
}

// One walk over the entity's attributes and the declared ones, both sorted by
// name. An undeclared attribute is reported first; otherwise the first
// declared attribute that is missing or mismatched.
std::optional<std::string> attributes_mismatch(const Entity& entity, const EntityTypeSchema& type,
                                               const Schema& schema) {
  std::span<const Record::Entry> given = entity.attributes().entries();
  std::span<const RecordType::Attribute> declared = type.shape.attributes();
  std::optional<std::string> first_problem;
  std::size_t g = 0;
  std::size_t d = 0;
  // At least one side is unfinished here, and order picks which to advance. With `name` given and
  // `age` and `name` declared, the first round finds `age` absent and moves d only; the second
  // finds equal names and moves both.
  while (g < given.size() || d < declared.size()) {
    // < 0: the given attribute is not declared; > 0: the declared one is absent.
    int order = g == given.size() ? 1 : d == declared.size() ? -1 : given[g].first.compare(declared[d].first);
    if (order < 0) {
      return "attribute `" + given[g].first + "` on `" + entity.uid().to_string() +
             "` should not exist according to the schema";
    }
    const auto& [name, attribute] = declared[d++];
    if (order > 0) {
      if (attribute.required && !first_problem) {
        first_problem = "expected entity `" + entity.uid().to_string() + "` to have attribute `" + name +
                        "`, but it does not";
      }
      continue;
    }
    const Value& value = given[g++].second;
    // The walk goes on after a first problem, without checking values, because an undeclared
    // attribute further on takes precedence.
    if (first_problem) continue;
    if (auto mismatch = value_mismatch(value, attribute.type, schema)) {
      first_problem = mismatch->invalid_enum_id ? mismatch->message
                                                : "in attribute `" + name + "` on `" + entity.uid().to_string() +
                                                      "`, " + mismatch->message;
    }
  }
  return first_problem;
}

// Sets are sorted by kind first: all elements are of one kind when the first
// and the last are.
bool is_set_of(const Value& value, Value::Kind kind) {
  if (!value.is_set()) return false;
  std::span<const Value> elements = value.as_set().elements();
  return elements.empty() || (elements.front().kind() == kind && elements.back().kind() == kind);
}

// Gives only yes or no. The simple kinds are decided without a call to value_mismatch; General
// goes through it and drops its message.
bool value_fits(const Value& value, const IndexedAttribute& attribute, const Schema& schema) {
  switch (attribute.check) {
    case FastCheck::Bool: return value.is_bool();
    case FastCheck::Long: return value.is_long();
    case FastCheck::String: return value.is_string();
    case FastCheck::BoolSet: return is_set_of(value, Value::Kind::Bool);
    case FastCheck::LongSet: return is_set_of(value, Value::Kind::Long);
    case FastCheck::StringSet: return is_set_of(value, Value::Kind::String);
    case FastCheck::General: return !value_mismatch(value, attribute.type, schema);
  }
  return false;
}

// Whether the attributes fit the shape: one merge of the given attributes
// with the declared ones, both sorted by name, comparing order keys. Only
// when they do not fit is the exact walk of attributes_mismatch needed, for
// its message.
bool attributes_fit(const Record& attributes, const ShapeIndex& shape, const Schema& schema) {
  std::span<const IndexedAttribute> declared = shape.attributes();
  std::size_t next = 0;
  for (const auto& [name, value] : attributes.entries()) {
    const std::uint64_t key = text_order_key(name);
    // Stays 1 when the declared attributes are used up before the loop compares anything, so the
    // given name counts as undeclared.
    int order = 1;
    // The declared attributes before this one are absent.
    while (next < declared.size() && (order = compare_texts(declared[next].key, declared[next].name, key, name)) < 0) {
      if (declared[next++].required) return false;
    }
    // order is 0 only if the loop stopped at a declared attribute of the same name, so
    // declared[next] is in range when value_fits is reached.
    if (order != 0 || !value_fits(value, declared[next], schema)) return false;
    ++next;
  }
  for (; next < declared.size(); ++next) {
    if (declared[next].required) return false;
  }
  return true;
}

std::optional<std::string> tags_mismatch(const Entity& entity, const EntityTypeSchema& type, const Schema& schema) {
  // An entity without tags passes whether or not its type allows them. When the type has no tag
  // type, the first tag is already the mismatch.
  for (const auto& [name, value] : entity.tags().entries()) {
    const std::string uid = entity.uid().to_string();
    if (!type.tags) {
      return "found a tag `" + name + "` on `" + uid + "`, but no tags should exist on `" + uid +
             "` according to the schema";
    }
    if (auto mismatch = value_mismatch(value, *type.tags, schema)) {
      if (mismatch->invalid_enum_id) return mismatch->message;
      return "in tag `" + name + "` on `" + uid + "`, " + mismatch->message;
    }
  }
  return std::nullopt;
}

}  // namespace

namespace {

using ListedByUid = std::unordered_map<EntityUid, const Entity*, EntityUidHash>;

std::string action_definition_mismatch(const EntityUid& action) {
  return "definition of action `" + action.to_string() + "` does not match its schema declaration";
}

// The common case, decided without a walk: the entity names exactly its
// declared groups, and each of them is either listed too (and checked on its
// own) or has no groups above it. The ancestors then agree, by induction up
// the schema's (acyclic) hierarchy.
bool names_declared_groups(const Entity& entity, const ActionSchema& declared, const ListedByUid& listed,
                           const Schema& schema) {
  std::span<const EntityUid> parents = entity.parents();  // sorted, as declared.parents
  // A false result is no verdict on the entity; it only sends the caller to the full comparison of
  // ancestors.
  if (!std::equal(parents.begin(), parents.end(), declared.parents.begin(), declared.parents.end())) return false;
  return std::all_of(parents.begin(), parents.end(), [&](const EntityUid& group) {
    if (listed.contains(group)) return true;
    const ActionSchema* declared_group = schema.action(group);
    // A group that is neither listed nor at the top needs that comparison: the data says nothing
    // about what is above it, while the schema does.
    return declared_group != nullptr && declared_group->parents.empty();
  });
}

}  // namespace

// Compares, for each listed action, the ancestors that follow from the data with those from the
// schema. Direct parents may differ: if `view` is declared in `readers` and `readers` in `all`,
// data listing only `view` passes when it names both groups. Naming just `readers` fails, because
// the data walk then finds one group and the schema walk two.
std::optional<std::string> listed_actions_mismatch(std::span<const Entity* const> listed, const Schema& schema) {
  ListedByUid by_uid;
  // emplace keeps the first entry of a repeated uid, so later ones neither replace its parents nor
  // get compared themselves.
  for (const Entity* entity : listed) by_uid.emplace(entity->uid(), entity);
  auto listed_parents_of = [&](const EntityUid& uid) {
    auto it = by_uid.find(uid);
    return it == by_uid.end() ? std::span<const EntityUid>() : it->second->parents();
  };
  // One budget serves both walks of every entity, passed by reference, so the work is bounded for
  // the whole call rather than per action. Entities settled by names_declared_groups use none of
  // it.
  std::size_t budget = kMaxActionHierarchySteps;
  for (const Entity* entity : listed) {
    const EntityUid& uid = entity->uid();
    if (by_uid.find(uid)->second != entity) continue;  // a later entry of the same uid
    const ActionSchema* declared = schema.action(uid);
    if (declared == nullptr) return action_definition_mismatch(uid);
    if (names_declared_groups(*entity, *declared, by_uid, schema)) continue;
    AncestorSet in_data;
    AncestorSet in_schema;
    if (!collect_ancestors(entity->parents(), listed_parents_of, in_data, budget) ||
        !collect_ancestors(declared->parents, action_groups_of(schema), in_schema, budget)) {
      return "the action entities in the data form a hierarchy too large to check against the schema (more "
             "than " +
             std::to_string(kMaxActionHierarchySteps) +
             " steps); list each action entity with exactly the groups its declaration names";
    }
    std::span<const EntityUid* const> found = in_data.members();
    // Neither set holds duplicates, so equal sizes, with every found group present in the other
    // set, mean that the two are the same; no pass in the other direction is needed.
    if (found.size() != in_schema.size() ||
        !std::all_of(found.begin(), found.end(), [&](const EntityUid* group) { return in_schema.contains(*group); })) {
      return action_definition_mismatch(uid);
    }
  }
  return std::nullopt;
}

// Returns the first problem in a fixed order: undeclared type, the entity's own id, attributes,
// parents, tags. Action entities leave at once for action_mismatch and do not reach the entity
// type tables.
std::optional<std::string> entity_mismatch(const Entity& entity, const Schema& schema) {
  const EntityUid& uid = entity.uid();
  if (is_action_entity_type(uid.type())) return action_mismatch(entity, schema);
  const SchemaTables& tables = schema.tables();
  // The position serves for both entity_types and shapes, because SchemaTables::index builds
  // shapes in the order of entity_types.
  std::size_t declared = tables.entity_type_names.find(uid.type());
  if (declared == NameTable::kAbsent) {
    return "entity `" + uid.to_string() + "` has type `" + std::string(uid.type()) +
           "` which is not declared in the schema";
  }
  const EntityTypeSchema* type = &tables.entity_types[declared];
  if (!type->allows_id(uid.id())) return invalid_enum_id(uid);
  if (!attributes_fit(entity.attributes(), tables.shapes[declared], schema)) {
    if (auto mismatch = attributes_mismatch(entity, *type, schema)) return mismatch;
  }
  // The parent's type is tested first, then its id. Both come from the uid, so a parent that is
  // absent from the data is checked as well.
  for (const EntityUid& parent : entity.parents()) {
    if (!type->allows_parent_type(parent.type())) {
      return str_cat("`", uid.to_string(), "` is not allowed to have an ancestor of type `", parent.type(),
                     "` according to the schema");
    }
    if (has_invalid_enum_id(parent, schema)) return invalid_enum_id(parent);
  }
  return tags_mismatch(entity, *type, schema);
}

}  // namespace halvern::cedar::internal
