// Reading and writing the scope records on the shared object-or-array record
// reader (models/record_reader.h). GrantedScope has two optional fields in
// the middle of its array form, so a short array is judged here: its first
// missing required element is named.
#include "attenuation/scope_json.h"

#include <array>

#include "models/record_names.h"
#include "models/record_reader.h"
#include "platform/json_writer.h"

namespace halvern {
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
  auto seen = read_record(reader, form, [&](std::size_t index) { return read_field(reader, index, scope); });
  if (!seen) return std::unexpected(seen.error());
  for (std::size_t i = 0; i < form.keys.size(); ++i) {
    if (seen->test(i) || i == kDeadline || i == kParentRunHandleId) continue;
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
  if (auto finished = reader.finish(); !finished) return std::unexpected(finished.error());
  return record;
}

template <typename Entry, typename WriteEntry>
void write_list(std::string& out, const std::vector<Entry>& entries, WriteEntry write_entry) {
  out += '[';
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) out += ',';
    write_entry(out, entries[i]);
  }
  out += ']';
}

void write_text(std::string& out, const std::string& text) { json::append_string(out, text); }

// The five members both records share, without the closing brace.
template <typename Record>
void write_common_members(std::string& out, const Record& scope) {
  out += "{\"allowed_tools\":";
  write_list(out, scope.allowed_tools, write_text);
  out += ",\"allowed_resources\":";
  write_list(out, scope.allowed_resources, write_resource_matcher);
  out += ",\"allowed_intents\":";
  write_list(out, scope.allowed_intents, write_text);
  out += ",\"max_depth\":";
  out += std::to_string(scope.max_depth);
  out += ",\"time_budget_seconds\":";
  out += std::to_string(scope.time_budget_seconds);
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
  write_common_members(out, scope);
  if (scope.deadline) {
    out += ",\"deadline\":";
    json::append_string(out, format_rfc3339_z(*scope.deadline));
  }
  if (scope.parent_run_handle_id) {
    out += ",\"parent_run_handle_id\":";
    json::append_string(out, *scope.parent_run_handle_id);
  }
  out += ",\"depth\":";
  out += std::to_string(scope.depth);
  out += '}';
}

void write_requested_scope(std::string& out, const RequestedScope& scope) {
  write_common_members(out, scope);
  out += '}';
}

}  // namespace halvern
