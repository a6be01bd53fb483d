/*
 * Files a new pending approval request: builds the full record from the caller's fields, a fresh
 * id and the map's clock, then hands it to the map.
 */
#include "approvals/approval_request.h"

#include <utility>

#include "approvals/approval_map.h"
#include "platform/uuid.h"

namespace halvern {

std::string create_approval_request(ApprovalMap& approvals, NewApprovalRequest request) {
  // Initializers run in field order, so principal must be copied here; requested_by moves from the
  // same string later.
  ApprovalRequest record{
      .id = Uuid::new_v4().to_string("appr_"),
      .principal = request.principal,
      .action = std::move(request.action),
      .resource = std::move(request.resource),
      .intent = std::move(request.intent),
      .reason = std::move(request.reason),
      .fingerprint = std::move(request.fingerprint),
      .requested_by = std::move(request.principal),
      .execution_id = std::move(request.execution_id),
      .session_id = std::move(request.session_id),
      .created_at = approvals.clock().now(),
  };
  // Copied first, because the insert below moves the record away.
  std::string id = record.id;
  approvals.insert(std::move(record));
  return id;
}

}  // namespace halvern
