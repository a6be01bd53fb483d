// Policy records from a parsed JSON value. Each field has one reader (by
// declaration index), shared by the object and the array form; after the
// walk, fields not given are settled in declaration order, so the default id
// is drawn before a missing required field is reported. Covered by
// tests/models/policy_json_test.cc.
#include "models/policy_json.h"

#include <array>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

#include "models/record_names.h"
#include "models/record_reader.h"
#include "platform/result_macros.h"
#include "platform/uuid.h"

namespace halvern {
namespace {

// Turns an already parsed JSON value into a Policy and supplies defaults that a loaded object may
// lack. policy_from_value picks the object or the array walk by the value's kind; both pass
// present values through read_field and gaps through settle_absent, so the two forms follow the
// same field rules. fill_policy_defaults has to run before policy_from_value to have any effect,
// since settle_absent refuses the dates and the active flag. The order of the enumerators is both
// the array position and the index into kKeys, so the two lists must change together.
enum class Field : std::uint8_t { Id, Name, Code, Description, Active, CreatedAt, UpdatedAt, Metadata };

constexpr std::array<std::string_view, 8> kKeys = {
    "id", "name", "code", "description", "active", "created_at", "updated_at", "metadata",
};
// Catches a key added without its enumerator, or the reverse, while Metadata stays last; two
// entries in swapped order would still pass.
static_assert(kKeys.size() == static_cast<std::size_t>(Field::Metadata) + 1);

constexpr std::string_view kFewerElements = "fewer elements in array";

std::string_view key_of(Field field) { return kKeys[static_cast<std::size_t>(field)]; }

std::optional<Field> field_of(std::string_view key) {
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    if (kKeys[i] == key) return static_cast<Field>(i);
  }
  return std::nullopt;
}

json::Result<std::string> take_string(const json::Value& value) {
  if (!value.is_string()) return std::unexpected(invalid_type(value, record_names::kString));
  return std::string(value.as_string());
}

json::Result<UtcTime> take_time(const json::Value& value) {
  if (!value.is_string()) return std::unexpected(invalid_type(value, record_names::kDateTime));
  auto time = utc_time_from_text(value.as_string());
  if (!time) return std::unexpected(json::Error{.message = std::move(time.error())});
  return *time;
}

// Writes straight into the policy, so a failure leaves it partly filled; both walks then return
// the error and drop that policy.
json::Result<void> read_field(Field field, const json::Value& value, Policy& policy) {
  switch (field) {
    case Field::Id: return store_field(take_string(value), policy.id);
    case Field::Name: return store_field(take_string(value), policy.name);
    case Field::Code: return store_field(take_string(value), policy.code);
    case Field::Description:
      // Null clears the description here, whereas for id, name and code it fails in take_string.
      if (value.is_null()) {
        policy.description.reset();
        return {};
      }
      return store_field(take_string(value), policy.description);
    case Field::Active:
      if (!value.is_bool()) return std::unexpected(invalid_type(value, record_names::kBoolean));
      policy.active = value.as_bool();
      return {};
    case Field::CreatedAt: return store_field(take_time(value), policy.created_at);
    case Field::UpdatedAt: return store_field(take_time(value), policy.updated_at);
    case Field::Metadata: policy.metadata = value; return {};
  }
  return {};
}

// A field that was not given: its default, or false when it is required.
bool settle_absent(Field field, Policy& policy) {
  switch (field) {
    case Field::Id: policy.id = default_policy_id(); return true;
    case Field::Description: policy.description.reset(); return true;
    case Field::Metadata: policy.metadata = json::Value(); return true;
    // Active is refused although Policy initialises it to true, so an array that stops before
    // position 4 fails instead of loading as active.
    case Field::Name:
    case Field::Code:
    case Field::Active:
    case Field::CreatedAt:
    case Field::UpdatedAt: return false;
  }
  return false;
}

json::Result<Policy> from_object(const json::Object& object) {
  Policy policy;
  // Presence is tracked apart from the policy because an untouched member looks like a real value:
  // active starts as true and name as empty.
  std::array<bool, kKeys.size()> given{};
  for (const auto& [key, value] : object) {
    const auto field = field_of(key);
    if (!field) continue;
    HALVERN_RETURN_IF_ERROR(read_field(*field, value, policy));
    given[static_cast<std::size_t>(*field)] = true;
  }
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    // The given test must come first: settle_absent overwrites its field, so calling it for an id
    // that was read would replace that id with a random one.
    if (given[i] || settle_absent(static_cast<Field>(i), policy)) continue;
    return std::unexpected(json::Error{.message = "missing field `" + std::string(kKeys[i]) + "`"});
  }
  return policy;
}

json::Result<Policy> from_array(const json::Array& array) {
  Policy policy;
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    const auto field = static_cast<Field>(i);
    // Seven elements are enough, since only metadata is then absent and becomes null; two elements
    // fill id and name, then fail at code with "invalid length 2".
    if (i < array.size()) {
      HALVERN_RETURN_IF_ERROR(read_field(field, array[i], policy));
    } else if (!settle_absent(field, policy)) {
      // Here i is the position of the first required gap, not the element count: an empty array
      // gets a default id at 0 and fails at name with "invalid length 1".
      return std::unexpected(json::Error{.message = "invalid length " + std::to_string(i) + ", expected " +
                                                    std::string(record_names::kPolicyElements)});
    }
  }
  if (array.size() > kKeys.size()) {
    return std::unexpected(json::Error{.message = "invalid length " + std::to_string(array.size()) + ", expected " +
                                                  std::string(kFewerElements)});
  }
  return policy;
}

}  // namespace

std::string default_policy_id() { return Uuid::new_v4().to_string(); }

void fill_policy_defaults(json::Value& value, UtcTime now) {
  if (!value.is_object()) return;
  json::Object& object = value.as_object();
  const std::string stamp = format_rfc3339_offset(now);
  for (Field date : {Field::CreatedAt, Field::UpdatedAt}) {
    if (!object.contains(key_of(date))) object.set(std::string(key_of(date)), stamp);
  }
  if (!object.contains(key_of(Field::Active))) object.set(std::string(key_of(Field::Active)), true);
}

json::Result<Policy> policy_from_value(const json::Value& value) {
  if (value.is_object()) return from_object(value.as_object());
  if (value.is_array()) return from_array(value.as_array());
  return std::unexpected(invalid_type(value, record_names::kPolicy));
}

}  // namespace halvern
