// Cedar schemas: the entity types an application uses (their attributes,
// parents, tags and enumerated ids) and its actions (the principal and
// resource types each applies to, its context and its action groups).
//
// A Schema is read from Cedar's JSON schema format (namespaces, commonTypes,
// entityTypes, actions; types in the plain forms and as EntityOrCommon) by
// Schema::from_json. Reading resolves every type name the way Cedar does:
// inside namespace N an unqualified name means N's declaration when N has
// one, else the empty namespace's; for EntityOrCommon a common type wins over
// an entity type, which wins over a primitive or extension type; `__cedar::`
// names a primitive or extension type. Common types are expanded, so a
// SchemaType never refers to one.
//
// Refused documents fail with ErrorKind::Schema and a message naming the
// offending declaration: unknown or missing fields, names that are not
// identifiers, undeclared types or actions ("failed to resolve type: X",
// "undeclared action: Action::\"x\""), a cycle in common types or in the
// action hierarchy, a declaration in a namespace that shadows one of the
// empty namespace, an entity type named `Action`, a shape or context that is
// not a record, reserved common type names, empty enums, and the features
// Cedar leaves disabled (`additionalAttributes`, action attributes).
//
// Thread-safety: a built Schema is immutable; copies share it and any number
// of threads may read it at once. Values it hands out (references, spans)
// live as long as any copy of the Schema.
// Limits: types nest at most SchemaLimits::max_type_depth levels after common
// types are expanded; deeper documents are refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cedar/entities.h"
#include "cedar/error.h"
#include "cedar/schema/name_table.h"
#include "cedar/value.h"
#include "platform/json_value.h"

namespace halvern::cedar {

namespace internal {
struct SchemaTables;
}

class RecordType;

// Annotations of a declaration, sorted by name. A JSON null value reads as "".
using Annotations = std::vector<std::pair<std::string, std::string>>;

// A resolved schema type. Copies share one immutable node.
class SchemaType {
 public:
  enum class Kind : std::uint8_t { Bool, Long, String, Entity, Set, Record, Extension };

  [[nodiscard]] static SchemaType boolean();
  [[nodiscard]] static SchemaType long_integer();
  [[nodiscard]] static SchemaType string();
  // type_name: a fully qualified entity type name.
  [[nodiscard]] static SchemaType entity(std::string type_name);
  [[nodiscard]] static SchemaType set(SchemaType element);
  [[nodiscard]] static SchemaType record(RecordType record);
  // name: "ipaddr", "decimal", "datetime" or "duration".
  [[nodiscard]] static SchemaType extension(std::string name);

  [[nodiscard]] Kind kind() const { return kind_; }
  // The entity type name (Entity) or the extension name (Extension); empty otherwise.
  [[nodiscard]] const std::string& name() const;
  // Call only on a Set.
  [[nodiscard]] const SchemaType& element() const;
  // Call only on a Record.
  [[nodiscard]] const RecordType& record() const;
  // Levels of nesting: 1 for a type without element or attributes.
  [[nodiscard]] std::size_t height() const;

  // Cedar's rendering in messages: `long`, `[string]`, `` `User` ``,
  // `{ "a" => (required) long }`. Cut after 1 KiB and ended with "…": types
  // share their parts, so a small schema can describe a type whose full
  // rendering would not fit in memory.
  [[nodiscard]] std::string to_string() const;

  // Structural equality; each pair of shared parts is compared once.
  friend bool operator==(const SchemaType& a, const SchemaType& b);

 private:
  struct Node;
  class Comparison;
  SchemaType(Kind kind, std::shared_ptr<const Node> node) : node_(std::move(node)), kind_(kind) {}
  std::shared_ptr<const Node> node_;
  Kind kind_;  // beside the node, so that checking the kind needs no indirection
};

struct AttributeType {
  SchemaType type;
  bool required = true;
  Annotations annotations;

  friend bool operator==(const AttributeType& a, const AttributeType& b) {
    return a.type == b.type && a.required == b.required;
  }
};

// The attributes of a record type, sorted by name.
class RecordType {
 public:
  using Attribute = std::pair<std::string, AttributeType>;

  RecordType() = default;
  // Sorts by name; when a name repeats, the last entry wins.
  explicit RecordType(std::vector<Attribute> attributes);

  [[nodiscard]] const AttributeType* find(std::string_view name) const;
  [[nodiscard]] std::span<const Attribute> attributes() const { return attributes_; }
  [[nodiscard]] bool empty() const { return attributes_.empty(); }

  friend bool operator==(const RecordType&, const RecordType&) = default;

 private:
  std::vector<Attribute> attributes_;
};

struct EntityTypeSchema {
  std::string name;                       // fully qualified
  std::vector<std::string> parent_types;  // memberOfTypes, resolved; sorted, unique
  RecordType shape;
  std::optional<SchemaType> tags;         // absent: entities of the type have no tags
  std::vector<std::string> enum_ids;        // non-empty for an enumerated type; in declaration order, unique
  Annotations annotations;
  internal::NameTable enum_id_index;  // enum_ids, hashed (built by the schema reader)

  [[nodiscard]] bool is_enum() const { return !enum_ids.empty(); }
  [[nodiscard]] bool allows_parent_type(std::string_view type) const;
  [[nodiscard]] bool allows_id(std::string_view id) const;
};

struct ActionSchema {
  EntityUid uid;
  std::vector<EntityUid> parents;          // memberOf: direct action groups, sorted, unique
  std::vector<std::string> principal_types;  // in declaration order, unique
  std::vector<std::string> resource_types;   // in declaration order, unique
  SchemaType context = SchemaType::record(RecordType());  // a record type
  Annotations annotations;
  internal::NameTable principal_type_index;  // principal_types, hashed (built by the schema reader)
  internal::NameTable resource_type_index;   // resource_types, hashed

  [[nodiscard]] bool applies_to_principal(std::string_view type) const;
  [[nodiscard]] bool applies_to_resource(std::string_view type) const;
};

struct SchemaLimits {
  // Nesting of types (sets, records, common types expanded) in one declaration.
  std::size_t max_type_depth = 64;
};

class Schema {
 public:
  // Reads Cedar's JSON schema format. Fails with ErrorKind::Schema; a text
  // that is not JSON fails with the JSON reader's message and position, and
  // one in which an object repeats a key (a namespace, type, action or field
  // declared twice) with "invalid entry: found duplicate key `k` at ...".
  [[nodiscard]] static std::expected<Schema, Error> from_json(const json::Value& document,
                                                              const SchemaLimits& limits = {});
  [[nodiscard]] static std::expected<Schema, Error> from_json(std::string_view text,
                                                              const SchemaLimits& limits = {});
  // Strings are text (without these overloads they could also convert to json::Value).
  [[nodiscard]] static std::expected<Schema, Error> from_json(const char* text, const SchemaLimits& limits = {}) {
    return from_json(std::string_view(text), limits);
  }
  [[nodiscard]] static std::expected<Schema, Error> from_json(const std::string& text,
                                                              const SchemaLimits& limits = {}) {
    return from_json(std::string_view(text), limits);
  }

  // Null when the schema does not declare the type (or the action).
  [[nodiscard]] const EntityTypeSchema* entity_type(std::string_view name) const;
  [[nodiscard]] const ActionSchema* action(const EntityUid& uid) const;
  // Whether some declared action has this entity type (`Action`, `N::Action`).
  [[nodiscard]] bool is_action_type(std::string_view type) const;
  // The action groups above a declared action: its memberOf groups, theirs,
  // and so on; sorted. Empty for an undeclared action. Walked on each call,
  // in time linear in the groups above it.
  [[nodiscard]] std::vector<EntityUid> action_ancestors(const EntityUid& action) const;

  // Declarations in document order (namespaces, then declarations within each).
  [[nodiscard]] std::span<const EntityTypeSchema> entity_types() const;
  [[nodiscard]] std::span<const ActionSchema> actions() const;
  // One entity per declared action: no attributes, its memberOf groups as
  // parents (`in` follows them to every group above).
  [[nodiscard]] std::span<const Entity> action_entities() const;
  // The action entities of actions that belong to some action group, the only
  // ones whose presence in a store changes what `in` finds (see
  // schema_data.h).
  [[nodiscard]] std::span<const Entity> grouped_action_entities() const;

  // The indexed form, for the engine's internals.
  [[nodiscard]] const internal::SchemaTables& tables() const { return *tables_; }

 private:
  explicit Schema(std::shared_ptr<const internal::SchemaTables> tables) : tables_(std::move(tables)) {}
  std::shared_ptr<const internal::SchemaTables> tables_;
};

}  // namespace halvern::cedar
