// The principal and resource entities of a request: a fixed table maps the
// keys of a JSON attribute object to Cedar attributes per entity type, with
// defaults (an Agent's trust_level 1, a Tool's risk_level 1, a Connect's host
// and port taken from its id, ...). Entities have no parents and no tags.
//
// A value is taken only when it has the row's JSON kind: a string, an integer
// in the signed 64-bit range (3.0 and 1e3 are not integers), a boolean, or an
// array (of which only the strings are kept). Anything else counts as not
// given. The result is not checked against the vocabulary schema here; the
// evaluator checks the entity set.
//
// Thread-safety: pure functions.
#pragma once

#include <string_view>
#include <vector>

#include "cedar/context_reads.h"
#include "cedar/entities.h"
#include "cedar/schema.h"
#include "cedar/value.h"
#include "models/authz_error.h"
#include "platform/json_value.h"

namespace halvern {

// The entity (type, id) with the attributes of its type's table; with
// `read`, only the attributes it covers (those some policy can read: the
// others could never be seen, so they are not built). Fails with
// AuthzErrorKind::CedarEntity "Invalid entity type '{type}': {engine text}"
// when the type is not a valid Cedar entity type name.
[[nodiscard]] AuthzResult<cedar::Entity> build_entity(std::string_view id, std::string_view entity_type,
                                                      const json::Value& attributes,
                                                      const cedar::ContextReadTable* read = nullptr);

// The attribute table of the type, selected by exact comparison (a
// namespaced type gets only tenant_id), applied to the attribute object.
[[nodiscard]] cedar::Record entity_attributes_for_type(std::string_view entity_type, std::string_view id,
                                                       const json::Value& attributes);

// Whether every entity build_entity makes of this declared type conforms to
// the type, whatever the attribute object: the type is not enumerated and is
// no action type, declares each attribute of its table with the kind the
// table gives it, and requires only attributes that have a fallback.
// (Entities made here have no parents and no tags.)
[[nodiscard]] bool always_conforms(const cedar::EntityTypeSchema& type);

// The declared types of a schema for which always_conforms holds, found once
// for a schema that adds no action entities to a store (the vocabulary's),
// so that a store of request entities of those types is built without the
// per-request check against the schema (cedar::make_entities), which could
// not refuse it. Immutable; safe to share across threads.
class ConformingTypes {
 public:
  explicit ConformingTypes(const cedar::Schema& schema);

  [[nodiscard]] bool contains(std::string_view entity_type) const;

 private:
  cedar::Schema schema_;          // shares the tables of the schema it was made from
  std::vector<bool> conforming_;  // by position in schema_.entity_types()
};

// The strings of the array, as a Cedar set (other elements skipped).
[[nodiscard]] cedar::Value json_string_set(const json::Array& elements);

}  // namespace halvern
