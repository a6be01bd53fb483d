/*
 * Reads fields and typed values out of a parsed JSON document and turns misfits into errors made
 * by schema_error. The accessors hand back pointers into the document, except as_string, which
 * copies, so callers must keep the document alive while they use them. refuse_duplicate_keys
 * stands apart: it works on the raw text, walking it with check_keys, and shares no state with the
 * rest.
 */
#include "cedar/schema/json_fields.h"

#include <string_view>
#include <vector>

#include "platform/json_reader.h"
#include "platform/str_cat.h"
#include "platform/text_map.h"

namespace halvern::cedar::internal {

Error schema_error(std::string message) { return Error(ErrorKind::Schema, std::move(message)); }

Error invalid_type(const json::Value& found, std::string_view expected) {
  // Strings quoted as JSON text, as this reader's messages have always had them.
  return schema_error(
      str_cat("invalid type: ", json::describe_unexpected(found, json::Quoting::Json), ", expected ", expected));
}

Result<const json::Object*> as_map(const json::Value& value, std::string_view expected) {
  if (!value.is_object()) return std::unexpected(invalid_type(value, expected));
  return &value.as_object();
}

Result<const json::Array*> as_sequence(const json::Value& value) {
  if (!value.is_array()) return std::unexpected(invalid_type(value, "a sequence"));
  return &value.as_array();
}

Result<std::string> as_string(const json::Value& value) {
  if (!value.is_string()) return std::unexpected(invalid_type(value, "a string"));
  return std::string(value.as_string());
}

// Names in `ignored` only spare a key from refusal; the message lists the `allowed` ones alone.
Result<void> check_fields(const json::Object& object, std::initializer_list<std::string_view> allowed,
                          std::initializer_list<std::string_view> ignored) {
  for (const auto& [key, member] : object) {
    bool known = false;
    for (std::string_view name : allowed) known = known || key == name;
    for (std::string_view name : ignored) known = known || key == name;
    if (known) continue;
    std::vector<std::string_view> names(allowed);
    std::string expected;
    if (names.empty()) {
      expected = "there are no fields";
    } else if (names.size() == 1) {
      expected = "expected `" + std::string(names[0]) + "`";
    } else if (names.size() == 2) {
      expected = "expected `" + std::string(names[0]) + "` or `" + std::string(names[1]) + "`";
    } else {
      expected = "expected one of ";
      for (std::size_t i = 0; i < names.size(); ++i) {
        expected += (i == 0 ? "`" : ", `") + std::string(names[i]) + "`";
      }
    }
    return std::unexpected(schema_error("unknown field `" + std::string(key) + "`, " + expected));
  }
  return {};
}

Result<const json::Value*> required_field(const json::Object& object, std::string_view key) {
  // A member holding JSON null is present here and is returned like any other.
  const json::Value* member = object.find(key);
  if (member == nullptr) return std::unexpected(schema_error("missing field `" + std::string(key) + "`"));
  return member;
}

const json::Value* optional_field(const json::Object& object, std::string_view key, bool null_is_absent) {
  const json::Value* member = object.find(key);
  // Without null_is_absent the caller gets a pointer to the JSON null and can tell it from a
  // missing member.
  if (member != nullptr && null_is_absent && member->is_null()) return nullptr;
  return member;
}

namespace {

// Walks one value; recursion is bounded by the reader's nesting limit.
json::Result<void> check_keys(json::Reader& reader) {
  switch (reader.peek()) {
    case json::Reader::Next::Object: {
      if (auto begun = reader.begin_object("a map"); !begun) return begun;
      // Each object has its own set, so `{"a":{"a":1}}` passes, while `{"a":1,"a":2}` fails at the
      // second `a`, before its value is walked.
      TextSet<> keys;  // keyed: the document's author chooses them
      while (true) {
        auto key = reader.next_key();
        if (!key) return std::unexpected(std::move(key.error()));
        // No key means the object has ended.
        if (!*key) return {};
        if (!keys.emplace(**key).second) {
          json::Error error = reader.duplicate_field(**key);
          // Only the wording is replaced; the rest of the error from duplicate_field stays.
          // refuse_duplicate_keys matches the start of this text, so a change here must be made
          // there too, or duplicates would pass.
          error.message = "invalid entry: found duplicate key `" + std::string(**key) + "`";
          return std::unexpected(std::move(error));
        }
        if (auto member = check_keys(reader); !member) return member;
      }
    }
    case json::Reader::Next::Array: {
      if (auto begun = reader.begin_array("a sequence"); !begun) return begun;
      while (true) {
        auto more = reader.has_next_element();
        if (!more) return std::unexpected(std::move(more.error()));
        if (!*more) return reader.end_array();
        if (auto element = check_keys(reader); !element) return element;
      }
    }
    case json::Reader::Next::Null:
    case json::Reader::Next::Bool:
    case json::Reader::Next::Number:
    case json::Reader::Next::String:
    case json::Reader::Next::End:
    case json::Reader::Next::Invalid: return reader.skip_value();
  }
  // Each case above returns, so this is reached only for a value outside the listed enumerators.
  return reader.skip_value();
}

}  // namespace

Result<void> refuse_duplicate_keys(std::string_view text) {
  json::Reader reader(text);
  auto checked = check_keys(reader);
  // Syntax errors are the parser's to report, with its own wording.
  if (!checked && checked.error().message.starts_with("invalid entry: found duplicate key")) {
    return std::unexpected(schema_error(checked.error().to_string()));
  }
  return {};
}

}  // namespace halvern::cedar::internal
