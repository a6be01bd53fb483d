// Schema-directed JSON values (see typed_json.h). The untyped parts go
// through the engine's schema-less reader (cedar/internal/json_values.h), so
// the escapes mean the same with and without a schema. Nesting is bounded by
// JsonLimits::max_value_depth, counted across typed and untyped levels.
// Tested by tests/cedar/schema_data_test.cc.
#include "cedar/schema/typed_json.h"

#include <array>
#include <utility>
#include <vector>

#include "cedar/internal/echo.h"
#include "cedar/internal/extension_calls.h"
#include "cedar/internal/extension_functions.h"
#include "cedar/internal/json_values.h"
#include "cedar/schema/conformance.h"
#include "platform/json_writer.h"

namespace halvern::cedar::internal {

namespace {

// An error leaves this reader as a message and a flag, with no ErrorKind; the caller adds the kind
// and the surrounding words. The flag stays false for JSON that does not fit, and the function
// call at the end of extension() is the one place that passes true.
std::unexpected<TypedJsonError> failure(std::string message, bool evaluation = false) {
  return std::unexpected(TypedJsonError{evaluation, std::move(message)});
}

// The constructor that turns a string into a value of the extension type.
std::string_view constructor_of(std::string_view extension_type) {
  // `ipaddr` is the one name mapped here; a type such as `decimal` is returned unchanged as its
  // own constructor.
  return extension_type == "ipaddr" ? "ip" : extension_type;
}

}  // namespace

TypedJsonResult<Value> TypedJsonReader::untyped(const json::Value& json, std::size_t depth) const {
  if (depth >= limits_.max_value_depth) return failure("values nest deeper than the limit");
  // The inner reader is not told the current depth, so it gets only the levels left: with a limit
  // of 10 and depth 4, 10 - 4 + 1 = 7. The check above keeps depth below the limit, so the
  // subtraction cannot wrap.
  JsonLimits remaining{limits_.max_value_depth - depth + 1};
  auto value = JsonValueReader(ErrorKind::EntityData, remaining).value(json, "");
  // The ErrorKind given to the inner reader is dropped here. Contexts are read this way too, and
  // their caller reports them as ContextData.
  if (!value) return failure(value.error().message());
  return std::move(*value);
}

TypedJsonResult<Value> TypedJsonReader::value_at(const json::Value& json, const SchemaType& type,
                                                 std::size_t depth) const {
  if (depth >= limits_.max_value_depth) return failure("values nest deeper than the limit");
  switch (type.kind()) {
    case SchemaType::Kind::Bool:
    case SchemaType::Kind::Long:
    case SchemaType::Kind::String: return untyped(json, depth);
    // The declared type is not passed on, so a reference to a `Group` where the schema expects a
    // `User` is read as it stands. No depth is needed either, as the reference is not read
    // recursively.
    case SchemaType::Kind::Entity: return entity_reference(json);
    case SchemaType::Kind::Extension: return extension(json, type, depth);
    case SchemaType::Kind::Set: {
      if (!json.is_array()) return std::unexpected(shape_mismatch(json, type, depth));
      std::vector<Value> elements;
      elements.reserve(json.as_array().size());
      for (const json::Value& element : json.as_array()) {
        // Elements sit one level below the set. The first one that fails ends the read, and its
        // error goes up without its position.
        auto converted = value_at(element, type.element(), depth + 1);
        if (!converted) return std::unexpected(std::move(converted.error()));
        elements.push_back(std::move(*converted));
      }
      return Value::of_set(std::move(elements));
    }
    case SchemaType::Kind::Record: {
      if (!json.is_object()) return std::unexpected(shape_mismatch(json, type, depth));
      // With true here, a nested record needs its required attributes even if record() was called
      // with check_required false; that relaxation reaches only the outermost object.
      auto record = record_at(json, type.record(), true, depth + 1);
      if (!record) return std::unexpected(std::move(record.error()));
      return Value::of_record(std::move(*record));
    }
  }
  // Each case above returns, so this is reached only by a kind outside those listed.
  return failure("unknown schema type");
}

TypedJsonResult<Record> TypedJsonReader::record_at(const json::Value& json, const RecordType& type,
                                                   bool check_required, std::size_t depth) const {
  // value_at has tested this already; the check is for record(), which comes here directly.
  if (!json.is_object()) return failure("expected a JSON object, found " + cut_echo(json::to_string(json)));
  const json::Object& object = json.as_object();
  if (check_required) {
    // Runs before any member is read, so an object that lacks a required `a` and also has an
    // undeclared `b` is reported for the missing `a`.
    for (const auto& [name, attribute] : type.attributes()) {
      if (attribute.required && !object.contains(name)) {
        return failure("expected the record to have an attribute `" + name + "`, but it does not");
      }
    }
  }
  std::vector<Record::Entry> entries;
  entries.reserve(object.size());
  for (const auto& [name, member] : object) {
    const AttributeType* attribute = type.find(name);
    if (attribute == nullptr) {
      return failure("record attribute `" + std::string(name) + "` should not exist according to the schema");
    }
    // No level is added here, because depth is already that of the members: value() on a record
    // reads them at 2, record() at 1.
    auto converted = value_at(member, attribute->type, depth);
    if (!converted) return std::unexpected(std::move(converted.error()));
    entries.emplace_back(name, std::move(*converted));
  }
  return Record(std::move(entries));
}

// {"__entity": {"type", "id"}} or {"type", "id"}; other keys next to
// "type" and "id" are ignored, as Cedar ignores them.
TypedJsonResult<Value> TypedJsonReader::entity_reference(const json::Value& json) const {
  const json::Value* reference = &json;
  // The escape counts only as the sole key. With other keys beside it, `type` and `id` are looked
  // up in the outer object instead, and `__entity` is one of the ignored keys.
  if (const json::Value* escaped = json.find("__entity"); escaped != nullptr && json.as_object().size() == 1) {
    reference = escaped;
  }
  const json::Value* type = reference->find("type");
  const json::Value* id = reference->find("id");
  if (type == nullptr || id == nullptr || !type->is_string() || !id->is_string()) {
    return failure("expected a literal entity reference, but got `" + cut_echo(json::to_string(json)) + "`");
  }
  auto uid = EntityUid::make(type->as_string(), id->as_string());
  if (!uid) return failure(uid.error().message());
  return Value::of_entity(std::move(*uid));
}

// A string is the constructor's argument; {"fn", "arg"} and {"fn", "args"}
// are calls; anything else is read as written and handed to the constructor,
// which then reports the wrong argument type.
TypedJsonResult<Value> TypedJsonReader::extension(const json::Value& json, const SchemaType& type,
                                                  std::size_t depth) const {
  const json::Value* function_name = json.find("fn");
  // An `__extn` key sends the object to the untyped read below, as does an `fn` with neither `arg`
  // nor `args`.
  bool explicit_call = json.is_object() && !json.as_object().contains("__extn") && function_name != nullptr &&
                       function_name->is_string() && (json.find("arg") != nullptr || json.find("args") != nullptr);
  // An explicit call runs the function the JSON names, which need not be the constructor of the
  // declared type; the result is not compared with that type here.
  std::string_view name = explicit_call ? std::string_view(function_name->as_string()) : constructor_of(type.name());
  const ExtensionFunctionInfo* function = find_extension_function(name);
  if (function == nullptr) return failure("extension function `" + std::string(name) + "` does not exist");

  std::vector<Value> arguments;
  if (explicit_call) {
    const json::Value* argument = json.find("arg");
    const json::Value* list = json.find("args");
    std::vector<const json::Value*> argument_json;
    // `arg` wins when both keys are present. If it is absent, list cannot be null, because
    // explicit_call requires one of the two. An empty `args` array makes a call without arguments.
    if (argument != nullptr) {
      argument_json.push_back(argument);
    } else if (list->is_array()) {
      for (const json::Value& element : list->as_array()) argument_json.push_back(&element);
    } else {
      return failure("`args` of an extension call must be an array");
    }
    // Arguments are read without a type, so the short forms do not apply inside them: a call
    // nested in an argument needs its `__extn` escape.
    for (const json::Value* element : argument_json) {
      auto converted = untyped(*element, depth + 1);
      if (!converted) return std::unexpected(std::move(converted.error()));
      arguments.push_back(std::move(*converted));
    }
  } else if (json.is_string()) {
    arguments.push_back(Value::of_string(std::string(json.as_string())));
  } else {
    auto converted = untyped(json, depth);
    if (!converted) return std::unexpected(std::move(converted.error()));
    if (converted->is_extension()) return std::move(*converted);  // an `__extn` escape
    arguments.push_back(std::move(*converted));
  }
  auto result = call_extension(function->function, arguments);
  if (!result) return failure(result.error().message, true);
  return std::move(*result);
}

// Reads the JSON untyped so that the message can describe the value found. If that read fails, for
// example on nesting past the limit, its error is returned in place of the type mismatch.
TypedJsonError TypedJsonReader::shape_mismatch(const json::Value& json, const SchemaType& type,
                                               std::size_t depth) const {
  auto found = untyped(json, depth);
  if (!found) return std::move(found.error());
  return TypedJsonError{false, type_mismatch(type, *found)};
}

}  // namespace halvern::cedar::internal
