// The per-call scope check (see call_scope_check.h for the rules).
// Tests: tests/attenuation/call_scope_check_test.cc.
#include "attenuation/call_scope_check.h"

#include <algorithm>

#include "attenuation/internal/violation_collector.h"
#include "platform/debug_text.h"
#include "platform/str_cat.h"

namespace halvern {
namespace {

using attenuation::internal::ViolationCollector;

constexpr std::string_view kActionPrefix = "Action::\"";
constexpr std::string_view kQuotedIdMarker = "::\"";

// `Action::"invoke"` -> `invoke`; any other text stays whole.
std::string_view action_name(std::string_view action) {
  // The extra byte demands a closing quote separate from the one that ends the prefix. Without it,
  // the bare 9-byte prefix `Action::"` would pass both tests and the length below would wrap
  // around. `Action::""` does pass and yields an empty name.
  if (action.size() >= kActionPrefix.size() + 1 && action.starts_with(kActionPrefix) && action.ends_with('"')) {
    return action.substr(kActionPrefix.size(), action.size() - kActionPrefix.size() - 1);
  }
  return action;
}

// `Tool::"search"` -> `search`: the text after the first ::" up to a final
// quote, when at least one byte follows the marker; else the whole text.
std::string_view resource_name(std::string_view resource) {
  const std::size_t marker = resource.find(kQuotedIdMarker);
  if (marker == std::string_view::npos) return resource;
  const std::size_t start = marker + kQuotedIdMarker.size();
  // For `Tool::"` the marker is at 4 and start is 7, the text's size, so its only quote is not
  // taken as the closing one and the text stays whole. `Tool::""` has 8 bytes and gives an empty
  // name.
  if (start >= resource.size() || !resource.ends_with('"')) return resource;
  return resource.substr(start, resource.size() - 1 - start);
}

// The text before the first `::`, or the whole text when there is none; callers detect the second
// case by comparing sizes.
std::string_view entity_type_of(std::string_view reference) {
  const std::size_t separator = reference.find("::");
  return separator == std::string_view::npos ? reference : reference.substr(0, separator);
}

bool exempt_from_tools(std::string_view resource) {
  const std::string_view type = entity_type_of(resource);
  // Equal sizes mean no `::` was found, so a resource that is just the text `Model` is not exempt,
  // while `Model::"x"` is.
  return type.size() != resource.size() && (type == "Conversation" || type == "Model");
}

bool lists(const std::vector<std::string>& entries, std::string_view text) {
  return std::find(entries.begin(), entries.end(), text) != entries.end();
}

// One matching entry is enough, whichever of the four spellings it equals. An entry naming the
// resource therefore admits every action on it, and an entry naming the action admits it on every
// resource, as far as this check goes.
bool tool_allowed(const GrantedScope& granted, std::string_view action, std::string_view resource) {
  const std::string_view names[] = {action, action_name(action), resource, resource_name(resource)};
  return std::any_of(std::begin(names), std::end(names),
                     [&](std::string_view name) { return lists(granted.allowed_tools, name); });
}

// Unlike the tool check, this compares the full reference only: a matcher `search` does not admit
// `Tool::"search"`.
bool resource_allowed(const GrantedScope& granted, std::string_view resource) {
  return std::any_of(granted.allowed_resources.begin(), granted.allowed_resources.end(),
                     [&](const ResourceMatcher& m) { return m.matcher == resource; });
}

bool intent_allowed(const GrantedScope& granted, std::optional<std::string_view> objective,
                    std::optional<std::string_view> category) {
  // Either text suffices: a listed objective passes even when the category beside it is unlisted.
  return (objective && lists(granted.allowed_intents, *objective)) ||
         (category && lists(granted.allowed_intents, *category));
}

// None, or Some("text") with the text escaped.
std::string optional_debug(std::optional<std::string_view> text) {
  if (!text) return "None";
  std::string out = "Some(";
  append_debug_quoted(out, *text);
  out += ')';
  return out;
}

// "2025-01-31 23:59:59.250 UTC": the record form with a blank for the "T"
// and " UTC" for the "Z".
std::string message_time(UtcTime t) {
  std::string text = format_rfc3339_z(t);
  if (const std::size_t separator = text.find('T'); separator != std::string::npos) text[separator] = ' ';
  if (text.ends_with('Z')) text.pop_back();
  return text + " UTC";
}

void check_deadline(ViolationCollector& found, const GrantedScope& granted, UtcTime now) {
  // An absent deadline counts as a failure, not as unlimited time, and it must be tested before
  // the dereference below.
  if (!granted.deadline) {
    found.add(ScopeViolationKind::TimeBudget, "granted scope missing canonical deadline");
  } else if (*granted.deadline < now) {
    found.add(ScopeViolationKind::TimeBudget, str_cat("granted deadline ", message_time(*granted.deadline),
                                                      " expired (now = ", message_time(now), ")"));
  }
}

std::optional<ScopeViolation> violation_of(const ViolationCollector& found) {
  if (found.empty()) return std::nullopt;
  return found.build(ScopeViolationCode::Violation);
}

}  // namespace

// No check returns early, so one violation reports everything that failed. An unlisted tool called
// after the deadline gives the kinds AllowedTools and TimeBudget, with both messages in that
// order.
std::optional<ScopeViolation> validate_call_in_scope(const GrantedScope& granted, UtcTime now,
                                                     std::string_view action, std::string_view resource,
                                                     std::optional<std::string_view> objective,
                                                     std::optional<std::string_view> category) {
  ViolationCollector found;
  // The exemption covers this check alone; a Model or Conversation resource still faces the
  // resource, intent and deadline checks.
  if (!exempt_from_tools(resource) && !tool_allowed(granted, action, resource)) {
    found.add(ScopeViolationKind::AllowedTools, str_cat("action ", action, " not in granted.allowed_tools"));
  }
  // An empty list restricts nothing here, whereas an empty allowed_tools refuses every resource
  // that is not exempt.
  if (!granted.allowed_resources.empty() && !resource_allowed(granted, resource)) {
    found.add(ScopeViolationKind::AllowedResources,
              str_cat("resource ", resource, " not in granted.allowed_resources"));
  }
  // A call that declares neither text skips the intent check, even when the scope lists intents.
  const bool intent_declared = objective || category;
  if (!granted.allowed_intents.empty() && intent_declared && !intent_allowed(granted, objective, category)) {
    found.add(ScopeViolationKind::AllowedIntents,
              str_cat("intent (objective=", optional_debug(objective), ", category=", optional_debug(category),
                      ") not in granted.allowed_intents"));
  }
  check_deadline(found, granted, now);
  return violation_of(found);
}

// Shares check_deadline with the full check, so both word an expired or missing deadline alike.
std::optional<ScopeViolation> validate_call_deadline(const GrantedScope& granted, UtcTime now) {
  ViolationCollector found;
  check_deadline(found, granted, now);
  return violation_of(found);
}

}  // namespace halvern
