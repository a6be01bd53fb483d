// Conformance of values and entities to a schema, with Cedar's messages.
//
// Thread-safety: pure functions of their arguments.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "cedar/entities.h"
#include "cedar/internal/result.h"
#include "cedar/schema.h"

namespace halvern::cedar::internal {

// The type of a value as Cedar names it in mismatch messages: "long",
// "string", "bool", "set", "record", "(entity of type `User`)", "ipaddr", ...
[[nodiscard]] std::string describe_value_type(const Value& value);
// "type mismatch: value was expected to have type {expected}, but it actually
// has type {actual}: `{value}`".
[[nodiscard]] std::string type_mismatch(const SchemaType& expected, const Value& value);
// "entity `E::\"x\"` is of an enumerated entity type, but `\"x\"` is not
// declared as a valid eid".
[[nodiscard]] std::string invalid_enum_id(const EntityUid& uid);

struct ValueMismatch {
  std::string message;
  // The message names an entity reference with an undeclared enumerated id
  // (Cedar does not say where the reference sits) rather than a type mismatch.
  bool invalid_enum_id = false;
};

// Why the value does not have the type, naming the innermost part that does
// not; nullopt when it does. Entity references of enumerated types must use a
// declared id.
[[nodiscard]] std::optional<ValueMismatch> value_mismatch(const Value& value, const SchemaType& type,
                                                          const Schema& schema);
// Whether the uid is of an enumerated type and uses an id that type does not declare.
[[nodiscard]] bool has_invalid_enum_id(const EntityUid& uid, const Schema& schema);
// Whether the type's base name is `Action` (`Action`, `N::Action`).
[[nodiscard]] bool is_action_entity_type(std::string_view type);

// Checks one entity against the schema: a declared action entity without
// attributes or tags, or an entity of a declared type whose id, attributes,
// parents' types and tags fit the type. The message is Cedar's, without a
// prefix.
[[nodiscard]] std::optional<std::string> entity_mismatch(const Entity& entity, const Schema& schema);
// How far the check of listed action entities may walk their hierarchies:
// the parent links followed, counted over all listed actions that do not
// name exactly their declared groups (those are checked without a walk).
inline constexpr std::size_t kMaxActionHierarchySteps = 1'000'000;

// Action entities listed in the data must have, through the data's own
// hierarchy (the listed action entities only), exactly the action groups
// above them that the schema gives them. listed: the data's action
// entities, in input order; of entries with one uid the first counts. The
// message is Cedar's, naming the first listed action that does not; or, past
// kMaxActionHierarchySteps, one saying the hierarchy is too large to check.
[[nodiscard]] std::optional<std::string> listed_actions_mismatch(std::span<const Entity* const> listed,
                                                                 const Schema& schema);

}  // namespace halvern::cedar::internal
