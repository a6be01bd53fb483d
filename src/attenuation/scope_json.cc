// Reading and writing the scope records on the shared object-or-array record
// reader (models/record_reader.h). GrantedScope has two optional fields in
// the middle of its array form, so a short array is judged here: its first
// missing required element is named.
#include "attenuation/scope_json.h"

#include <array>

#include "models/record_names.h"
#include "models/record_reader.h"
#include "platform/json_writer.h"
#include "platform/result_macros.h"

namespace halvern {

using namespace json::literals;

namespace {

constexpr std::array<std::string_view, 8> kScopeKeys = {
    "allowed_tools", "allowed_resources", "allowed_intents",      "max_depth",
    "time_budget_seconds", "deadline", "parent_run_handle_id", "depth",
};
constexpr std::size_t kCommonFields = 5;  // the RequestedScope fields, first in both records
constexpr std::size_t kDeadline = 5;
constexpr std::size_t kParentRunHandleId = 6;

const RecordForm kGrantedScopeForm{record_names::kGrantedScope, record_names::kGrantedScopeElements,
                                   std::span(kScopeKeys), kCommonFields};
const RecordForm kRequestedScopeForm{record_names::kRequestedScope, record_names::kRequestedScopeElements,
                                     std::span(kScopeKeys).first(kCommonFields), kCommonFields};

template <typename T>
json::Result<void> assign(json::Result<T> value, T& out) {
  if (!value) return std::unexpected(value.error());
  out = std::move(*value);
  return {};
}

// Reads field `index` (< kCommonFields) of either record.
template <typename Record>
json::Result<void> read_common_field(json::Reader& reader, std::size_t index, Record& scope) {
  switch (index) {
    case 0: return assign(read_string_list(reader), scope.allowed_tools);
    case 1: return assign(deserialize_resource_matchers(reader), scope.allowed_resources);
    case 2: return assign(read_string_list(reader), scope.allowed_intents);
    case 3: return assign(reader.read_u32(), scope.max_depth);
    default: return assign(reader.read_u32(), scope.time_budget_seconds);
  }
}

json::Result<void> read_granted_field(json::Reader& reader, std::size_t index, GrantedScope& scope) {
  switch (index) {
    case kDeadline: return assign(read_optional_utc_time(reader), scope.deadline);
    case kParentRunHandleId: return assign(read_optional_string(reader), scope.parent_run_handle_id);
    case kScopeKeys.size() - 1: return assign(reader.read_u32(), scope.depth);
    default: return read_common_field(reader, index, scope);
  }
}

// The record, or the error for its first missing required field: "missing
// field `k`" in the object form, "invalid length {position}, ..." in the
// array form (both placed past the closing bracket, where reading stands).
template <typename Record, typename ReadField>
json::Result<Record> read_scope(json::Reader& reader, const RecordForm& form, ReadField read_field) {
  const bool array_form = reader.peek() == json::Reader::Next::Array;
  Record scope{};
  HALVERN_ASSIGN_OR_RETURN(auto seen, read_record(reader, form, [&](std::size_t index) {
    return read_field(reader, index, scope);
  }));
  for (std::size_t i = 0; i < form.keys.size(); ++i) {
    if (seen.test(i) || i == kDeadline || i == kParentRunHandleId) continue;
    return std::unexpected(array_form ? reader.invalid_length(i, form.elements_text)
                                      : reader.missing_field(form.keys[i]));
  }
  return scope;
}

template <typename Record>
json::Result<Record> parse_whole(std::string_view text, json::Result<Record> (*read)(json::Reader&)) {
  json::Reader reader(text);
  auto record = read(reader);
  if (!record) return record;
  HALVERN_RETURN_IF_ERROR(reader.finish());
  return record;
}

// The five members both records share.
template <typename Record>
void write_common_members(json::ObjectWriter& object, const Record& scope) {
  object.texts("allowed_tools"_name, scope.allowed_tools)
      .array("allowed_resources"_name, scope.allowed_resources, write_resource_matcher)
      .texts("allowed_intents"_name, scope.allowed_intents)
      .member("max_depth"_name, scope.max_depth)
      .member("time_budget_seconds"_name, scope.time_budget_seconds);
}

}  // namespace

json::Result<GrantedScope> read_granted_scope(json::Reader& reader) {
  return read_scope<GrantedScope>(reader, kGrantedScopeForm, read_granted_field);
}

json::Result<RequestedScope> read_requested_scope(json::Reader& reader) {
  return read_scope<RequestedScope>(reader, kRequestedScopeForm, read_common_field<RequestedScope>);
}

json::Result<GrantedScope> parse_granted_scope(std::string_view text) {
  return parse_whole<GrantedScope>(text, &read_granted_scope);
}

json::Result<RequestedScope> parse_requested_scope(std::string_view text) {
  return parse_whole<RequestedScope>(text, &read_requested_scope);
}

void write_granted_scope(std::string& out, const GrantedScope& scope) {
  json::ObjectWriter object(out);
  write_common_members(object, scope);
  if (scope.deadline) object.member("deadline"_name, format_rfc3339_z_text(*scope.deadline).view());
  if (scope.parent_run_handle_id) object.member("parent_run_handle_id"_name, *scope.parent_run_handle_id);
  object.member("depth"_name, scope.depth).close();
}

void write_requested_scope(std::string& out, const RequestedScope& scope) {
  json::ObjectWriter object(out);
  write_common_members(object, scope);
  object.close();
}

}  // namespace halvern
