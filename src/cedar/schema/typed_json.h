// Schema-directed reading of Cedar JSON values: where the schema expects an
// entity, {"type", "id"} is a reference without its `__entity` escape; where
// it expects an extension type, a string is the argument of that type's
// constructor and {"fn", "arg"} / {"fn", "args"} a call without its `__extn`
// escape. Records must have their required attributes and no others; sets
// must be arrays. Primitive values are read as written: a String where a Long
// is expected is found later by the conformance check (conformance.h), as
// Cedar does.
//
// Thread-safety: a reader holds no state beyond its options.
#pragma once

#include <cstddef>
#include <expected>
#include <string>

#include "cedar/entities.h"
#include "cedar/schema.h"
#include "platform/json_value.h"

namespace halvern::cedar::internal {

struct TypedJsonError {
  // An extension constructor or function failed (Cedar words these as
  // "failed to evaluate ..."), rather than the JSON not fitting the type.
  bool evaluation = false;
  std::string message;
};

template <typename T>
using TypedJsonResult = std::expected<T, TypedJsonError>;

class TypedJsonReader {
 public:
  explicit TypedJsonReader(const JsonLimits& limits) : limits_(limits) {}

  [[nodiscard]] TypedJsonResult<Value> value(const json::Value& json, const SchemaType& type) const {
    return value_at(json, type, 1);
  }
  // A JSON object against a record type. Without check_required, missing
  // required attributes are left to the conformance check (entity attributes).
  [[nodiscard]] TypedJsonResult<Record> record(const json::Value& json, const RecordType& type,
                                               bool check_required) const {
    return record_at(json, type, check_required, 1);
  }
  // Any Cedar JSON value, read without a type.
  [[nodiscard]] TypedJsonResult<Value> untyped(const json::Value& json, std::size_t depth = 1) const;

 private:
  [[nodiscard]] TypedJsonResult<Value> value_at(const json::Value& json, const SchemaType& type,
                                                std::size_t depth) const;
  [[nodiscard]] TypedJsonResult<Record> record_at(const json::Value& json, const RecordType& type,
                                                  bool check_required, std::size_t depth) const;
  [[nodiscard]] TypedJsonResult<Value> entity_reference(const json::Value& json) const;
  [[nodiscard]] TypedJsonResult<Value> extension(const json::Value& json, const SchemaType& type,
                                                 std::size_t depth) const;
  // "type mismatch: ..." for JSON of the wrong shape for a record or set type.
  [[nodiscard]] TypedJsonError shape_mismatch(const json::Value& json, const SchemaType& type,
                                              std::size_t depth) const;

  JsonLimits limits_;
};

}  // namespace halvern::cedar::internal
