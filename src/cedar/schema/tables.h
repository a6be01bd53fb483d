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
#include "platform/text_map.h"

namespace halvern::cedar::internal {

// Keyed by names a schema's author chooses: searched with a view without
// building a string, under a key drawn for each map.
template <typename T>
using NameMap = TextMap<T>;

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
