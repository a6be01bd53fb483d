#include "cedar/entities.h"

#include <algorithm>
#include <unordered_set>

#include "cedar/internal/json_values.h"
#include "platform/json_reader.h"

namespace halvern::cedar {

Entity::Entity(EntityUid uid, Record attributes, std::vector<EntityUid> parents, Record tags)
    : uid_(std::move(uid)), attributes_(std::move(attributes)), parents_(std::move(parents)), tags_(std::move(tags)) {
  std::sort(parents_.begin(), parents_.end());
  parents_.erase(std::unique(parents_.begin(), parents_.end()), parents_.end());
}

Entities::Entities() : nodes_(std::make_shared<const Map>()) {}

namespace {

// Every entity reachable through parents, found with an explicit stack (the
// hierarchy may be deep). Small hierarchies, the usual case, are checked for
// repeats with a linear scan; larger ones with a hash set.
template <typename Map>
std::vector<EntityUid> collect_ancestors(const Entity& entity, const Map& nodes) {
  constexpr std::size_t kLinearLimit = 32;
  std::vector<EntityUid> ancestors;
  if (entity.parents().empty()) return ancestors;
  std::unordered_set<EntityUid, EntityUidHash> seen;
  auto first_visit = [&](const EntityUid& uid) {
    if (ancestors.size() < kLinearLimit) {
      if (std::find(ancestors.begin(), ancestors.end(), uid) != ancestors.end()) return false;
    } else {
      if (seen.empty()) seen.insert(ancestors.begin(), ancestors.end());
      if (!seen.insert(uid).second) return false;
    }
    ancestors.push_back(uid);
    return true;
  };
  std::vector<const EntityUid*> pending;
  for (const EntityUid& parent : entity.parents()) pending.push_back(&parent);
  while (!pending.empty()) {
    const EntityUid& next = *pending.back();
    pending.pop_back();
    if (!first_visit(next)) continue;
    if (auto it = nodes.find(next); it != nodes.end()) {
      for (const EntityUid& parent : it->second.entity.parents()) pending.push_back(&parent);
    }
  }
  std::sort(ancestors.begin(), ancestors.end());
  return ancestors;
}

}  // namespace

std::expected<Entities, Error> Entities::make(std::vector<Entity> entities) {
  auto nodes = std::make_shared<Map>();
  nodes->reserve(entities.size());
  std::vector<Node*> in_input_order;
  in_input_order.reserve(entities.size());
  for (Entity& entity : entities) {
    if (auto it = nodes->find(entity.uid()); it != nodes->end()) {
      if (it->second.entity == entity) continue;  // an identical repeat
      return std::unexpected(
          Error(ErrorKind::EntityData, "duplicate entity entry `" + entity.uid().to_string() + "`"));
    }
    EntityUid key = entity.uid();
    auto inserted = nodes->emplace(std::move(key), Node{std::move(entity), {}});
    in_input_order.push_back(&inserted.first->second);
  }
  // In input order, so that the entity a cycle message names is deterministic.
  for (Node* node : in_input_order) {
    node->ancestors = collect_ancestors(node->entity, *nodes);
    const EntityUid& uid = node->entity.uid();
    if (std::binary_search(node->ancestors.begin(), node->ancestors.end(), uid)) {
      return std::unexpected(
          Error(ErrorKind::EntityData, "the entity hierarchy has a cycle through `" + uid.to_string() + "`"));
    }
  }
  return Entities(std::move(nodes));
}

const Entity* Entities::find(const EntityUid& uid) const {
  auto it = nodes_->find(uid);
  return it == nodes_->end() ? nullptr : &it->second.entity;
}

std::span<const EntityUid> Entities::ancestors(const EntityUid& uid) const {
  auto it = nodes_->find(uid);
  if (it == nodes_->end()) return {};
  return it->second.ancestors;
}

bool Entities::is_descendant_of(const EntityUid& uid, const EntityUid& ancestor) const {
  std::span<const EntityUid> all = ancestors(uid);
  if (all.size() <= 8) return std::find(all.begin(), all.end(), ancestor) != all.end();
  return std::binary_search(all.begin(), all.end(), ancestor);
}

std::size_t Entities::size() const { return nodes_->size(); }

namespace {

using internal::JsonValueReader;
using internal::Result;

Result<Entity> read_entity(const JsonValueReader& reader, const json::Value& json, std::size_t position) {
  internal::JsonLocation where{.entity_index = position};
  if (!json.is_object()) {
    return std::unexpected(
        reader.error(where, "expected an object, found " + std::string(internal::describe_json_kind(json))));
  }
  // Keys other than these are ignored, as Cedar does.
  const json::Value* uid_json = json.find("uid");
  const json::Value* attrs = json.find("attrs");
  const json::Value* parents_json = json.find("parents");
  for (auto [key, found] : {std::pair{"uid", uid_json}, {"attrs", attrs}, {"parents", parents_json}}) {
    if (found == nullptr) return std::unexpected(reader.error(where, "missing field `" + std::string(key) + "`"));
  }
  CEDAR_ASSIGN_OR_RETURN(EntityUid uid, reader.entity_reference(*uid_json, where));
  CEDAR_ASSIGN_OR_RETURN(Record attributes, reader.record(*attrs, "attribute", &uid));
  internal::JsonLocation parents_where{.member = "parents", .owner = &uid};
  if (!parents_json->is_array()) {
    return std::unexpected(reader.error(
        parents_where, "expected an array, found " + std::string(internal::describe_json_kind(*parents_json))));
  }
  std::vector<EntityUid> parents;
  parents.reserve(parents_json->as_array().size());
  for (const json::Value& parent : parents_json->as_array()) {
    CEDAR_ASSIGN_OR_RETURN(EntityUid parent_uid, reader.entity_reference(parent, parents_where));
    parents.push_back(std::move(parent_uid));
  }
  Record tags;
  if (const json::Value* tags_json = json.find("tags")) {
    CEDAR_ASSIGN_OR_RETURN(tags, reader.record(*tags_json, "tag", &uid));
  }
  return Entity(std::move(uid), std::move(attributes), std::move(parents), std::move(tags));
}

Error json_syntax_error(ErrorKind kind, const json::Error& error) { return Error(kind, error.to_string()); }

}  // namespace

std::expected<Entities, Error> entities_from_json(const json::Value& json, const JsonLimits& limits) {
  JsonValueReader reader(ErrorKind::EntityData, limits);
  if (!json.is_array()) {
    return std::unexpected(reader.error({}, "expected an array of entities, found " +
                                                std::string(internal::describe_json_kind(json))));
  }
  std::vector<Entity> entities;
  entities.reserve(json.as_array().size());
  for (const json::Value& element : json.as_array()) {
    CEDAR_ASSIGN_OR_RETURN(Entity entity, read_entity(reader, element, entities.size()));
    entities.push_back(std::move(entity));
  }
  return Entities::make(std::move(entities));
}

std::expected<Entities, Error> entities_from_json(std::string_view text, const JsonLimits& limits) {
  auto json = json::parse(text);
  if (!json) return std::unexpected(json_syntax_error(ErrorKind::EntityData, json.error()));
  return entities_from_json(*json, limits);
}

std::expected<Value, Error> context_from_json(const json::Value& json, const JsonLimits& limits) {
  JsonValueReader reader(ErrorKind::ContextData, limits);
  if (!json.is_object()) {
    return std::unexpected(reader.error({}, "the context must be a JSON object, found " +
                                                std::string(internal::describe_json_kind(json))));
  }
  CEDAR_ASSIGN_OR_RETURN(Record record, reader.record(json, "attribute", nullptr));
  return Value::of_record(std::move(record));
}

std::expected<Value, Error> context_from_json(std::string_view text, const JsonLimits& limits) {
  auto json = json::parse(text);
  if (!json) return std::unexpected(json_syntax_error(ErrorKind::ContextData, json.error()));
  return context_from_json(*json, limits);
}

std::expected<Value, Error> value_from_json(const json::Value& json, ErrorKind kind, const JsonLimits& limits) {
  return JsonValueReader(kind, limits).value(json, internal::JsonLocation{});
}

}  // namespace halvern::cedar
