// Builders shared by the attenuation tests.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "attenuation/run_handle.h"
#include "attenuation/scope.h"
#include "platform/time.h"
#include "platform/uuid.h"

namespace halvern::testing {

// An instant from RFC 3339 text; aborts the test binary on a typo.
inline UtcTime at(std::string_view text) {
  auto parsed = parse_rfc3339(text);
  if (!parsed) {
    ADD_FAILURE() << "bad test time " << text;
    std::abort();
  }
  return *parsed;
}

inline std::vector<ResourceMatcher> matchers(std::initializer_list<std::string_view> texts) {
  std::vector<ResourceMatcher> out;
  for (std::string_view text : texts) out.push_back(ResourceMatcher{std::string(text)});
  return out;
}

// Distinct, readable ids: handle_id(7) is 00000000-0000-0007-0000-000000000007.
inline Uuid handle_id(std::uint64_t n) { return Uuid::from_u128(n, n); }
inline Uuid agent_id(std::uint64_t n) { return Uuid::from_u128(0xA6E17ull << 32 | n, n); }

// A scope that admits calls until 2030 with the given tools.
inline GrantedScope live_scope(std::vector<std::string> tools = {"search", "fetch"}) {
  return GrantedScope{.allowed_tools = std::move(tools),
                      .max_depth = 3,
                      .time_budget_seconds = 600,
                      .deadline = at("2030-01-01T00:00:00Z"),
                      .depth = 1};
}

// Handle n, spawned under handle `parent` by agent `parent`, run by agent n.
inline RunHandle make_handle(std::uint64_t n, std::uint64_t parent, GrantedScope scope = live_scope()) {
  return RunHandle{.tenant_id = "default",
                   .scope = std::move(scope),
                   .run_handle_id = handle_id(n),
                   .agent_id = agent_id(n),
                   .parent_agent_id = agent_id(parent),
                   .parent_run_handle_id = handle_id(parent),
                   .stamped_at = at("2025-01-31T00:00:00Z")};
}

}  // namespace halvern::testing
