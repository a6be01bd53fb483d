// Object-or-array record reading. The object form walks keys with the pull
// reader, so unknown keys cost a skip and a repeated known key is caught the
// moment its name is read. The array form reads fields positionally; fields
// after the last element take their defaults. Covered by the record tests in
// tests/models (intent, resource matcher).
#include "models/record_reader.h"

#include <algorithm>

#include "models/record_names.h"
#include "platform/result_macros.h"
#include "platform/str_cat.h"

namespace halvern {
namespace {

std::optional<std::size_t> key_index(std::span<const std::string_view> keys, std::string_view key) {
  const auto it = std::find(keys.begin(), keys.end(), key);
  if (it == keys.end()) return std::nullopt;
  return static_cast<std::size_t>(it - keys.begin());
}

json::Result<FieldsSeen> read_object_form(json::Reader& reader, const RecordForm& form, FieldReader read_field) {
  HALVERN_RETURN_IF_ERROR(reader.begin_object(form.type_text));
  FieldsSeen seen;
  for (;;) {
    HALVERN_ASSIGN_OR_RETURN(auto key, reader.next_key());
    if (!key) return seen;  // closing brace consumed
    const auto index = key_index(form.keys, *key);
    if (!index) {
      HALVERN_RETURN_IF_ERROR(reader.skip_value());
      continue;
    }
    if (seen[*index]) return std::unexpected(reader.duplicate_field(form.keys[*index]));
    seen.set(*index);
    if (auto field = read_field(*index); !field) return std::unexpected(place_in_record(reader, field.error(), '}'));
  }
}

json::Result<FieldsSeen> read_array_form(json::Reader& reader, const RecordForm& form, FieldReader read_field) {
  HALVERN_RETURN_IF_ERROR(reader.begin_array(form.elements_text));
  FieldsSeen seen;
  std::size_t count = 0;
  for (; count < form.keys.size(); ++count) {
    HALVERN_ASSIGN_OR_RETURN(auto more, reader.has_next_element());
    if (!more) break;
    if (auto field = read_field(count); !field) return std::unexpected(place_in_record(reader, field.error(), ']'));
    seen.set(count);
  }
  if (count < form.required_elements) {
    json::Error short_array = reader.invalid_length(count, form.elements_text);
    short_array.has_position = false;  // placed past the closing bracket
    return std::unexpected(place_in_record(reader, std::move(short_array), ']'));
  }
  HALVERN_RETURN_IF_ERROR(reader.end_array());
  return seen;
}

}  // namespace

json::Result<FieldsSeen> read_record(json::Reader& reader, const RecordForm& form, FieldReader read_field) {
  switch (reader.peek()) {
    case json::Reader::Next::Object:
      return read_object_form(reader, form, read_field);
    case json::Reader::Next::Array:
      return read_array_form(reader, form, read_field);
    case json::Reader::Next::Null:
    case json::Reader::Next::Bool:
    case json::Reader::Next::Number:
    case json::Reader::Next::String:
    case json::Reader::Next::End:
    case json::Reader::Next::Invalid:
      break;
  }
  return std::unexpected(reader.invalid_type(form.type_text));
}

json::Error place_in_record(json::Reader& reader, json::Error error, char closing) {
  if (error.has_position) return error;
  if (closing == ']') {
    // The array form steps over a separating comma as it tries to close.
    auto more = reader.has_next_element();
    if (!more || *more) return reader.error(std::move(error.message));
  }
  return reader.error_after_closing(std::move(error.message), closing);
}

json::Result<std::optional<std::string>> read_optional_string(json::Reader& reader) {
  HALVERN_ASSIGN_OR_RETURN(auto null, reader.consume_null());
  if (null) return std::nullopt;
  return reader.read_string(record_names::kString);
}

json::Result<std::vector<std::string>> read_string_list(json::Reader& reader) {
  HALVERN_RETURN_IF_ERROR(reader.begin_array(record_names::kSequence));
  std::vector<std::string> items;
  for (;;) {
    HALVERN_ASSIGN_OR_RETURN(auto more, reader.has_next_element());
    if (!more) break;
    HALVERN_ASSIGN_OR_RETURN(auto item, reader.read_string(record_names::kString));
    items.push_back(std::move(item));
  }
  HALVERN_RETURN_IF_ERROR(reader.end_array());
  return items;
}

json::Result<UtcTime> read_utc_time(json::Reader& reader) {
  HALVERN_ASSIGN_OR_RETURN(auto text, reader.read_string(record_names::kDateTime));
  auto time = utc_time_from_text(text);
  if (!time) return std::unexpected(reader.error(std::move(time.error())));
  return *time;
}

std::expected<UtcTime, std::string> utc_time_from_text(std::string_view text) {
  auto time = parse_rfc3339(text);
  if (!time) return time;
  // A record is written back in UTC; outside the four-digit years that text
  // could not be read again.
  if (!has_four_digit_utc_year(*time)) return std::unexpected(std::string(kUtcYearOutOfRange));
  return time;
}

json::Result<std::optional<UtcTime>> read_optional_utc_time(json::Reader& reader) {
  HALVERN_ASSIGN_OR_RETURN(auto null, reader.consume_null());
  if (null) return std::nullopt;
  return read_utc_time(reader);
}

json::Error invalid_type(const json::Value& found, std::string_view expected) {
  return json::Error{.message = str_cat("invalid type: ", json::describe_unexpected(found), ", expected ", expected)};
}

}  // namespace halvern
