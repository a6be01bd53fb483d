/*
 * Finds a tenant by trying sources in a fixed order, with parse_tenant_id reading the text forms,
 * so that unusable text becomes nullopt rather than an error.
 */
#include "authz/internal/tenant_id.h"

#include "platform/unicode.h"

namespace halvern {

std::optional<Uuid> parse_tenant_id(std::string_view text) {
  const std::string_view trimmed = unicode::trim(text);
  if (trimmed.empty()) return std::nullopt;
  if (auto uuid = Uuid::parse(trimmed)) return uuid;
  if (trimmed == "default") return kDefaultTenant;
  return std::nullopt;
}

namespace {

// The tenant of the presented run handle when this agent holds it live.
std::optional<Uuid> run_handle_tenant(const RunHandleStore* run_handles, const std::optional<Uuid>& handle_id,
                                      const Uuid& agent_id) {
  if (run_handles == nullptr || !handle_id) return std::nullopt;
  const RunHandleStatus status = run_handles->get_run_handle(*handle_id);
  const RunHandle* handle = status.handle();
  // Without the agent comparison, presenting a handle held by another agent would give this agent
  // that handle's tenant.
  if (handle == nullptr || handle->agent_id != agent_id) return std::nullopt;
  return handle->tenant_uuid ? handle->tenant_uuid : parse_tenant_id(handle->tenant_id);
}

}  // namespace

std::optional<Uuid> server_tenant_of(const RunHandleStore* run_handles, const AuthorizationRequest& request,
                                     const std::optional<Uuid>& presented_handle, const Uuid& agent_id,
                                     const Agent* agent) {
  // Presence alone decides here: a request_tenant of "acme" returns none, and neither the handle
  // nor the agent is tried. A handle that gives none, by contrast, falls through to the agent's
  // record.
  if (request.request_tenant) return parse_tenant_id(*request.request_tenant);
  if (auto tenant = run_handle_tenant(run_handles, presented_handle, agent_id)) return tenant;
  if (agent == nullptr || !agent->tenant_id) return std::nullopt;
  return parse_tenant_id(*agent->tenant_id);
}

}  // namespace halvern
