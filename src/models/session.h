// Session: one agent session kept by the session store; SessionAction: one
// entry of the store's action log. Plain value types with deep copies. The
// extra_* fields are carried whole for other implementations; no operation
// reads them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/opaque.h"
#include "platform/json_value.h"
#include "platform/time.h"
#include "platform/uuid.h"

namespace halvern {

enum class SessionStatus : std::uint8_t {
  Created = 0, Planning = 1, Active = 2, Completed = 3, Terminated = 4, Expired = 5, Paused = 6,
};

// The status text compared by the status listing: "created", "planning", ...
[[nodiscard]] constexpr std::string_view session_status_name(SessionStatus status) {
  switch (status) {
    case SessionStatus::Created: return "created";
    case SessionStatus::Planning: return "planning";
    case SessionStatus::Active: return "active";
    case SessionStatus::Completed: return "completed";
    case SessionStatus::Terminated: return "terminated";
    case SessionStatus::Expired: return "expired";
    case SessionStatus::Paused: return "paused";
  }
  return "created";  // unreachable for the seven declared values
}

// Completed, terminated and expired sessions are over; paused is not.
[[nodiscard]] constexpr bool is_terminal(SessionStatus status) {
  switch (status) {
    case SessionStatus::Completed:
    case SessionStatus::Terminated:
    case SessionStatus::Expired: return true;
    case SessionStatus::Created:
    case SessionStatus::Planning:
    case SessionStatus::Active:
    case SessionStatus::Paused: return false;
  }
  return false;
}

struct SessionExtraRecord {
  std::string extra_text_a{};
  std::string extra_text_b{};
  std::string extra_text_c{};
  std::optional<std::string> extra_text_d{};
  std::optional<std::string> extra_text_e{};
  std::string extra_text_f{};
  std::optional<std::string> extra_text_g{};
  json::Object extra_object{};

  friend bool operator==(const SessionExtraRecord&, const SessionExtraRecord&) = default;
};

struct Session {
  std::string id{};                           // store key, compared byte for byte
  std::string agent_id{};
  std::optional<std::string> goal_id{};
  std::optional<std::string> extra_text_a{};
  std::string extra_text_b{};
  std::string extra_text_c{};
  std::optional<json::Value> extra_json{};
  std::optional<std::string> extra_text_d{};
  json::Value metadata{};                     // "parent_session_id" names the parent session
  std::optional<std::string> extra_text_e{};
  std::optional<std::string> extra_text_f{};
  std::vector<std::string> extra_text_list{};
  std::optional<SessionExtraRecord> extra_record{};
  SessionStatus status = SessionStatus::Created;
  UtcTime last_activity_at{};
  UtcTime expires_at{};
  std::uint32_t action_count = 0;             // saturates at its maximum
  std::optional<UtcTime> ended_at{};
  std::uint32_t extra_value = 0;
  std::optional<Uuid> extra_id{};
  std::uint8_t extra_byte = 0;
  OpaqueBlock extra_fixed{};

  friend bool operator==(const Session&, const Session&) = default;
};

struct SessionAction {
  std::string extra_text_a{};
  std::string session_id{};                   // need not name a stored session
  std::string extra_text_b{};
  json::Value extra_json{};
  std::optional<std::string> extra_text_c{};
  UtcTime occurred_at{};
  std::uint8_t extra_byte = 0;

  friend bool operator==(const SessionAction&, const SessionAction&) = default;
};

}  // namespace halvern
