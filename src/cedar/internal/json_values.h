// Conversion of Cedar's JSON value format (no schema) into Values, and of
// JSON entity references into EntityUids. Shared by the entity and context
// readers. One reader serves a JSON tree (json::Value) and a view of parsed
// text (json::View, json_view.h): the two show the same values, so results
// and errors cannot differ between them.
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
#include "platform/json_view.h"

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

// Json is json::Value or json::View.
template <typename Json>
class BasicJsonValueReader {
 public:
  BasicJsonValueReader(ErrorKind kind, const JsonLimits& limits) : kind_(kind), limits_(limits) {}

  [[nodiscard]] Result<Value> value(const Json& json, const JsonLocation& where) const {
    return value(json, where, 1);
  }
  // A value nested depth levels deep (1 for an attribute's value).
  [[nodiscard]] Result<Value> value(const Json& json, const JsonLocation& where, std::size_t depth) const;
  [[nodiscard]] Result<Value> value(const Json& json, std::string_view where) const {
    return value(json, JsonLocation{.text = where});
  }
  // {"__entity": {"type", "id"}} or {"type", "id"}; other keys are ignored.
  [[nodiscard]] Result<EntityUid> entity_reference(const Json& json, const JsonLocation& where) const;
  [[nodiscard]] Result<EntityUid> entity_reference(const Json& json, std::string_view where) const {
    return entity_reference(json, JsonLocation{.text = where});
  }
  // A JSON object read as a record; each member is located as
  // {member, key, owner}.
  [[nodiscard]] Result<Record> record(const Json& json, std::string_view member, const EntityUid* owner) const;
  // Fails exactly where value() would (the same first error), building
  // nothing where the answer is plain: scalars, and sets and records whose
  // members are plain. Escapes and refused values go to value() itself.
  // Inline for strings, booleans and signed integers, which always convert:
  // most of the attributes a reader checks rather than builds.
  [[nodiscard]] Result<void> check(const Json& json, const JsonLocation& where, std::size_t depth) const {
    const json::Kind kind = json.kind();
    if (kind == json::Kind::String || kind == json::Kind::Bool || kind == json::Kind::Int) return {};
    return check_other(json, where, depth);
  }

  // "in {where}, {message}" (just the message when the place is unknown).
  [[nodiscard]] Error error(const JsonLocation& where, const std::string& message) const;

 private:
  // check() for the kinds it does not answer inline.
  [[nodiscard]] Result<void> check_other(const Json& json, const JsonLocation& where, std::size_t depth) const;
  [[nodiscard]] Result<Value> extension_call(const Json& json, const JsonLocation& where, std::size_t depth) const;
  [[nodiscard]] Result<EntityUid> type_and_id(const Json& json, const JsonLocation& where) const;
  // An object's members as a record, each converted with
  // value(member, locate(key), depth).
  template <typename Locate>
  [[nodiscard]] Result<Record> members(const Json& object, std::size_t depth, Locate locate) const;
  // The error members() reports once a member of a small object failed:
  // the members from `first` up to `failed` are checked unless `converted(it)`.
  // Cold, so that members()' loop is laid out for the usual success.
  template <typename Iterator, typename Converted, typename Locate>
  [[nodiscard, gnu::cold]] Error earliest_failure(Iterator first, Iterator failed, Converted converted, Error failure,
                                                  std::size_t depth, Locate locate) const;

  ErrorKind kind_;
  JsonLimits limits_;
};

using JsonValueReader = BasicJsonValueReader<json::Value>;
using JsonViewReader = BasicJsonValueReader<json::View>;

// A JSON array of entities, in order (before the store checks repeats and
// cycles). Fails with ErrorKind::EntityData.
template <typename Json>
[[nodiscard]] Result<std::vector<Entity>> entity_list_from_json(const Json& json, const JsonLimits& limits);

// A context: a JSON object read as a record. Fails with ErrorKind::ContextData.
template <typename Json>
[[nodiscard]] Result<Record> context_record_from_json(const Json& json, const JsonLimits& limits);

// A short description of a JSON value's kind for messages: "null", "a number", ...
[[nodiscard]] std::string_view describe_json_kind(json::Kind kind);
[[nodiscard]] inline std::string_view describe_json_kind(const json::Value& json) {
  return describe_json_kind(json.kind());
}

}  // namespace halvern::cedar::internal
