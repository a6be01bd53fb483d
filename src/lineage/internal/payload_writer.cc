// Member writers of PayloadWriter and the time writer of lineage payloads.
//
// Times: the text form comes from format_rfc3339_z_text, and which instants have
// one at all from check_writable_time (platform/time.h). Covered by
// tests/lineage/payload_rendering_test.cc (TimeForms, UnwritableTimes).
#include "lineage/internal/payload_writer.h"

#include <string>

#include "attenuation/scope_json.h"

namespace halvern::lineage::internal {

// Writes each kind of payload member into the open JSON object and returns the writer, so that
// calls chain. Overloads taking an optional forward to the plain overload when a value is present
// and otherwise leave the object untouched. Times and scope deadlines are checked before their
// value is written; a failure goes into the error slot shared with nested writers, and later
// members are still written.
std::expected<void, RenderError> check_writable(UtcTime time) {
  auto writable = check_writable_time(time);
  if (!writable) return std::unexpected(RenderError{std::move(writable.error())});
  return {};
}

PayloadWriter& PayloadWriter::text(json::Name name, std::string_view value) {
  object_.member(name, value);
  return *this;
}

PayloadWriter& PayloadWriter::text(json::Name name, const std::optional<std::string>& value) {
  // Tests presence, not content: an optional holding an empty string is still written as "".
  return value ? text(name, std::string_view(*value)) : *this;
}

PayloadWriter& PayloadWriter::texts(json::Name name, const std::vector<std::string>& values) {
  object_.texts(name, values);
  return *this;
}

PayloadWriter& PayloadWriter::texts_if_not_empty(json::Name name, const std::vector<std::string>& values) {
  // Plain texts() would write [] here; this form leaves the key out.
  return values.empty() ? *this : texts(name, values);
}

PayloadWriter& PayloadWriter::count_if_not_zero(json::Name name, std::uint64_t value) {
  return value == 0 ? *this : count(name, value);
}

PayloadWriter& PayloadWriter::flag(json::Name name, bool value) {
  object_.member(name, value);
  return *this;
}

PayloadWriter& PayloadWriter::flag(json::Name name, std::optional<bool> value) {
  // The optional is tested, not the bool inside it, so a present false is written as false and
  // only an absent flag is skipped.
  return value ? flag(name, *value) : *this;
}

PayloadWriter& PayloadWriter::number(json::Name name, double value) {
  object_.member(name, value);
  return *this;
}

PayloadWriter& PayloadWriter::uuid(json::Name name, const Uuid& value) { return text(name, value.to_string()); }

PayloadWriter& PayloadWriter::uuid(json::Name name, const std::optional<Uuid>& value) {
  return value ? uuid(name, *value) : *this;
}

bool PayloadWriter::keep_first_failure(std::expected<void, RenderError> outcome) {
  if (outcome) return true;
  // With two unwritable times both calls return false, but the slot keeps the error of the first.
  if (!error_) error_ = std::move(outcome.error());
  return false;
}

// An unwritable time is never handed to the formatter (its calendar
// arithmetic is only defined inside the limits); its member stays unfinished
// and serialize_lineage_payload discards the whole text.
PayloadWriter& PayloadWriter::time(json::Name name, UtcTime value) {
  // The key goes out before the check, so after a failure the buffer is not valid JSON until the
  // caller rolls it back.
  std::string& out = object_.start_member(name);
  if (keep_first_failure(check_writable(value))) json::append_string(out, format_rfc3339_z_text(value).view());
  return *this;
}

PayloadWriter& PayloadWriter::scope(json::Name name, const RequestedScope& value) {
  write_requested_scope(object_.start_member(name), value);
  return *this;
}

PayloadWriter& PayloadWriter::scope(json::Name name, const GrantedScope& value) {
  std::string& out = object_.start_member(name);
  // A scope without a deadline skips the check. An unwritable deadline leaves out the whole scope
  // value, not just the deadline.
  if (!value.deadline || keep_first_failure(check_writable(*value.deadline))) write_granted_scope(out, value);
  return *this;
}

PayloadWriter& PayloadWriter::scope(json::Name name, const std::optional<GrantedScope>& value) {
  return value ? scope(name, *value) : *this;
}

PayloadWriter& PayloadWriter::json_value(json::Name name, const json::Value& value) {
  object_.member(name, value);
  return *this;
}

PayloadWriter& PayloadWriter::json_value(json::Name name, const std::optional<json::Value>& value) {
  // An absent optional drops the key, while a present one holding JSON null writes null.
  return value ? json_value(name, *value) : *this;
}

PayloadWriter& PayloadWriter::json_value(json::Name name, const json::Object& value) {
  object_.member(name, value);
  return *this;
}

}  // namespace halvern::lineage::internal
