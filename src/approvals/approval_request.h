// ApprovalRequest: a request for a human's approval that the authorization
// pipeline files when a request needs one, and the function that files it.
//
// A request is filed pending (approved false, consumed false). Someone
// outside the pipeline may approve it (ApprovalMap::approve); a later request
// that presents its id as an approval token and has the same fingerprint
// consumes it (ApprovalMap::consume), once.
#pragma once

#include <optional>
#include <string>

#include "platform/json_value.h"
#include "platform/time.h"

namespace halvern {

class ApprovalMap;

// Fields in their fixed order.
struct ApprovalRequest {
  std::string id{};                            // "appr_" + a lower-case hyphenated UUID v4 (41 characters)
  std::string principal{};
  std::string action{};
  std::string resource{};
  json::Value intent{};                        // the declared intent as JSON, or null
  std::string reason{};                        // why approval is needed
  std::string fingerprint{};                   // of the request it was filed for (64 hex digits)
  std::optional<std::string> requested_by{};   // the principal
  std::optional<std::string> decided_by{};
  std::optional<std::string> decision_note{};
  std::optional<std::string> execution_id{};   // the request's own; never one made up by the pipeline
  std::optional<std::string> session_id{};
  UtcTime created_at{};
  std::optional<UtcTime> decided_at{};
  bool consumed = false;
  bool approved = false;

  friend bool operator==(const ApprovalRequest&, const ApprovalRequest&) = default;
};

// What the caller knows of the request that needs approval.
struct NewApprovalRequest {
  std::string principal{};
  std::string action{};
  std::string resource{};
  std::string reason{};
  std::string fingerprint{};
  std::optional<std::string> execution_id{};
  std::optional<std::string> session_id{};
  json::Value intent{};  // null when the request declares none or it cannot be written
};

// Files a pending request in `approvals` and returns its new id. The record
// gets requested_by = principal and created_at = the map's clock; nothing
// else is added. Never fails; throws InternalFault (platform/uuid.h) only
// when the operating system's random source fails. Thread-safe.
[[nodiscard]] std::string create_approval_request(ApprovalMap& approvals, NewApprovalRequest request);

}  // namespace halvern
