// AuthorizationRequest and AuthorizationResponse: one authorization question
// and its answer, with the intent-validation record that an answer may carry.
// Plain value types: copies are deep; concurrent reads are safe.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/decision.h"
#include "models/intent.h"
#include "platform/json_value.h"
#include "platform/time.h"

namespace halvern {

// Where the server says a request was enforced. Set only by the server, never
// read from request JSON (a caller-set "enforcement_point" is refused).
enum class EnforcementPoint : std::uint8_t { Gateway = 0, SecretsBroker = 1, None = 2 };

// "gateway" or "secrets_broker"; none for EnforcementPoint::None.
[[nodiscard]] constexpr std::optional<std::string_view> enforcement_point_name(EnforcementPoint point) {
  switch (point) {
    case EnforcementPoint::Gateway: return "gateway";
    case EnforcementPoint::SecretsBroker: return "secrets_broker";
    case EnforcementPoint::None: return std::nullopt;
  }
  return std::nullopt;
}

// A subject whose identity the server verified (for example from a signed
// token). Only the server fills it.
struct VerifiedSubject {
  std::optional<std::string> issuer{};
  std::string subject{};
  std::vector<std::string> entitlements{};
  std::optional<std::string> app_id{};

  friend bool operator==(const VerifiedSubject&, const VerifiedSubject&) = default;
};

// Members in declaration order: the eleven JSON members first (the order of
// the positional array form), then the members only the server fills.
struct AuthorizationRequest {
  std::string principal{};
  std::string action{};
  std::string resource{};
  json::Value context{};                       // any JSON value; null when absent
  std::optional<std::string> request_id{};
  UtcTime timestamp{};                         // carried; the pipeline never reads it
  std::optional<IntentDeclaration> intent{};
  std::optional<std::string> execution_id{};
  std::optional<std::string> parent_execution_id{};
  std::optional<std::string> session_id{};
  std::optional<json::Value> enforcement_point{};  // set whenever the key is given, null included

  // Server-filled members; requests read from JSON leave them absent.
  std::optional<VerifiedSubject> subject{};
  std::optional<std::string> request_tenant{};
  EnforcementPoint server_enforcement_point = EnforcementPoint::None;

  friend bool operator==(const AuthorizationRequest&, const AuthorizationRequest&) = default;
};

// Members in declaration order, which is the JSON key order.
struct IntentValidation {
  bool valid = true;
  bool action_aligned = true;
  bool resource_aligned = true;
  bool capability_matched = true;
  bool expired = false;
  bool requires_approval = false;
  std::vector<std::string> errors{};
  std::vector<std::string> warnings{};

  friend bool operator==(const IntentValidation&, const IntentValidation&) = default;
};

// JSON key order: decision, reason, request_id, timestamp, details, error
// (null when absent), intent_validation and execution_id (each only when
// present).
struct AuthorizationResponse {
  std::string decision{};   // decision_text of the decision
  std::string reason{};
  std::string request_id{};
  UtcTime timestamp{};
  json::Value details{};    // an object, keys in insertion order
  std::optional<std::string> error{};
  std::optional<IntentValidation> intent_validation{};
  std::optional<std::string> execution_id{};

  friend bool operator==(const AuthorizationResponse&, const AuthorizationResponse&) = default;
};

// The text a response holds for a decision, as embedders read it and the
// JSON shows it: the decision's name.
[[nodiscard]] inline std::string decision_text(Decision decision) { return std::string(decision_name(decision)); }

}  // namespace halvern
