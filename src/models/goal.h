// Goal: one goal of an agent with its lifecycle status, the intent categories
// allowed under it and its action count; kept by the goal store. A plain
// value type with deep copies.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/intent.h"
#include "platform/json_value.h"
#include "platform/time.h"

namespace halvern {

enum class GoalStatus : std::uint8_t {
  Pending = 0, Active = 1, Completed = 2, Cancelled = 3, Failed = 4, Paused = 5,
};

// The status text compared by the status listing: "pending", "active", ...
[[nodiscard]] constexpr std::string_view goal_status_name(GoalStatus status) {
  switch (status) {
    case GoalStatus::Pending: return "pending";
    case GoalStatus::Active: return "active";
    case GoalStatus::Completed: return "completed";
    case GoalStatus::Cancelled: return "cancelled";
    case GoalStatus::Failed: return "failed";
    case GoalStatus::Paused: return "paused";
  }
  return "pending";  // unreachable for the six declared values
}

struct Goal {
  std::string id{};                                   // store key, compared byte for byte
  std::string description{};
  std::optional<IntentCategory> category{};
  GoalStatus status = GoalStatus::Pending;
  std::string agent_id{};                             // the owning agent
  std::optional<std::uint32_t> max_actions{};         // handed to policies; the store enforces nothing
  std::uint32_t action_count = 0;                     // saturates at its maximum
  std::vector<IntentCategory> allowed_intent_categories{};
  std::optional<UtcTime> extra_time{};
  std::uint8_t extra_byte = 0;
  std::optional<std::string> extra_text_a{};
  std::optional<std::string> extra_text_b{};
  std::optional<std::string> extra_text_c{};
  std::optional<std::string> extra_text_d{};
  std::vector<std::string> actions{};                 // appended by record_action
  json::Value metadata{};
  UtcTime created_at{};
  UtcTime updated_at{};                               // stamped by the counting operations

  friend bool operator==(const Goal&, const Goal&) = default;
};

}  // namespace halvern
