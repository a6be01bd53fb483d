// A table-driven reader for records that have an object form and an array
// form, with the error wording every record reader of the engine shares.
//
// Object form: each key is looked up in the field table; an unknown key is
// skipped with its value, a repeated key is "duplicate field `k`", and a
// required key that never came is "missing field `k`" (the first in field
// order). Array form: one element per field in table order; when the
// elements run out, an optional field reads as absent and a required one
// fails with "invalid length {position}, expected {array_form}".
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/json_reader.h"

namespace halvern::attenuation_internal {

template <typename Record>
struct FieldSpec {
  std::string_view key;
  bool optional;  // may be missing (object form) or run out (array form)
  json::Result<void> (*read)(json::Reader&, Record&);
};

template <typename Record, std::size_t N>
std::optional<std::size_t> field_index(const std::array<FieldSpec<Record>, N>& fields,
                                       std::string_view key) {
  for (std::size_t i = 0; i < N; ++i) {
    if (fields[i].key == key) return i;
  }
  return std::nullopt;
}

template <typename Record, std::size_t N>
json::Result<Record> read_object_form(json::Reader& reader, const std::array<FieldSpec<Record>, N>& fields,
                                      std::string_view record_name) {
  if (auto opened = reader.begin_object(record_name); !opened) return std::unexpected(opened.error());
  Record record{};
  std::array<bool, N> seen{};
  while (true) {
    auto key = reader.next_key();
    if (!key) return std::unexpected(key.error());
    if (!key->has_value()) break;
    const std::optional<std::size_t> index = field_index(fields, **key);
    if (!index) {
      if (auto skipped = reader.skip_value(); !skipped) return std::unexpected(skipped.error());
      continue;
    }
    if (seen[*index]) return std::unexpected(reader.duplicate_field(fields[*index].key));
    seen[*index] = true;
    if (auto read = fields[*index].read(reader, record); !read) return std::unexpected(read.error());
  }
  for (std::size_t i = 0; i < N; ++i) {
    if (!seen[i] && !fields[i].optional) return std::unexpected(reader.missing_field(fields[i].key));
  }
  return record;
}

template <typename Record, std::size_t N>
json::Result<Record> read_array_form(json::Reader& reader, const std::array<FieldSpec<Record>, N>& fields,
                                     std::string_view record_name, std::string_view array_form) {
  if (auto opened = reader.begin_array(record_name); !opened) return std::unexpected(opened.error());
  Record record{};
  bool exhausted = false;
  for (std::size_t i = 0; i < N; ++i) {
    if (!exhausted) {
      auto more = reader.has_next_element();
      if (!more) return std::unexpected(more.error());
      exhausted = !*more;
    }
    if (exhausted) {
      if (fields[i].optional) continue;
      // Reported after the closing bracket, where the array ended.
      return std::unexpected(reader.error_after_closing(reader.invalid_length(i, array_form).message, ']'));
    }
    if (auto read = fields[i].read(reader, record); !read) return std::unexpected(read.error());
  }
  if (auto closed = reader.end_array(); !closed) return std::unexpected(closed.error());
  return record;
}

// Reads the record in whichever form the next value has; any other value is
// "invalid type: ..., expected {record_name}".
template <typename Record, std::size_t N>
json::Result<Record> read_record(json::Reader& reader, const std::array<FieldSpec<Record>, N>& fields,
                                 std::string_view record_name, std::string_view array_form) {
  switch (reader.peek()) {
    case json::Reader::Next::Object: return read_object_form(reader, fields, record_name);
    case json::Reader::Next::Array: return read_array_form(reader, fields, record_name, array_form);
    case json::Reader::Next::Null:
    case json::Reader::Next::Bool:
    case json::Reader::Next::Number:
    case json::Reader::Next::String:
    case json::Reader::Next::End:
    case json::Reader::Next::Invalid: break;
  }
  return std::unexpected(reader.invalid_type(record_name));
}

}  // namespace halvern::attenuation_internal
