#include "cedar/entities.h"

#include <algorithm>
#include <cstdint>

#include "cedar/internal/ancestor_set.h"
#include "cedar/internal/hierarchy.h"
#include "cedar/internal/json_stream.h"
#include "cedar/internal/json_values.h"
#include "platform/json_reader.h"

namespace halvern::cedar {

Entity::Entity(EntityUid uid, Record attributes, std::vector<EntityUid> parents, Record tags)
    : uid_(std::move(uid)), attributes_(std::move(attributes)), parents_(std::move(parents)), tags_(std::move(tags)) {
  std::sort(parents_.begin(), parents_.end());
  parents_.erase(std::unique(parents_.begin(), parents_.end()), parents_.end());
}

Entities::Entities() {
  static const auto empty = std::make_shared<const internal::Hierarchy>();
  hierarchy_ = empty;
}

std::expected<Entities, Error> Entities::make(std::vector<Entity> entities) {
  auto hierarchy = std::make_shared<internal::Hierarchy>();
  if (const Entity* repeat = hierarchy->take(std::move(entities))) {
    return std::unexpected(
        Error(ErrorKind::EntityData, "duplicate entity entry `" + repeat->uid().to_string() + "`"));
  }
  if (std::uint32_t cycle = hierarchy->first_on_cycle(); cycle != internal::Hierarchy::kAbsent) {
    return std::unexpected(Error(ErrorKind::EntityData, "the entity hierarchy has a cycle through `" +
                                                            hierarchy->entity(cycle).uid().to_string() + "`"));
  }
  return Entities(std::move(hierarchy));
}

const Entity* Entities::find(const EntityUid& uid) const {
  std::uint32_t position = hierarchy_->find(uid);
  return position == internal::Hierarchy::kAbsent ? nullptr : &hierarchy_->entity(position);
}

const internal::AncestorSet& Entities::ancestor_set(const EntityUid& uid,
                                                    std::unique_ptr<internal::AncestorSet>& scratch) const {
  std::uint32_t position = hierarchy_->find(uid);
  if (position == internal::Hierarchy::kAbsent) return internal::AncestorSet::none();
  return hierarchy_->ancestors(position, scratch);
}

std::vector<EntityUid> Entities::ancestors(const EntityUid& uid) const {
  std::unique_ptr<internal::AncestorSet> scratch;
  std::vector<EntityUid> sorted;
  for (const EntityUid* ancestor : ancestor_set(uid, scratch).members()) sorted.push_back(*ancestor);
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

bool Entities::is_descendant_of(const EntityUid& uid, const EntityUid& ancestor) const {
  std::unique_ptr<internal::AncestorSet> scratch;
  return ancestor_set(uid, scratch).contains(ancestor);
}

std::size_t Entities::size() const { return hierarchy_->size(); }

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

namespace internal {

Result<std::vector<Entity>> entity_list_from_json(const json::Value& json, const JsonLimits& limits) {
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
  return entities;
}

}  // namespace internal

std::expected<Entities, Error> entities_from_json(const json::Value& json, const JsonLimits& limits) {
  CEDAR_ASSIGN_OR_RETURN(std::vector<Entity> entities, internal::entity_list_from_json(json, limits));
  return Entities::make(std::move(entities));
}

std::expected<Entities, Error> entities_from_json(std::string_view text, const JsonLimits& limits) {
  // Straight from the text when that decides; else through a JSON tree, for
  // the exact result or error (see internal/json_stream.h).
  if (auto streamed = internal::stream_entities(text, limits)) return Entities::make(std::move(*streamed));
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

std::expected<Value, Error> context_from_json(const json::Value& json, const ContextReads& reads,
                                              const JsonLimits& limits) {
  if (reads.whole_record || !json.is_object()) return context_from_json(json, limits);
  JsonValueReader reader(ErrorKind::ContextData, limits);
  std::vector<Record::Entry> entries;
  entries.reserve(std::min(json.as_object().size(), reads.attributes.size()));
  for (const auto& [key, member] : json.as_object()) {
    const internal::JsonLocation where{"attribute", key, nullptr};
    if (!reads.covers(key)) {
      CEDAR_RETURN_IF_ERROR(reader.check(member, where, 1));
      continue;
    }
    auto converted = reader.value(member, where, 1);
    if (!converted) return std::unexpected(std::move(converted.error()));
    entries.emplace_back(key, std::move(*converted));
  }
  return Value::of_record(Record(std::move(entries)));
}

std::expected<Value, Error> context_from_json(std::string_view text, const JsonLimits& limits) {
  if (auto streamed = internal::stream_context(text, limits)) return Value::of_record(std::move(*streamed));
  auto json = json::parse(text);
  if (!json) return std::unexpected(json_syntax_error(ErrorKind::ContextData, json.error()));
  return context_from_json(*json, limits);
}

std::expected<Value, Error> value_from_json(const json::Value& json, ErrorKind kind, const JsonLimits& limits) {
  return JsonValueReader(kind, limits).value(json, internal::JsonLocation{});
}

}  // namespace halvern::cedar
