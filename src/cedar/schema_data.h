// Entities, contexts and requests read or checked against a Schema.
//
// With a schema, entity and context JSON are read as Cedar's schema-based
// parsing reads them (see schema/typed_json.h): {"type", "id"} where the
// schema expects an entity is a reference, and a string or {"fn", "arg"}
// where it expects an extension type is a constructor call. Entities must
// then conform to their declared types:
// - the type is declared ("entity `X::\"a\"` has type `X` which is not
//   declared in the schema"), and an enumerated type's id is one it lists;
// - each attribute is declared, required attributes are present, and values
//   have the declared types ("in attribute `a` on `X::\"a\"`, type mismatch:
//   ...");
// - parents are of the types in memberOfTypes; tags exist only where the type
//   declares them and have the declared tag type;
// - an action entity (type `Action` or `N::Action`) is a declared action, with
//   no attributes or tags and exactly its declared groups as parents.
// The schema's action entities of actions that belong to an action group
// (with all groups above them as parents) are added to the store unless the
// data lists them itself. An action outside every group gets no entity: its
// entity would have no attributes, tags or ancestors, so `in`, `has` and
// hasTag answer the same without it, and reading its attributes fails
// either way (only the wording differs: "entity ... does not exist"). This
// keeps the per-request store as small as the request. An entity listed twice
// must be listed identically, and the hierarchy must have no cycle
// (Entities::make).
//
// Messages are Cedar's, under the prefix "error during entity
// deserialization: " (JSON that does not fit the schema) or "entity does not
// conform to the schema: " (values that do not). The values and types they
// show are cut after 1 KiB with "…".
//
// Limits: action entities listed in the data are checked against the
// schema's action hierarchy at once when each names exactly its declared
// groups; otherwise their hierarchies are walked, and data whose walks would
// follow more than 1,000,000 group links in all is refused ("entity does not
// conform to the schema: the action entities in the data form a hierarchy
// too large to check against the schema ...").
//
// Thread-safety: pure functions; the schema is only read.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "cedar/entities.h"
#include "cedar/error.h"
#include "cedar/request.h"
#include "cedar/schema.h"
#include "platform/json_value.h"

namespace halvern::cedar {

// Reads entity JSON (an array of {"uid", "attrs", "parents", "tags"?})
// against the schema. Fails with ErrorKind::EntityData.
[[nodiscard]] std::expected<Entities, Error> entities_from_json(const json::Value& json, const Schema& schema,
                                                                const JsonLimits& limits = {});
[[nodiscard]] std::expected<Entities, Error> entities_from_json(std::string_view text, const Schema& schema,
                                                                const JsonLimits& limits = {});
// Strings are text (without these overloads they could also convert to json::Value).
[[nodiscard]] inline std::expected<Entities, Error> entities_from_json(const char* text, const Schema& schema,
                                                                       const JsonLimits& limits = {}) {
  return entities_from_json(std::string_view(text), schema, limits);
}
[[nodiscard]] inline std::expected<Entities, Error> entities_from_json(const std::string& text, const Schema& schema,
                                                                       const JsonLimits& limits = {}) {
  return entities_from_json(std::string_view(text), schema, limits);
}

// Builds a store from entities made in code, checked against the schema as
// above (with the prefix "entity does not conform to the schema: "), plus
// the schema's grouped action entities. Fails with ErrorKind::EntityData.
[[nodiscard]] std::expected<Entities, Error> make_entities(std::vector<Entity> entities, const Schema& schema);

// Reads a context for the action against the action's context type: the
// action must be declared ("action `A` does not exist in the supplied
// schema"), required attributes present and no others. Values of a primitive
// type are taken as written; validate_request checks them. Fails with
// ErrorKind::ContextData ("while parsing context, ...").
[[nodiscard]] std::expected<Value, Error> context_from_json(const json::Value& json, const Schema& schema,
                                                            const EntityUid& action, const JsonLimits& limits = {});
[[nodiscard]] std::expected<Value, Error> context_from_json(std::string_view text, const Schema& schema,
                                                            const EntityUid& action, const JsonLimits& limits = {});
[[nodiscard]] inline std::expected<Value, Error> context_from_json(const char* text, const Schema& schema,
                                                                   const EntityUid& action,
                                                                   const JsonLimits& limits = {}) {
  return context_from_json(std::string_view(text), schema, action, limits);
}
[[nodiscard]] inline std::expected<Value, Error> context_from_json(const std::string& text, const Schema& schema,
                                                                   const EntityUid& action,
                                                                   const JsonLimits& limits = {}) {
  return context_from_json(std::string_view(text), schema, action, limits);
}

// Checks a request against the schema: the action is declared, the principal
// and resource are of declared types that the action applies to (and use
// declared ids of enumerated types), and the context has the action's
// context type. Fails with ErrorKind::InvalidRequest, e.g. "principal type
// `User` is not valid for `Action::\"view\"`".
[[nodiscard]] std::expected<void, Error> validate_request(const Request& request, const Schema& schema);

}  // namespace halvern::cedar
