// Conversion of Cedar's JSON value format (no schema) into Values, and of
// JSON entity references into EntityUids. Shared by the entity and context
// readers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "cedar/entities.h"
#include "cedar/internal/result.h"
#include "cedar/value.h"
#include "platform/json_value.h"

namespace halvern::cedar::internal {

class JsonValueReader {
 public:
  JsonValueReader(ErrorKind kind, const JsonLimits& limits) : kind_(kind), limits_(limits) {}

  // where: how messages name the value, e.g. "attribute `a` of entity `User::\"x\"`".
  [[nodiscard]] Result<Value> value(const json::Value& json, std::string_view where) const;
  // {"__entity": {"type", "id"}} or {"type", "id"}.
  [[nodiscard]] Result<EntityUid> entity_reference(const json::Value& json, std::string_view where) const;
  // A JSON object read as a record; messages name each member as
  // "{member} `{key}` on {owner}", e.g. "attribute `a` on `User::\"x\"`".
  [[nodiscard]] Result<Record> record(const json::Value& json, std::string_view member, std::string_view owner) const;

  [[nodiscard]] Error error(std::string_view where, const std::string& message) const;

 private:
  [[nodiscard]] Result<Value> value_at(const json::Value& json, std::string_view where, std::size_t depth) const;
  [[nodiscard]] Result<Record> record_at(const json::Value& json, std::string_view where, std::size_t depth) const;
  [[nodiscard]] Result<Value> extension_call(const json::Value& json, std::string_view where,
                                             std::size_t depth) const;
  [[nodiscard]] Result<EntityUid> type_and_id(const json::Value& json, std::string_view where) const;

  ErrorKind kind_;
  JsonLimits limits_;
};

// A short description of a JSON value's kind for messages: "null", "a number", ...
[[nodiscard]] std::string_view describe_json_kind(const json::Value& json);

}  // namespace halvern::cedar::internal
