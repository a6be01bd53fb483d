// Conversion of Cedar's JSON value format (no schema) into Values, and of
// JSON entity references into EntityUids. Shared by the entity and context
// readers.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "cedar/entities.h"
#include "cedar/internal/result.h"
#include "cedar/value.h"
#include "platform/json_value.h"

namespace halvern::cedar::internal {

// Where a value sits, for messages. Cheap to pass around: the text is built
// only when an error is reported.
struct JsonLocation {
  static constexpr std::size_t kNoIndex = std::numeric_limits<std::size_t>::max();

  std::string_view member = {};      // "attribute", "tag", "parents", or empty
  std::string_view key = {};         // the attribute's or tag's name
  const EntityUid* owner = nullptr;  // the entity; null for the context
  std::size_t entity_index = kNoIndex;
  std::string_view text = {};  // a ready description, used when set

  // "attribute `a` on `User::\"x\"`", "attribute `a` on the context",
  // "parents of `User::\"x\"`", "entity #3", or "" when nothing is known.
  [[nodiscard]] std::string describe() const;
};

class JsonValueReader {
 public:
  JsonValueReader(ErrorKind kind, const JsonLimits& limits) : kind_(kind), limits_(limits) {}

  [[nodiscard]] Result<Value> value(const json::Value& json, const JsonLocation& where) const {
    return value(json, where, 1);
  }
  // A value nested depth levels deep (1 for an attribute's value).
  [[nodiscard]] Result<Value> value(const json::Value& json, const JsonLocation& where, std::size_t depth) const;
  [[nodiscard]] Result<Value> value(const json::Value& json, std::string_view where) const {
    return value(json, JsonLocation{.text = where});
  }
  // {"__entity": {"type", "id"}} or {"type", "id"}; other keys are ignored.
  [[nodiscard]] Result<EntityUid> entity_reference(const json::Value& json, const JsonLocation& where) const;
  [[nodiscard]] Result<EntityUid> entity_reference(const json::Value& json, std::string_view where) const {
    return entity_reference(json, JsonLocation{.text = where});
  }
  // A JSON object read as a record; each member is located as
  // {member, key, owner}.
  [[nodiscard]] Result<Record> record(const json::Value& json, std::string_view member,
                                      const EntityUid* owner) const;
  // Fails exactly where value() would (the same first error), building
  // nothing where the answer is plain: scalars, and sets and records whose
  // members are plain. Escapes and refused values go to value() itself.
  [[nodiscard]] Result<void> check(const json::Value& json, const JsonLocation& where, std::size_t depth) const;

  // "in {where}, {message}" (just the message when the place is unknown).
  [[nodiscard]] Error error(const JsonLocation& where, const std::string& message) const;

 private:
  [[nodiscard]] Result<Value> extension_call(const json::Value& json, const JsonLocation& where,
                                             std::size_t depth) const;
  [[nodiscard]] Result<EntityUid> type_and_id(const json::Value& json, const JsonLocation& where) const;

  ErrorKind kind_;
  JsonLimits limits_;
};

// A JSON array of entities read from a JSON tree, in order (before the store
// checks repeats and cycles). Fails with ErrorKind::EntityData.
[[nodiscard]] Result<std::vector<Entity>> entity_list_from_json(const json::Value& json, const JsonLimits& limits);

// A short description of a JSON value's kind for messages: "null", "a number", ...
[[nodiscard]] std::string_view describe_json_kind(const json::Value& json);

}  // namespace halvern::cedar::internal
