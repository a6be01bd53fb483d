// Scope records of sub-agent runs: what a parent run was granted, what a
// child asks for, and the violations a check can find.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "models/resource_matcher.h"
#include "platform/time.h"

namespace halvern {

struct GrantedScope {
  std::vector<std::string> allowed_tools;
  std::vector<ResourceMatcher> allowed_resources;
  std::vector<std::string> allowed_intents;
  std::uint32_t max_depth = 0;
  std::uint32_t time_budget_seconds = 0;
  std::optional<UtcTime> deadline;
  std::optional<std::string> parent_run_handle_id;
  std::uint32_t depth = 0;

  friend bool operator==(const GrantedScope&, const GrantedScope&) = default;
};

struct RequestedScope {
  std::vector<std::string> allowed_tools;
  std::vector<ResourceMatcher> allowed_resources;
  std::vector<std::string> allowed_intents;
  std::uint32_t max_depth = 0;
  std::uint32_t time_budget_seconds = 0;

  friend bool operator==(const RequestedScope&, const RequestedScope&) = default;
};

enum class ScopeViolationKind : std::uint8_t {
  AllowedTools = 0,
  AllowedResources = 1,
  AllowedIntents = 2,
  MaxDepth = 3,
  TimeBudget = 4,
  CrossTenant = 5,
};

}  // namespace halvern
