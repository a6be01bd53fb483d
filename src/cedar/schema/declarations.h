// First pass over a JSON schema document: the namespaces and the names they
// declare (common types, entity types, actions), checked for form and for
// shadowing, with pointers to each declaration's JSON for the second pass
// (type_resolver.h). Pointers point into the document, which must outlive
// the Declarations.
#pragma once

#include <string>
#include <vector>

#include "cedar/internal/result.h"
#include "cedar/schema.h"
#include "cedar/schema/tables.h"
#include "platform/json_value.h"

namespace halvern::cedar::internal {

struct CommonTypeDeclaration {
  std::string ns;
  std::string name;  // fully qualified
  const json::Value* json;
};

struct EntityTypeDeclaration {
  std::string ns;
  std::string name;  // fully qualified
  const json::Object* json;
};

struct ActionDeclaration {
  std::string ns;
  EntityUid uid;
  const json::Object* json;
};

struct Declarations {
  std::vector<CommonTypeDeclaration> common_types;  // document order
  NameMap<std::size_t> common_type_index;
  std::vector<EntityTypeDeclaration> entity_types;  // document order
  NameMap<std::size_t> entity_type_index;
  std::vector<ActionDeclaration> actions;  // document order
  std::unordered_map<EntityUid, std::size_t, EntityUidHash> action_index;

  [[nodiscard]] bool declares_entity_type(std::string_view name) const {
    return entity_type_index.find(name) != entity_type_index.end();
  }
  [[nodiscard]] bool declares_common_type(std::string_view name) const {
    return common_type_index.find(name) != common_type_index.end();
  }
};

// "" for the empty namespace; otherwise ns + "::" + name.
[[nodiscard]] std::string qualify(std::string_view ns, std::string_view name);

[[nodiscard]] Result<Declarations> read_declarations(const json::Value& document);

// Reads an `annotations` object: identifier keys, string (or null) values.
[[nodiscard]] Result<Annotations> read_annotations(const json::Value& json);

}  // namespace halvern::cedar::internal
