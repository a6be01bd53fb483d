// Entity and context JSON (no schema) read straight from the text with the
// JSON pull reader: no JSON tree is built, and strings move into the values
// they become.
//
// These readers only decide what is certainly right. On anything else (a
// JSON or Cedar error, a key given twice where that changes the meaning, an
// escape whose meaning depends on the keys after it) they give up, returning
// nullopt, and the caller reads the text again through json::parse and the
// tree readers (json_values.h), which give the exact result or error. So the
// two routes cannot disagree, and errors read as they always have.
//
// Thread-safety: pure functions.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "cedar/entities.h"
#include "cedar/value.h"

namespace halvern::cedar::internal {

// A JSON array of entities ({"uid", "attrs", "parents", "tags"?}; other keys
// ignored), in order.
[[nodiscard]] std::optional<std::vector<Entity>> stream_entities(std::string_view text, const JsonLimits& limits);
// A context: a JSON object read as a record.
[[nodiscard]] std::optional<Record> stream_context(std::string_view text, const JsonLimits& limits);

}  // namespace halvern::cedar::internal
