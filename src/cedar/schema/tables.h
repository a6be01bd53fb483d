// The tables behind a Schema: declarations in document order plus the
// indexes that answer lookups by name. Built once by the schema reader.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cedar/schema.h"
#include "cedar/schema/name_table.h"
#include "cedar/schema/shape_index.h"

namespace halvern::cedar::internal {

// Hashes std::string and std::string_view alike, so maps keyed by std::string
// can be searched with a view without building a string.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const { return short_text_hash(name); }
};

template <typename T>
using NameMap = std::unordered_map<std::string, T, NameHash, std::equal_to<>>;

struct SchemaTables {
  std::vector<EntityTypeSchema> entity_types;
  std::vector<ShapeIndex> shapes;  // parallel to entity_types: their attributes, indexed
  std::vector<ActionSchema> actions;
  std::vector<Entity> action_entities;          // parallel to actions
  std::vector<Entity> grouped_action_entities;  // those with at least one group
  NameTable entity_type_names;  // positions in entity_types
  std::unordered_map<EntityUid, std::size_t, EntityUidHash> action_index;
  NameTable action_types;  // the distinct entity types of the actions

  // Fills the indexes and the action entities from the declarations.
  void index();
};

}  // namespace halvern::cedar::internal
