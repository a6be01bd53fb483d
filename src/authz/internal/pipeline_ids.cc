/*
 * Keeps an id the request brought, even an empty one, and otherwise makes a random UUID v4,
 * prefixed for executions only.
 */
#include "authz/internal/pipeline_ids.h"

#include <utility>

#include "platform/uuid.h"

namespace halvern {

std::string new_execution_id(const std::optional<std::string>& execution_id) {
  if (execution_id) return *execution_id;
  return Uuid::new_v4().to_string("exec_");
}

std::string new_uuid_string(std::optional<std::string> request_id) {
  if (request_id) return std::move(*request_id);
  return Uuid::new_v4().to_string();
}

}  // namespace halvern
