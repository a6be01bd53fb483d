// Reading and writing the scope records. Each field has one small reader;
// the two record readers are tables of them over the shared record reader.
#include "attenuation/scope_json.h"

#include <array>

#include "attenuation/internal/record_reader.h"
#include "models/record_names.h"
#include "platform/json_writer.h"

namespace halvern {
namespace {

using attenuation_internal::FieldSpec;


json::Result<void> read_text_list(json::Reader& reader, std::vector<std::string>& out) {
  if (auto opened = reader.begin_array(record_names::kSequence); !opened) return std::unexpected(opened.error());
  while (true) {
    auto more = reader.has_next_element();
    if (!more) return std::unexpected(more.error());
    if (!*more) return reader.end_array();
    auto text = reader.read_string();
    if (!text) return std::unexpected(text.error());
    out.push_back(std::move(*text));
  }
}

json::Result<void> read_matchers(json::Reader& reader, std::vector<ResourceMatcher>& out) {
  auto matchers = deserialize_resource_matchers(reader);
  if (!matchers) return std::unexpected(matchers.error());
  out = std::move(*matchers);
  return {};
}

json::Result<void> read_count(json::Reader& reader, std::uint32_t& out) {
  auto value = reader.read_u32();
  if (!value) return std::unexpected(value.error());
  out = *value;
  return {};
}

json::Result<void> read_optional_deadline(json::Reader& reader, std::optional<UtcTime>& out) {
  auto null = reader.consume_null();
  if (!null) return std::unexpected(null.error());
  if (*null) return {};
  auto text = reader.read_string(record_names::kDateTime);
  if (!text) return std::unexpected(text.error());
  auto instant = parse_rfc3339(*text);
  if (!instant) return std::unexpected(reader.error(instant.error()));
  out = *instant;
  return {};
}

json::Result<void> read_optional_text(json::Reader& reader, std::optional<std::string>& out) {
  auto null = reader.consume_null();
  if (!null) return std::unexpected(null.error());
  if (*null) return {};
  auto text = reader.read_string();
  if (!text) return std::unexpected(text.error());
  out = std::move(*text);
  return {};
}

// One field reader per member; the lambdas only pick the member.
template <typename Record>
constexpr std::array<FieldSpec<Record>, 5> common_fields() {
  return {{
      {"allowed_tools", false, [](json::Reader& r, Record& s) { return read_text_list(r, s.allowed_tools); }},
      {"allowed_resources", false, [](json::Reader& r, Record& s) { return read_matchers(r, s.allowed_resources); }},
      {"allowed_intents", false, [](json::Reader& r, Record& s) { return read_text_list(r, s.allowed_intents); }},
      {"max_depth", false, [](json::Reader& r, Record& s) { return read_count(r, s.max_depth); }},
      {"time_budget_seconds", false,
       [](json::Reader& r, Record& s) { return read_count(r, s.time_budget_seconds); }},
  }};
}

constexpr std::array<FieldSpec<RequestedScope>, 5> kRequestedScopeFields = common_fields<RequestedScope>();

constexpr std::array<FieldSpec<GrantedScope>, 8> granted_scope_fields() {
  const auto common = common_fields<GrantedScope>();
  return {{
      common[0], common[1], common[2], common[3], common[4],
      {"deadline", true, [](json::Reader& r, GrantedScope& s) { return read_optional_deadline(r, s.deadline); }},
      {"parent_run_handle_id", true,
       [](json::Reader& r, GrantedScope& s) { return read_optional_text(r, s.parent_run_handle_id); }},
      {"depth", false, [](json::Reader& r, GrantedScope& s) { return read_count(r, s.depth); }},
  }};
}

constexpr std::array<FieldSpec<GrantedScope>, 8> kGrantedScopeFields = granted_scope_fields();

template <typename Record>
json::Result<Record> parse_whole(std::string_view text, json::Result<Record> (*read)(json::Reader&)) {
  json::Reader reader(text);
  auto record = read(reader);
  if (!record) return record;
  if (auto finished = reader.finish(); !finished) return std::unexpected(finished.error());
  return record;
}

void write_text_list(std::string& out, const std::vector<std::string>& texts) {
  out += '[';
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += ',';
    json::append_string(out, texts[i]);
  }
  out += ']';
}

void write_matcher_list(std::string& out, const std::vector<ResourceMatcher>& matchers) {
  out += '[';
  for (std::size_t i = 0; i < matchers.size(); ++i) {
    if (i > 0) out += ',';
    write_resource_matcher(out, matchers[i]);
  }
  out += ']';
}

// The five members both records share, without the closing brace.
template <typename Record>
void write_common_members(std::string& out, const Record& scope) {
  out += "{\"allowed_tools\":";
  write_text_list(out, scope.allowed_tools);
  out += ",\"allowed_resources\":";
  write_matcher_list(out, scope.allowed_resources);
  out += ",\"allowed_intents\":";
  write_text_list(out, scope.allowed_intents);
  out += ",\"max_depth\":";
  out += std::to_string(scope.max_depth);
  out += ",\"time_budget_seconds\":";
  out += std::to_string(scope.time_budget_seconds);
}

}  // namespace

json::Result<GrantedScope> read_granted_scope(json::Reader& reader) {
  return attenuation_internal::read_record(reader, kGrantedScopeFields, record_names::kGrantedScope,
                                           record_names::kGrantedScopeElements);
}

json::Result<RequestedScope> read_requested_scope(json::Reader& reader) {
  return attenuation_internal::read_record(reader, kRequestedScopeFields, record_names::kRequestedScope,
                                           record_names::kRequestedScopeElements);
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
