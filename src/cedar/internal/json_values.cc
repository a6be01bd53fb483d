#include "cedar/internal/json_values.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>
#include <vector>

#include "cedar/internal/extension_calls.h"
#include "cedar/internal/extension_functions.h"
#include "platform/short_text.h"
#include "platform/str_cat.h"

namespace halvern::cedar::internal {

std::string_view describe_json_kind(json::Kind kind) {
  switch (kind) {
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

template <typename Json>
Error BasicJsonValueReader<Json>::error(const JsonLocation& where, const std::string& message) const {
  std::string place = where.describe();
  if (place.empty()) return Error(kind_, message);
  return Error(kind_, "in " + place + ", " + message);
}

template <typename Json>
Result<Record> BasicJsonValueReader<Json>::record(const Json& json, std::string_view member,
                                                  const EntityUid* owner) const {
  if (!json.is_object()) {
    JsonLocation whole{.owner = owner};
    return std::unexpected(error(whole, "expected the " + std::string(member) + "s as an object, found " +
                                            std::string(describe_json_kind(json.kind()))));
  }
  JsonLocation where{member, {}, owner};
  return members(json, 1, [&](std::string_view key) -> const JsonLocation& {
    where.key = key;
    return where;
  });
}

// A small object's members are converted in name order, so that the Record
// finds its entries sorted and has nothing to move (moving an entry costs
// more than comparing two names' order keys). A member that fails there may
// not be the first to fail in the text, which is the one reported: then
// earliest_failure looks, in text order, at the members before it that were
// not converted yet. Every conversion reports its own text's first error, so
// no member is read twice, and a failure deep in nested records costs what
// converting them would. Equal names (a JSON tree may hold them) keep their
// text order, as the Record keeps the last.
template <typename Json>
template <typename Locate>
Result<Record> BasicJsonValueReader<Json>::members(const Json& object, std::size_t depth, Locate locate) const {
  constexpr std::size_t kSmallObject = 16;
  // A reference: the tree's object itself, or (bound to the temporary) a view's.
  const auto& members = object.as_object();
  std::vector<Record::Entry> entries;
  entries.reserve(members.size());
  if (members.size() > kSmallObject) {
    for (const auto& [key, member] : members) {
      HALVERN_ASSIGN_OR_RETURN(Value converted, value(member, locate(key), depth));
      entries.emplace_back(key, std::move(converted));
    }
    return Record(std::move(entries));
  }
  // An insertion sort by order key (optional: a view's iterator has no empty state).
  struct Sorted {
    std::uint64_t key;
    std::string_view name;
    std::optional<decltype(members.begin())> member;
  };
  std::array<Sorted, kSmallObject> order;
  std::size_t count = 0;
  for (auto it = members.begin(); it != members.end(); ++it, ++count) {
    const std::string_view name = (*it).first;
    const std::uint64_t key = text_order_key(name);
    std::size_t at = count;
    for (; at > 0 && compare_texts(key, name, order[at - 1].key, order[at - 1].name) < 0; --at) {
      order[at] = order[at - 1];
    }
    order[at] = Sorted{key, name, it};
  }
  for (std::size_t i = 0; i < count; ++i) {
    const auto& [key, member] = **order[i].member;
    auto converted = value(member, locate(key), depth);
    if (!converted) [[unlikely]] {
      const auto converted_before = [&](const auto& it) {
        return std::any_of(order.begin(), order.begin() + i, [&](const Sorted& done) { return *done.member == it; });
      };
      return std::unexpected(earliest_failure(members.begin(), *order[i].member, converted_before,
                                              std::move(converted).error(), depth, locate));
    }
    entries.emplace_back(key, std::move(*converted));
  }
  return Record(std::move(entries));
}

// The text's first error among a small object's members, once the member at
// `failed` failed with `failure`: the first failure among the members before
// it in the text that were not `converted` already, else `failure`. Each
// member is compared with the few converted ones: work in proportion to the
// members, and none is read twice.
template <typename Json>
template <typename Iterator, typename Converted, typename Locate>
Error BasicJsonValueReader<Json>::earliest_failure(Iterator first, Iterator failed, Converted converted, Error failure,
                                                   std::size_t depth, Locate locate) const {
  for (Iterator it = first; it != failed; ++it) {
    if (converted(it)) continue;
    const auto& [key, member] = *it;
    if (auto checked = check(member, locate(key), depth); !checked) return std::move(checked.error());
  }
  return failure;
}

template <typename Json>
Result<Value> BasicJsonValueReader<Json>::value(const Json& json, const JsonLocation& where,
                                                std::size_t depth) const {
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
    case json::Kind::String: return Value::of_string(std::string(json.as_string()));
    case json::Kind::Array:
    case json::Kind::Object: break;
  }
  if (json.is_object() && json.as_object().size() == 1) {
    // An object whose only key is an escape is that escape; with more keys
    // it is an ordinary record.
    const auto& [key, escaped] = *json.as_object().begin();
    if (key == "__expr") return std::unexpected(error(where, "the `__expr` escape is no longer supported"));
    if (key == "__entity") {
      HALVERN_ASSIGN_OR_RETURN(EntityUid uid, type_and_id(escaped, where));
      return Value::of_entity(std::move(uid));
    }
    if (key == "__extn") {
      // A call's arguments lie a level below it, and only calls reach past
      // the limit (a set or record there is refused below): so a call in
      // the argument of one at the limit is refused too, which bounds the
      // recursion through calls nested in calls.
      if (depth > limits_.max_value_depth) {
        return std::unexpected(error(where, "values nest deeper than the limit"));
      }
      return extension_call(escaped, where, depth);
    }
  }
  if (depth >= limits_.max_value_depth) return std::unexpected(error(where, "values nest deeper than the limit"));
  if (json.is_array()) {
    std::vector<Value> elements;
    elements.reserve(json.as_array().size());
    for (const auto& element : json.as_array()) {
      HALVERN_ASSIGN_OR_RETURN(Value converted, value(element, where, depth + 1));
      elements.push_back(std::move(converted));
    }
    return Value::of_set(std::move(elements));
  }
  HALVERN_ASSIGN_OR_RETURN(Record record,
                           members(json, depth + 1, [&](std::string_view) -> const JsonLocation& { return where; }));
  return Value::of_record(std::move(record));
}

template <typename Json>
Result<void> BasicJsonValueReader<Json>::check_other(const Json& json, const JsonLocation& where,
                                                     std::size_t depth) const {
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
      for (const auto& element : json.as_array()) HALVERN_RETURN_IF_ERROR(check(element, where, depth + 1));
      return {};
    case json::Kind::Object:
      if (!nests || json.as_object().size() == 1) break;  // the limit, or maybe an escape
      for (const auto& [key, member] : json.as_object()) HALVERN_RETURN_IF_ERROR(check(member, where, depth + 1));
      return {};
    case json::Kind::Null:
    case json::Kind::Double: break;
  }
  HALVERN_ASSIGN_OR_RETURN([[maybe_unused]] Value built, value(json, where, depth));
  return {};
}

template <typename Json>
Result<Value> BasicJsonValueReader<Json>::extension_call(const Json& json, const JsonLocation& where,
                                                         std::size_t depth) const {
  const auto function = json.find("fn");
  const auto argument = json.find("arg");
  const auto arguments = json.find("args");
  if (!json.is_object() || !function || !function->is_string() || !argument == !arguments) {
    return std::unexpected(error(where, "an `__extn` escape needs a string `fn` and either `arg` or `args`"));
  }
  if (function->as_string() == "unknown") {
    return std::unexpected(error(where, "the `unknown` extension value is not supported"));
  }
  const ExtensionFunctionInfo* info = find_extension_function(function->as_string());
  if (info == nullptr) {
    return std::unexpected(error(where, str_cat("unknown extension function `", function->as_string(), "`")));
  }
  std::vector<Value> values;
  if (argument) {
    HALVERN_ASSIGN_OR_RETURN(Value converted, value(*argument, where, depth + 1));
    values.push_back(std::move(converted));
  } else {
    if (!arguments->is_array()) return std::unexpected(error(where, "`args` of an `__extn` escape must be an array"));
    for (const auto& element : arguments->as_array()) {
      HALVERN_ASSIGN_OR_RETURN(Value converted, value(element, where, depth + 1));
      values.push_back(std::move(converted));
    }
  }
  auto result = call_extension(info->function, values);
  if (!result) return std::unexpected(error(where, result.error().message));
  return std::move(*result);
}

namespace {

// The members called `names`, found in one walk over an object (whose keys
// never repeat) rather than one walk per name; absent ones are left empty.
template <typename Json, std::size_t N>
auto find_members(const Json& object, const std::string_view (&names)[N]) {
  using Found = decltype(object.find(std::string_view()));  // an optional view, or a pointer
  std::array<Found, N> found{};
  for (const auto& [key, member] : object.as_object()) {
    for (std::size_t i = 0; i < N; ++i) {
      if (key != names[i]) continue;
      if constexpr (std::is_pointer_v<Found>) {
        found[i] = &member;
      } else {
        found[i] = member;
      }
      break;
    }
  }
  return found;
}

constexpr std::string_view kNotAReference = "an entity reference needs a string `type` and a string `id`";

template <typename Json, typename Found>
Result<EntityUid> uid_of(const BasicJsonValueReader<Json>& reader, const Found& type, const Found& id,
                         const JsonLocation& where) {
  if (!type || !id || !type->is_string() || !id->is_string()) {
    return std::unexpected(reader.error(where, std::string(kNotAReference)));
  }
  auto uid = EntityUid::make(type->as_string(), id->as_string());
  if (!uid) {
    return std::unexpected(reader.error(where, "the entity type " + quote_string(type->as_string()) +
                                                   " is not a normalized name (identifiers joined by `::`, no white space)"));
  }
  return std::move(*uid);
}

}  // namespace

template <typename Json>
Result<EntityUid> BasicJsonValueReader<Json>::type_and_id(const Json& json, const JsonLocation& where) const {
  if (!json.is_object()) return std::unexpected(error(where, std::string(kNotAReference)));
  const auto [type, id] = find_members(json, {"type", "id"});
  return uid_of(*this, type, id, where);
}

template <typename Json>
Result<EntityUid> BasicJsonValueReader<Json>::entity_reference(const Json& json, const JsonLocation& where) const {
  if (!json.is_object()) return type_and_id(json, where);
  const auto [escaped, type, id] = find_members(json, {"__entity", "type", "id"});
  if (escaped) return type_and_id(*escaped, where);
  return uid_of(*this, type, id, where);
}

namespace {

template <typename Json>
Result<Entity> read_entity(const BasicJsonValueReader<Json>& reader, const Json& json, std::size_t position) {
  JsonLocation where{.entity_index = position};
  if (!json.is_object()) {
    return std::unexpected(reader.error(where, str_cat("expected an object, found ", describe_json_kind(json.kind()))));
  }
  // Keys other than these are ignored, as Cedar does.
  const auto [uid_json, attrs, parents_json, tags_json] = find_members(json, {"uid", "attrs", "parents", "tags"});
  for (auto [key, found] : {std::pair{"uid", !!uid_json}, {"attrs", !!attrs}, {"parents", !!parents_json}}) {
    if (!found) return std::unexpected(reader.error(where, str_cat("missing field `", key, "`")));
  }
  HALVERN_ASSIGN_OR_RETURN(EntityUid uid, reader.entity_reference(*uid_json, where));
  HALVERN_ASSIGN_OR_RETURN(Record attributes, reader.record(*attrs, "attribute", &uid));
  JsonLocation parents_where{.member = "parents", .owner = &uid};
  if (!parents_json->is_array()) {
    return std::unexpected(
        reader.error(parents_where, str_cat("expected an array, found ", describe_json_kind(parents_json->kind()))));
  }
  std::vector<EntityUid> parents;
  parents.reserve(parents_json->as_array().size());
  for (const auto& parent : parents_json->as_array()) {
    HALVERN_ASSIGN_OR_RETURN(EntityUid parent_uid, reader.entity_reference(parent, parents_where));
    parents.push_back(std::move(parent_uid));
  }
  Record tags;
  if (tags_json) {
    HALVERN_ASSIGN_OR_RETURN(tags, reader.record(*tags_json, "tag", &uid));
  }
  return Entity(std::move(uid), std::move(attributes), std::move(parents), std::move(tags));
}

}  // namespace

template <typename Json>
Result<std::vector<Entity>> entity_list_from_json(const Json& json, const JsonLimits& limits) {
  BasicJsonValueReader<Json> reader(ErrorKind::EntityData, limits);
  if (!json.is_array()) {
    return std::unexpected(
        reader.error({}, str_cat("expected an array of entities, found ", describe_json_kind(json.kind()))));
  }
  std::vector<Entity> entities;
  entities.reserve(json.as_array().size());
  for (const auto& element : json.as_array()) {
    HALVERN_ASSIGN_OR_RETURN(Entity entity, read_entity(reader, element, entities.size()));
    entities.push_back(std::move(entity));
  }
  return entities;
}

template <typename Json>
Result<Record> context_record_from_json(const Json& json, const JsonLimits& limits) {
  BasicJsonValueReader<Json> reader(ErrorKind::ContextData, limits);
  if (!json.is_object()) {
    return std::unexpected(
        reader.error({}, str_cat("the context must be a JSON object, found ", describe_json_kind(json.kind()))));
  }
  return reader.record(json, "attribute", nullptr);
}

template class BasicJsonValueReader<json::Value>;
template class BasicJsonValueReader<json::View>;
template Result<std::vector<Entity>> entity_list_from_json(const json::Value&, const JsonLimits&);
template Result<std::vector<Entity>> entity_list_from_json(const json::View&, const JsonLimits&);
template Result<Record> context_record_from_json(const json::Value&, const JsonLimits&);
template Result<Record> context_record_from_json(const json::View&, const JsonLimits&);

}  // namespace halvern::cedar::internal
