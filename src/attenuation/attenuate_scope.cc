// attenuate_scope: read both scopes, complete the parent's deadline, run the
// strict-subset validator for the single developer tenant, write the answer.
#include "attenuation/attenuate_scope.h"

#include "attenuation/scope_json.h"
#include "attenuation/subset_validator.h"
#include "platform/clock.h"
#include "platform/json_writer.h"

namespace halvern {
namespace {

using namespace json::literals;

// Room for a typical answer, so it is built without regrowing.
constexpr std::size_t kTypicalResultBytes = 512;

std::string allow_json(const GrantedScope& child) {
  std::string out;
  out.reserve(kTypicalResultBytes);
  json::ObjectWriter object(out);
  object.member("decision"_name, "Allow");
  write_granted_scope(object.start_member("granted_scope"_name), child);
  object.close();
  return out;
}

std::string deny_json(const ScopeViolation& violation) {
  std::string out;
  out.reserve(kTypicalResultBytes);
  json::ObjectWriter object(out);
  object.member("decision"_name, "Deny")
      .member("reason"_name, violation.reason())
      .array("violations"_name, violation.violations(), [](std::string& kinds, ScopeViolationKind kind) {
        json::append_string(kinds, scope_violation_kind_name(kind));
      })
      .close();
  return out;
}

}  // namespace

std::expected<std::string, ScopeInputError> attenuate_scope(std::string_view parent_scope_json,
                                                            std::string_view requested_scope_json, UtcTime now) {
  auto parent = parse_granted_scope(parent_scope_json);
  if (!parent) return std::unexpected(ScopeInputError{"invalid parent scope JSON: " + parent.error().to_string()});
  auto requested = parse_requested_scope(requested_scope_json);
  if (!requested) {
    return std::unexpected(ScopeInputError{"invalid requested scope JSON: " + requested.error().to_string()});
  }
  // Without a deadline the parent runs for its whole budget from now; a sum
  // beyond the calendar leaves it absent, which the validator refuses.
  if (!parent->deadline) parent->deadline = add_seconds(now, parent->time_budget_seconds);

  const SpawnContext context{
      .parent_run_handle_id = parent->parent_run_handle_id.value_or(std::string(kDefaultParentRunHandleId)),
      .parent_scope = *parent,
      .parent_tenant = std::string(kDeveloperTenant),
      .child_tenant = std::string(kDeveloperTenant),
      .tenant_time_budget_threshold_seconds = kNoTenantTimeBudgetThreshold,
      .now = now,
  };
  auto child = validate_strict_subset(context, *requested);
  return child ? allow_json(*child) : deny_json(child.error());
}

std::expected<std::string, ScopeInputError> attenuate_scope(std::string_view parent_scope_json,
                                                            std::string_view requested_scope_json) {
  return attenuate_scope(parent_scope_json, requested_scope_json, utc_now());
}

}  // namespace halvern
