// Scope records of sub-agent runs: what a parent run was granted, what a
// child asks for, and the violations a check can find.
//
// The records are plain values: copies are deep and nothing is shared, so
// they may be copied freely between threads. JSON forms live in scope_json.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/resource_matcher.h"
#include "platform/time.h"

namespace halvern {

// The authority of one sub-agent run. Field order is the JSON key order.
//
// List semantics at call time (see call_scope_check.h): an empty
// allowed_tools admits no tool, while an empty allowed_resources or
// allowed_intents list places no restriction at all.
//
// Every member has a default, so a designated initializer may name only the
// members it sets: GrantedScope{.allowed_tools = {"search"}, .max_depth = 1}.
struct GrantedScope {
  std::vector<std::string> allowed_tools{};
  std::vector<ResourceMatcher> allowed_resources{};
  std::vector<std::string> allowed_intents{};
  std::uint32_t max_depth{};                          // further sub-agent levels this run may spawn
  std::uint32_t time_budget_seconds{};
  std::optional<UtcTime> deadline{};                  // the canonical deadline; calls are refused without one
  std::optional<std::string> parent_run_handle_id{};
  std::uint32_t depth{};                              // depth in the spawn tree; a child is its parent's plus one

  friend bool operator==(const GrantedScope&, const GrantedScope&) = default;
};

// What a parent asks for on behalf of a new sub-agent. Every member has a
// default, as in GrantedScope.
struct RequestedScope {
  std::vector<std::string> allowed_tools{};
  std::vector<ResourceMatcher> allowed_resources{};
  std::vector<std::string> allowed_intents{};
  std::uint32_t max_depth{};
  std::uint32_t time_budget_seconds{};

  friend bool operator==(const RequestedScope&, const RequestedScope&) = default;
};

enum class ScopeViolationKind : std::uint8_t {
  AllowedTools = 0,
  AllowedResources = 1,
  AllowedIntents = 2,
  MaxDepth = 3,
  TimeBudget = 4,
  CrossTenant = 5,  // defined for completeness; no check of this engine produces it
};

// "AllowedTools", "AllowedResources", ... exactly as the enumerators are spelled.
[[nodiscard]] std::string_view scope_violation_kind_name(ScopeViolationKind kind);

enum class ScopeViolationCode : std::uint8_t {
  Unsatisfiable = 1,  // the resolved child scope could never admit a call
  Violation = 2,      // a subset, bound, deadline-resolution or per-call violation
};

// The longest reason a ScopeViolation keeps, in bytes.
inline constexpr std::size_t kMaxViolationReasonBytes = 512;

// The result of a failed scope check. The constructor cuts the reason to its
// longest prefix of at most kMaxViolationReasonBytes bytes that ends on a
// UTF-8 character boundary (no marker is appended), so every ScopeViolation
// holds a bounded reason.
class ScopeViolation {
 public:
  ScopeViolation(std::vector<ScopeViolationKind> violations, std::string_view reason,
                 ScopeViolationCode code);

  // The kinds found, in check order, each at most once.
  [[nodiscard]] const std::vector<ScopeViolationKind>& violations() const { return violations_; }
  [[nodiscard]] const std::string& reason() const { return reason_; }
  [[nodiscard]] ScopeViolationCode code() const { return code_; }

  friend bool operator==(const ScopeViolation&, const ScopeViolation&) = default;

 private:
  std::vector<ScopeViolationKind> violations_;
  std::string reason_;
  ScopeViolationCode code_;
};

}  // namespace halvern
