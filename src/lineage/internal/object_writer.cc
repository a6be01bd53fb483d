// Member writers of ObjectWriter and the time writer of lineage payloads.
//
// Times: the text form comes from format_rfc3339_z_text, and which instants have
// one at all from check_writable_time (platform/time.h). Covered by
// tests/lineage/payload_rendering_test.cc (TimeForms, UnwritableTimes).
#include "lineage/internal/object_writer.h"

#include <charconv>
#include <string>

#include "attenuation/scope_json.h"
#include "platform/copy_bytes.h"
#include "platform/json_writer.h"

namespace halvern::lineage::internal {

std::expected<void, RenderError> check_writable(UtcTime time) {
  auto writable = check_writable_time(time);
  if (!writable) return std::unexpected(RenderError{std::move(writable.error())});
  return {};
}

ObjectWriter::ObjectWriter(std::string& out, std::optional<RenderError>& error) : out_(out), error_(error) {
  out_.push_back('{');
}

// One write per key, straight into the buffer: this runs for every member
// of every event. The names are fixed ASCII member names, so nothing in them
// needs escaping; being short, each is copied as a few fixed-size words
// rather than through a memcpy call.
void ObjectWriter::key(std::string_view name) {
  const std::size_t comma = first_ ? 0 : 1;
  first_ = false;
  const std::size_t start = out_.size();
  const std::size_t end = start + comma + name.size() + 3;
  // The size handed to the callback is not used: g++ 12's library passes the
  // grown capacity there, not the size asked for.
  out_.resize_and_overwrite(end, [&](char* buffer, std::size_t) {
    char* at = buffer + start;
    if (comma != 0) *at++ = ',';
    *at++ = '"';
    copy_bytes(at, name.data(), name.size());
    at += name.size();
    at[0] = '"';
    at[1] = ':';
    return end;
  });
}

void ObjectWriter::append_unsigned(std::uint64_t value) {
  char digits[20];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out_.append(digits, end);
}

ObjectWriter& ObjectWriter::text(std::string_view name, std::string_view value) {
  key(name);
  json::append_string(out_, value);
  return *this;
}

ObjectWriter& ObjectWriter::text(std::string_view name, const std::optional<std::string>& value) {
  return value ? text(name, std::string_view(*value)) : *this;
}

ObjectWriter& ObjectWriter::texts(std::string_view name, const std::vector<std::string>& values) {
  key(name);
  json::append_strings(out_, values);
  return *this;
}

ObjectWriter& ObjectWriter::texts_if_not_empty(std::string_view name, const std::vector<std::string>& values) {
  return values.empty() ? *this : texts(name, values);
}

ObjectWriter& ObjectWriter::count_if_not_zero(std::string_view name, std::uint64_t value) {
  return value == 0 ? *this : count(name, value);
}

ObjectWriter& ObjectWriter::flag(std::string_view name, bool value) {
  key(name);
  out_.append(value ? "true" : "false");
  return *this;
}

ObjectWriter& ObjectWriter::flag(std::string_view name, std::optional<bool> value) {
  return value ? flag(name, *value) : *this;
}

ObjectWriter& ObjectWriter::number(std::string_view name, double value) {
  key(name);
  json::append_double(out_, value);
  return *this;
}

ObjectWriter& ObjectWriter::uuid(std::string_view name, const Uuid& value) {
  return text(name, value.to_string());
}

ObjectWriter& ObjectWriter::uuid(std::string_view name, const std::optional<Uuid>& value) {
  return value ? uuid(name, *value) : *this;
}

bool ObjectWriter::keep_first_failure(std::expected<void, RenderError> outcome) {
  if (outcome) return true;
  if (!error_) error_ = std::move(outcome.error());
  return false;
}

// An unwritable time is never handed to the formatter (its calendar
// arithmetic is only defined inside the limits); its member stays unfinished
// and serialize_lineage_payload discards the whole text.
ObjectWriter& ObjectWriter::time(std::string_view name, UtcTime value) {
  key(name);
  if (keep_first_failure(check_writable(value))) json::append_string(out_, format_rfc3339_z_text(value).view());
  return *this;
}

ObjectWriter& ObjectWriter::scope(std::string_view name, const RequestedScope& value) {
  key(name);
  write_requested_scope(out_, value);
  return *this;
}

ObjectWriter& ObjectWriter::scope(std::string_view name, const GrantedScope& value) {
  key(name);
  if (!value.deadline || keep_first_failure(check_writable(*value.deadline))) write_granted_scope(out_, value);
  return *this;
}

ObjectWriter& ObjectWriter::scope(std::string_view name, const std::optional<GrantedScope>& value) {
  return value ? scope(name, *value) : *this;
}

ObjectWriter& ObjectWriter::json_value(std::string_view name, const json::Value& value) {
  key(name);
  json::append_value(out_, value);
  return *this;
}

ObjectWriter& ObjectWriter::json_value(std::string_view name, const std::optional<json::Value>& value) {
  return value ? json_value(name, *value) : *this;
}

ObjectWriter& ObjectWriter::json_value(std::string_view name, const json::Object& value) {
  key(name);
  out_.push_back('{');
  bool first = true;
  for (const auto& [member, member_value] : value) {
    if (!first) out_.push_back(',');
    first = false;
    json::append_string(out_, member);
    out_.push_back(':');
    json::append_value(out_, member_value);
  }
  out_.push_back('}');
  return *this;
}

}  // namespace halvern::lineage::internal
