// The built-in Cedar schema of the authorization vocabulary: the entity types
// that a request's principal and resource can have, with their attributes,
// and the actions with the principal and resource types each applies to.
//
// The document is built in code as an insertion-ordered JSON value (never
// read from or written to a file) and handed to the Cedar schema reader once
// per policy evaluator. Every Cedar evaluation checks its principal and
// resource entities against the schema; policies are not validated against
// it.
//
// Beyond the core vocabulary, every attribute that the request entity builder
// (request_entities.h) may set is declared, as an optional attribute of the
// type it sets it on, so that no request is refused for an attribute the
// engine itself supplies. For the same reason the Intent attributes
// `objective` and `category` and the IntentCategory attribute `name`, which
// the builder never supplies, are optional.
//
// Thread-safety: pure functions.
#pragma once

#include "cedar/schema.h"
#include "models/authz_error.h"
#include "platform/json_value.h"

namespace halvern {

// The schema document, built afresh on every call: {"": {"entityTypes": {...},
// "actions": {...}}}, every object in the order of the vocabulary tables.
[[nodiscard]] json::Value vocabulary_schema();

// Reads vocabulary_schema() into a Cedar schema. A refused document fails
// with AuthzErrorKind::CedarEvaluation carrying "Schema creation error: " and
// the engine's message.
[[nodiscard]] AuthzResult<cedar::Schema> build_cedar_schema();

// Reads the given document as build_cedar_schema() reads the built-in one
// (the same error), so that the refusal path can be exercised.
[[nodiscard]] AuthzResult<cedar::Schema> build_cedar_schema(const json::Value& document);

}  // namespace halvern
