/*
 * Turns a JSON schema into shared, read-only tables and answers lookups from them. The text form
 * of from_json parses, refuses repeated keys and passes the document on to the other form, where
 * read_schema produces the tables that the Schema then wraps. SchemaTables::index derives the
 * lookup structures from entity_types and actions, and the lookups turn a name or uid into a
 * position in those vectors. The pointers and spans handed out point into the shared tables.
 */
#include "cedar/schema.h"

#include <algorithm>
#include <string_view>

#include "cedar/schema/ancestors.h"
#include "cedar/schema/json_fields.h"
#include "cedar/schema/reader.h"
#include "cedar/schema/tables.h"
#include "platform/json_reader.h"
#include "platform/text_map.h"

namespace halvern::cedar {

namespace internal {

// Has to run again whenever entity_types or actions change, since what it fills is derived from
// them or holds positions in them. Clearing first lets a second run start fresh.
void SchemaTables::index() {
  action_index.clear();
  action_entities.clear();
  grouped_action_entities.clear();
  std::vector<std::string> type_names;
  shapes.clear();
  for (const EntityTypeSchema& type : entity_types) {
    // Both vectors get one entry per type, so a position found in entity_type_names is valid for
    // entity_types and shapes alike.
    type_names.push_back(type.name);
    shapes.emplace_back(type.shape);
  }
  entity_type_names = NameTable(std::move(type_names));
  TextSet<std::string_view> distinct_action_types;
  std::vector<std::string> action_type_names;
  for (std::size_t i = 0; i < actions.size(); ++i) {
    const ActionSchema& action = actions[i];
    action_index.emplace(action.uid, i);
    // Actions often share a type: two of type `Action` and one of type `N::Action` yield two
    // names.
    if (distinct_action_types.insert(action.uid.type()).second) action_type_names.emplace_back(action.uid.type());
  }
  action_types = NameTable(std::move(action_type_names));
  // Each action entity names its own groups; `in` walks on from them, so
  // that a long memberOf chain costs linear memory.
  for (const ActionSchema& action : actions) {
    action_entities.emplace_back(action.uid, Record(), action.parents);
    if (!action.parents.empty()) grouped_action_entities.push_back(action_entities.back());
  }
}

}  // namespace internal

std::expected<Schema, Error> Schema::from_json(const json::Value& document, const SchemaLimits& limits) {
  auto tables = internal::read_schema(document, limits);
  if (!tables) return std::unexpected(std::move(tables.error()));
  return Schema(std::move(*tables));
}

std::expected<Schema, Error> Schema::from_json(std::string_view text, const SchemaLimits& limits) {
  auto document = json::parse(text);
  if (!document) return std::unexpected(Error(ErrorKind::Schema, document.error().to_string()));
  // Only a text gets this check; a document passed in already parsed goes straight to read_schema.
  if (auto unique = internal::refuse_duplicate_keys(text); !unique) return std::unexpected(std::move(unique.error()));
  return from_json(*document, limits);
}

const EntityTypeSchema* Schema::entity_type(std::string_view name) const {
  std::size_t position = tables_->entity_type_names.find(name);
  return position == internal::NameTable::kAbsent ? nullptr : &tables_->entity_types[position];
}

const ActionSchema* Schema::action(const EntityUid& uid) const {
  auto it = tables_->action_index.find(uid);
  return it == tables_->action_index.end() ? nullptr : &tables_->actions[it->second];
}

bool Schema::is_action_type(std::string_view type) const {
  return tables_->action_types.find(type) != internal::NameTable::kAbsent;
}

std::vector<EntityUid> Schema::action_ancestors(const EntityUid& action) const {
  const ActionSchema* declared = this->action(action);
  if (declared == nullptr) return {};
  internal::AncestorSet found;
  // A budget this large does not run out, so the walk's result can be ignored. With a in b and c,
  // and both of those in d, the walk finds b, c and d, with d inserted once.
  std::size_t budget = internal::kUnlimited;
  (void)internal::collect_ancestors(declared->parents, internal::action_groups_of(*this), found, budget);
  std::vector<EntityUid> sorted;
  sorted.reserve(found.size());
  for (const EntityUid* group : found.members()) sorted.push_back(*group);
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

std::span<const EntityTypeSchema> Schema::entity_types() const { return tables_->entity_types; }

std::span<const ActionSchema> Schema::actions() const { return tables_->actions; }

std::span<const Entity> Schema::action_entities() const { return tables_->action_entities; }

std::span<const Entity> Schema::grouped_action_entities() const { return tables_->grouped_action_entities; }

}  // namespace halvern::cedar
