// Narrowing a child scope to its parent's, and the subset test.
//
// Tools and the two restriction lists differ in what an empty list means: no
// tool at all, versus no restriction. Each helper below is named after the
// meaning it implements; tests: tests/attenuation/scope_narrowing_test.cc.
#include "attenuation/scope_narrowing.h"

#include <algorithm>
#include <string_view>

#include "attenuation/internal/entry_text.h"

namespace halvern {
namespace {

using attenuation::internal::entry_text;
using attenuation::internal::entry_texts;

// The child's entries that the parent lists, in the child's order.
template <typename Entry>
std::vector<Entry> common_entries(const std::vector<Entry>& child, const std::vector<Entry>& parent) {
  const auto allowed = entry_texts(parent);
  std::vector<Entry> kept;
  for (const Entry& entry : child) {
    if (allowed.contains(entry_text(entry))) kept.push_back(entry);
  }
  return kept;
}

template <typename Entry>
bool all_entries_listed(const std::vector<Entry>& entries, const std::vector<Entry>& list) {
  const auto allowed = entry_texts(list);
  return std::all_of(entries.begin(), entries.end(),
                     [&](const Entry& entry) { return allowed.contains(entry_text(entry)); });
}

// A restriction list (empty = unrestricted) cut to the parent's; nullopt when
// nothing would remain of a restricted list.
template <typename Entry>
std::optional<std::vector<Entry>> restrict_to_parent(const std::vector<Entry>& child,
                                                     const std::vector<Entry>& parent) {
  if (parent.empty()) return child;
  if (child.empty()) return parent;
  std::vector<Entry> kept = common_entries(child, parent);
  if (kept.empty()) return std::nullopt;
  return kept;
}

template <typename Entry>
bool restriction_within(const std::vector<Entry>& a, const std::vector<Entry>& b) {
  if (b.empty()) return true;
  if (a.empty()) return false;
  return all_entries_listed(a, b);
}

}  // namespace

std::optional<GrantedScope> narrow_to_parent(const GrantedScope& child, const GrantedScope& parent) {
  auto resources = restrict_to_parent(child.allowed_resources, parent.allowed_resources);
  auto intents = restrict_to_parent(child.allowed_intents, parent.allowed_intents);
  if (!resources || !intents) return std::nullopt;
  GrantedScope narrowed = child;
  narrowed.allowed_tools = common_entries(child.allowed_tools, parent.allowed_tools);
  narrowed.allowed_resources = std::move(*resources);
  narrowed.allowed_intents = std::move(*intents);
  narrowed.max_depth = std::min(child.max_depth, parent.max_depth);
  narrowed.time_budget_seconds = std::min(child.time_budget_seconds, parent.time_budget_seconds);
  return narrowed;
}

bool scope_is_subset(const GrantedScope& a, const GrantedScope& b) {
  return all_entries_listed(a.allowed_tools, b.allowed_tools) &&
         restriction_within(a.allowed_resources, b.allowed_resources) &&
         restriction_within(a.allowed_intents, b.allowed_intents) && a.max_depth <= b.max_depth &&
         a.time_budget_seconds <= b.time_budget_seconds;
}

}  // namespace halvern
