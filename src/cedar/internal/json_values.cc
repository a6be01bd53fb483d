#include "cedar/internal/json_values.h"

#include <limits>
#include <vector>

#include "cedar/internal/extension_calls.h"
#include "cedar/internal/extension_functions.h"
#include "platform/str_cat.h"

namespace halvern::cedar::internal {

std::string_view describe_json_kind(const json::Value& json) {
  switch (json.kind()) {
    case json::Kind::Null: return "null";
    case json::Kind::Bool: return "a boolean";
    case json::Kind::Int:
    case json::Kind::UInt:
    case json::Kind::Double: return "a number";
    case json::Kind::String: return "a string";
    case json::Kind::Array: return "an array";
    case json::Kind::Object: return "an object";
  }
  return "a value";
}

std::string JsonLocation::describe() const {
  if (!text.empty()) return std::string(text);
  std::string owner_text = owner != nullptr ? str_cat("`", owner->to_string(), "`") : "the context";
  if (member == "parents") return str_cat("parents of ", owner_text);
  if (!member.empty()) return str_cat(member, " `", key, "` on ", owner_text);
  if (owner != nullptr) return str_cat("entity ", owner_text);
  if (entity_index != kNoIndex) return str_cat("entity #", entity_index);
  return "";
}

Error JsonValueReader::error(const JsonLocation& where, const std::string& message) const {
  std::string place = where.describe();
  if (place.empty()) return Error(kind_, message);
  return Error(kind_, "in " + place + ", " + message);
}

Result<Record> JsonValueReader::record(const json::Value& json, std::string_view member,
                                       const EntityUid* owner) const {
  if (!json.is_object()) {
    JsonLocation whole{.owner = owner};
    return std::unexpected(error(whole, "expected the " + std::string(member) + "s as an object, found " +
                                            std::string(describe_json_kind(json))));
  }
  std::vector<Record::Entry> entries;
  entries.reserve(json.as_object().size());
  for (const auto& [key, member_json] : json.as_object()) {
    CEDAR_ASSIGN_OR_RETURN(Value converted, value(member_json, JsonLocation{member, key, owner}, 1));
    entries.emplace_back(key, std::move(converted));
  }
  return Record(std::move(entries));
}

Result<Value> JsonValueReader::value(const json::Value& json, const JsonLocation& where, std::size_t depth) const {
  switch (json.kind()) {
    case json::Kind::Null:
      return std::unexpected(error(where, "found a `null`; JSON `null`s are not allowed in Cedar"));
    case json::Kind::Bool: return Value::of_bool(json.as_bool());
    case json::Kind::Int: return Value::of_long(json.as_int());
    case json::Kind::UInt:
      if (json.as_uint() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return std::unexpected(
            error(where, "integer " + std::to_string(json.as_uint()) + " is out of the range of a Cedar Long"));
      }
      return Value::of_long(static_cast<std::int64_t>(json.as_uint()));
    case json::Kind::Double:
      return std::unexpected(error(where, "numbers with a fraction or an exponent are not Cedar values"));
    case json::Kind::String: return Value::of_string(json.as_string());
    case json::Kind::Array:
    case json::Kind::Object: break;
  }
  if (json.is_object() && json.as_object().size() == 1) {
    // An object whose only key is an escape is that escape; with more keys
    // it is an ordinary record.
    const auto& [key, escaped] = *json.as_object().begin();
    if (key == "__expr") return std::unexpected(error(where, "the `__expr` escape is no longer supported"));
    if (key == "__entity") {
      CEDAR_ASSIGN_OR_RETURN(EntityUid uid, type_and_id(escaped, where));
      return Value::of_entity(std::move(uid));
    }
    if (key == "__extn") return extension_call(escaped, where, depth);
  }
  if (depth >= limits_.max_value_depth) return std::unexpected(error(where, "values nest deeper than the limit"));
  if (json.is_array()) {
    std::vector<Value> elements;
    elements.reserve(json.as_array().size());
    for (const json::Value& element : json.as_array()) {
      CEDAR_ASSIGN_OR_RETURN(Value converted, value(element, where, depth + 1));
      elements.push_back(std::move(converted));
    }
    return Value::of_set(std::move(elements));
  }
  std::vector<Record::Entry> entries;
  entries.reserve(json.as_object().size());
  for (const auto& [key, member] : json.as_object()) {
    CEDAR_ASSIGN_OR_RETURN(Value converted, value(member, where, depth + 1));
    entries.emplace_back(key, std::move(converted));
  }
  return Value::of_record(Record(std::move(entries)));
}

Result<void> JsonValueReader::check(const json::Value& json, const JsonLocation& where, std::size_t depth) const {
  const bool nests = depth < limits_.max_value_depth;
  switch (json.kind()) {
    case json::Kind::Bool:
    case json::Kind::Int:
    case json::Kind::String: return {};
    case json::Kind::UInt:
      if (json.as_uint() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return {};
      break;
    case json::Kind::Array:
      if (!nests) break;
      for (const json::Value& element : json.as_array()) CEDAR_RETURN_IF_ERROR(check(element, where, depth + 1));
      return {};
    case json::Kind::Object:
      if (!nests || json.as_object().size() == 1) break;  // the limit, or maybe an escape
      for (const auto& [key, member] : json.as_object()) CEDAR_RETURN_IF_ERROR(check(member, where, depth + 1));
      return {};
    case json::Kind::Null:
    case json::Kind::Double: break;
  }
  CEDAR_ASSIGN_OR_RETURN([[maybe_unused]] Value built, value(json, where, depth));
  return {};
}

Result<Value> JsonValueReader::extension_call(const json::Value& json, const JsonLocation& where,
                                              std::size_t depth) const {
  const json::Value* function = json.find("fn");
  const json::Value* argument = json.find("arg");
  const json::Value* arguments = json.find("args");
  if (!json.is_object() || function == nullptr || !function->is_string() ||
      (argument == nullptr) == (arguments == nullptr)) {
    return std::unexpected(error(where, "an `__extn` escape needs a string `fn` and either `arg` or `args`"));
  }
  if (function->as_string() == "unknown") {
    return std::unexpected(error(where, "the `unknown` extension value is not supported"));
  }
  const ExtensionFunctionInfo* info = find_extension_function(function->as_string());
  if (info == nullptr) {
    return std::unexpected(error(where, "unknown extension function `" + function->as_string() + "`"));
  }
  std::vector<Value> values;
  if (argument != nullptr) {
    CEDAR_ASSIGN_OR_RETURN(Value converted, value(*argument, where, depth + 1));
    values.push_back(std::move(converted));
  } else {
    if (!arguments->is_array()) return std::unexpected(error(where, "`args` of an `__extn` escape must be an array"));
    for (const json::Value& element : arguments->as_array()) {
      CEDAR_ASSIGN_OR_RETURN(Value converted, value(element, where, depth + 1));
      values.push_back(std::move(converted));
    }
  }
  auto result = call_extension(info->function, values);
  if (!result) return std::unexpected(error(where, result.error().message));
  return std::move(*result);
}

Result<EntityUid> JsonValueReader::type_and_id(const json::Value& json, const JsonLocation& where) const {
  const json::Value* type = json.find("type");
  const json::Value* id = json.find("id");
  if (!json.is_object() || type == nullptr || id == nullptr || !type->is_string() || !id->is_string()) {
    return std::unexpected(error(where, "an entity reference needs a string `type` and a string `id`"));
  }
  auto uid = EntityUid::make(type->as_string(), id->as_string());
  if (!uid) {
    return std::unexpected(error(where, "the entity type " + quote_string(type->as_string()) +
                                            " is not a normalized name (identifiers joined by `::`, no white space)"));
  }
  return std::move(*uid);
}

Result<EntityUid> JsonValueReader::entity_reference(const json::Value& json, const JsonLocation& where) const {
  if (const json::Value* escaped = json.find("__entity")) return type_and_id(*escaped, where);
  return type_and_id(json, where);
}

}  // namespace halvern::cedar::internal
