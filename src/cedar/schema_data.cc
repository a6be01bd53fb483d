// Entities, contexts and requests against a schema (see schema_data.h).
// Reading happens in two steps, as in Cedar: the JSON is read against the
// declared types (schema/typed_json.h), then every entity is checked for
// conformance (schema/conformance.h). Tested by tests/cedar/schema_data_test.cc.
#include "cedar/schema_data.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "cedar/internal/echo.h"
#include "cedar/internal/json_values.h"
#include "cedar/internal/result.h"
#include "cedar/schema/conformance.h"
#include "cedar/schema/typed_json.h"
#include "platform/json_reader.h"

namespace halvern::cedar {

namespace {

using internal::Result;
using internal::TypedJsonError;
using internal::TypedJsonReader;

using ListedActions = std::unordered_set<EntityUid, EntityUidHash>;

// The prefix tells which step refused the data: this one is used while JSON is being read, the
// next one once whole entities are checked. Entities built in code skip the first step, so
// make_entities never reports this one.
constexpr std::string_view kDeserialization = "error during entity deserialization: ";
constexpr std::string_view kNonconforming = "entity does not conform to the schema: ";

Error entity_error(std::string_view prefix, const std::string& message) {
  return Error(ErrorKind::EntityData, std::string(prefix) + message);
}

// Names the member in which typed reading failed, as Cedar does.
Error member_error(std::string_view member, const std::string& name, const EntityUid& owner,
                   const TypedJsonError& error) {
  // For an attribute `ip` of `User::"a"`, a failed constructor gives "failed to evaluate attribute
  // `ip` of ...", while JSON that does not fit gives "in attribute `ip` on ...".
  if (error.evaluation) {
    return entity_error(kDeserialization, "failed to evaluate " + std::string(member) + " `" + name + "` of `" +
                                              owner.to_string() + "`: " + error.message);
  }
  return entity_error(kDeserialization,
                      "in " + std::string(member) + " `" + name + "` on `" + owner.to_string() + "`, " + error.message);
}

// Attributes or tags: every member read against its declared type.
Result<Record> typed_members(const json::Value& json, std::string_view member, const EntityUid& owner,
                             const RecordType* attributes, const SchemaType* element, const TypedJsonReader& reader) {
  // member is the singular word, "attribute" or "tag", and the added "s" makes the plural for this
  // message.
  if (!json.is_object()) {
    return std::unexpected(entity_error(kDeserialization, std::string(member) + "s of `" + owner.to_string() +
                                                              "` must be a JSON object"));
  }
  std::vector<Record::Entry> entries;
  entries.reserve(json.as_object().size());
  for (const auto& [name, value_json] : json.as_object()) {
    // The type comes from one of two places: attributes looks it up by name and refuses unknown
    // names, while element is one type shared by every member, as for tags. When both are null,
    // which happens for an action entity whose type has no declaration, the value is read untyped.
    const SchemaType* type = element;
    if (attributes != nullptr) {
      const AttributeType* attribute = attributes->find(name);
      if (attribute == nullptr) {
        return std::unexpected(entity_error(kDeserialization, "attribute `" + std::string(name) + "` on `" + owner.to_string() +
                                                                  "` should not exist according to the schema"));
      }
      type = &attribute->type;
    }
    auto value = type != nullptr ? reader.value(value_json, *type) : reader.untyped(value_json);
    if (!value) return std::unexpected(member_error(member, std::string(name), owner, value.error()));
    entries.emplace_back(name, std::move(*value));
  }
  return Record(std::move(entries));
}

Result<Entity> read_entity(const json::Value& json, const Schema& schema, const TypedJsonReader& reader,
                           const internal::JsonValueReader& untyped, std::size_t position) {
  // position counts from zero, so the first entity in the array is "entity #0". It identifies the
  // entity until its uid has been read; later messages name the uid.
  std::string where = "entity #" + std::to_string(position);
  if (!json.is_object()) return std::unexpected(entity_error(kDeserialization, where + " is not a JSON object"));
  const json::Value* uid_json = json.find("uid");
  const json::Value* attrs = json.find("attrs");
  const json::Value* parents_json = json.find("parents");
  // Reports the first missing field in the order uid, attrs, parents: an object with only `uid`
  // gives "missing field `attrs`". `tags` is left out because it is optional.
  for (auto [key, found] : {std::pair{"uid", uid_json}, {"attrs", attrs}, {"parents", parents_json}}) {
    if (found == nullptr) {
      return std::unexpected(entity_error(kDeserialization, "missing field `" + std::string(key) + "`"));
    }
  }
  HALVERN_ASSIGN_OR_RETURN(EntityUid uid, untyped.entity_reference(*uid_json, where));

  // An action type may lack an entity type declaration, so type can be null past this check. Every
  // later use of it must test for that. Whether the action itself is declared is left to the
  // conformance step.
  const EntityTypeSchema* type = schema.entity_type(uid.type());
  bool action = internal::is_action_entity_type(uid.type());
  if (type == nullptr && !action) {
    return std::unexpected(entity_error(kDeserialization, "entity `" + uid.to_string() + "` has type `" +
                                                              std::string(uid.type()) +
                                                              "` which is not declared in the schema"));
  }
  const RecordType* shape = type != nullptr ? &type->shape : nullptr;
  HALVERN_ASSIGN_OR_RETURN(Record attributes, typed_members(*attrs, "attribute", uid, shape, nullptr, reader));

  if (!parents_json->is_array()) {
    return std::unexpected(entity_error(kDeserialization, "parents of `" + uid.to_string() + "` must be an array"));
  }
  std::vector<EntityUid> parents;
  // Parents are only read here; whether their types are allowed for this entity is decided in the
  // conformance step. An empty array is accepted and gives no parents.
  for (const json::Value& parent : parents_json->as_array()) {
    HALVERN_ASSIGN_OR_RETURN(EntityUid parent_uid,
                             untyped.entity_reference(parent, "parents of `" + uid.to_string() + "`"));
    parents.push_back(std::move(parent_uid));
  }
  Record tags;
  if (const json::Value* tags_json = json.find("tags")) {
    // Only a non-empty object is refused here. For a type without tags, `{}` goes on and yields an
    // empty record, and a value that is not an object gets the "must be a JSON object" error from
    // typed_members. The message names just the first tag in the object's order.
    if (type != nullptr && !type->tags && tags_json->is_object() && !tags_json->as_object().empty()) {
      const std::string owner = uid.to_string();
      return std::unexpected(entity_error(kDeserialization, "found a tag `" + std::string(tags_json->as_object().begin()->first) +
                                                                "` on `" + owner + "`, but no tags should exist on `" +
                                                                owner + "` according to the schema"));
    }
    // Points into the schema, so nothing is copied. It stays null for an action type without a
    // declaration, whose tags are then read untyped.
    const SchemaType* tag_type = type != nullptr && type->tags ? &*type->tags : nullptr;
    HALVERN_ASSIGN_OR_RETURN(tags, typed_members(*tags_json, "tag", uid, nullptr, tag_type, reader));
  }
  // The uid is moved only now because the error messages above still name it as the owner.
  return Entity(std::move(uid), std::move(attributes), std::move(parents), std::move(tags));
}

// Action entities that the data lists must sit in the hierarchy the schema
// declares, judged by the data's own hierarchy (before the schema's action
// entities join it), as Cedar judges them. Returns the listed actions.
std::expected<ListedActions, Error> check_listed_actions(const std::vector<Entity>& entities, const Schema& schema) {
  // These pointers refer to elements of the caller's vector and would dangle if it grew. The
  // function therefore returns uids held in a set of its own, which the caller can use while it
  // appends to that vector.
  std::vector<const Entity*> listed;
  for (const Entity& entity : entities) {
    if (internal::is_action_entity_type(entity.uid().type())) listed.push_back(&entity);
  }
  if (auto mismatch = internal::listed_actions_mismatch(listed, schema)) {
    return std::unexpected(entity_error(kNonconforming, *mismatch));
  }
  ListedActions uids;
  // An action listed twice leaves one uid in the set; the duplicate entities themselves stay in
  // the vector for Entities::make to judge.
  for (const Entity* entity : listed) uids.insert(entity->uid());
  return uids;
}

// Checks each entity, then adds the schema's action entities that belong to
// an action group, unless the data lists them itself.
std::expected<Entities, Error> conforming_store(std::vector<Entity> entities, const Schema& schema) {
  // Runs before the schema's own action entities are appended, so only the supplied entities are
  // checked. The first mismatch ends the check.
  for (const Entity& entity : entities) {
    if (auto mismatch = internal::entity_mismatch(entity, schema)) {
      return std::unexpected(entity_error(kNonconforming, *mismatch));
    }
  }
  HALVERN_ASSIGN_OR_RETURN(ListedActions listed, check_listed_actions(entities, schema));
  for (const Entity& action : schema.grouped_action_entities()) {
    // If the data lists `Action::"view"` and the schema groups both `view` and `edit`, only `edit`
    // is appended. Without this test `view` would be in the store's input twice.
    if (!listed.contains(action.uid())) entities.push_back(action);
  }
  // An error from make is returned as it is, with neither of the two prefixes.
  return Entities::make(std::move(entities));
}

// Takes only the message, so a context error reads the same way whether or not the evaluation flag
// was set.
Error context_error(const std::string& message) {
  return Error(ErrorKind::ContextData, "while parsing context, " + message);
}

}  // namespace

std::expected<Entities, Error> entities_from_json(const json::Value& json, const Schema& schema,
                                                  const JsonLimits& limits) {
  if (!json.is_array()) {
    return std::unexpected(entity_error(kDeserialization, "expected an array of entities, found " +
                                                              std::string(internal::describe_json_kind(json))));
  }
  // Two readers share the same limits: the typed one reads attributes and tags, while the untyped
  // one reads uid and parents, which have no declared type to be read against.
  TypedJsonReader reader(limits);
  internal::JsonValueReader untyped(ErrorKind::EntityData, limits);
  std::vector<Entity> entities;
  // Leaves room for the grouped actions that conforming_store may append: 3 listed entities and 2
  // grouped actions reserve 5 places. Moving the vector keeps that capacity.
  entities.reserve(json.as_array().size() + schema.grouped_action_entities().size());
  for (const json::Value& element : json.as_array()) {
    // The current size is the index of the element being read, since each earlier element has
    // added exactly one entity. The first failure ends the read and no partial store is returned.
    HALVERN_ASSIGN_OR_RETURN(Entity entity, read_entity(element, schema, reader, untyped, entities.size()));
    entities.push_back(std::move(entity));
  }
  return conforming_store(std::move(entities), schema);
}

std::expected<Entities, Error> entities_from_json(std::string_view text, const Schema& schema,
                                                  const JsonLimits& limits) {
  auto json = json::parse(text);
  // Text that is not valid JSON is reported in the parser's own words, without the deserialization
  // prefix.
  if (!json) return std::unexpected(Error(ErrorKind::EntityData, json.error().to_string()));
  return entities_from_json(*json, schema, limits);
}

std::expected<Entities, Error> make_entities(std::vector<Entity> entities, const Schema& schema) {
  return conforming_store(std::move(entities), schema);
}

std::expected<Value, Error> context_from_json(const json::Value& json, const Schema& schema, const EntityUid& action,
                                              const JsonLimits& limits) {
  // The context type belongs to the action, so the action is looked up before any JSON is read; an
  // undeclared one is reported even if the context is malformed too.
  const ActionSchema* declared = schema.action(action);
  if (declared == nullptr) {
    return std::unexpected(
        Error(ErrorKind::ContextData, "action `" + action.to_string() + "` does not exist in the supplied schema"));
  }
  // Goes through value() rather than record(), so missing required attributes are refused already
  // at this point.
  auto context = TypedJsonReader(limits).value(json, declared->context);
  if (!context) return std::unexpected(context_error(context.error().message));
  return std::move(*context);
}

std::expected<Value, Error> context_from_json(std::string_view text, const Schema& schema, const EntityUid& action,
                                              const JsonLimits& limits) {
  auto json = json::parse(text);
  // A syntax error is ContextData as well, but does not carry the "while parsing context" words.
  if (!json) return std::unexpected(Error(ErrorKind::ContextData, json.error().to_string()));
  return context_from_json(*json, schema, action, limits);
}

std::expected<void, Error> validate_request(const Request& request, const Schema& schema) {
  auto refuse = [](std::string message) {
    return std::unexpected(Error(ErrorKind::InvalidRequest, std::move(message)));
  };
  // The action comes first because the checks below depend on it: which principal and resource
  // types apply, and what the context must look like.
  const ActionSchema* action = schema.action(request.action());
  if (action == nullptr) {
    return refuse("request's action `" + request.action().to_string() + "` is not declared in the schema");
  }
  // uid is a reference into the request, so a Role must not outlive this call.
  struct Role {
    std::string_view name;
    const EntityUid& uid;
    bool applies;
  };
  // applies is computed for both roles up front but read only after the type is known to be
  // declared. An undeclared type is thus reported as undeclared, not as invalid for the action. If
  // both roles are wrong, the principal is the one reported.
  const Role roles[] = {{"principal", request.principal(), action->applies_to_principal(request.principal().type())},
                        {"resource", request.resource(), action->applies_to_resource(request.resource().type())}};
  for (const Role& role : roles) {
    std::string type(role.uid.type());
    if (schema.entity_type(type) == nullptr) {
      return refuse(std::string(role.name) + " type `" + type + "` is not declared in the schema");
    }
    if (!role.applies) {
      return refuse(std::string(role.name) + " type `" + type + "` is not valid for `" +
                    request.action().to_string() + "`");
    }
    // Needs the type to be declared, which the first check in this loop has established. A type
    // that applies to the action can still be refused here for its id.
    if (internal::has_invalid_enum_id(role.uid, schema)) return refuse(internal::invalid_enum_id(role.uid));
  }
  // Catches what context_from_json lets through: a String where the context type has a Long is
  // read without error and refused here. The mismatch's own text is not used; the message shows
  // the whole context, cut at kMaxEchoBytes.
  if (internal::value_mismatch(request.context(), action->context, schema)) {
    return refuse("context `" + request.context().to_string(internal::kMaxEchoBytes) + "` is not valid for `" +
                  request.action().to_string() + "`");
  }
  return {};
}

}  // namespace halvern::cedar
