#include "authz/response/denial_events.h"

#include <optional>
#include <string>

#include "authz/gates/request_guards.h"
#include "authz/internal/entity_refs.h"
#include "authz/internal/lineage_emission.h"
#include "authz/internal/object_of.h"
#include "authz/internal/request_context.h"

namespace halvern {

namespace {

std::optional<std::string> copy_of(std::optional<std::string_view> text) {
  return text ? std::optional<std::string>(*text) : std::nullopt;
}

}  // namespace

lineage::LineageEvent denial_event(const AuthorizationRequest& request, std::string_view execution_id,
                                   std::string_view reason) {
  auto event = lineage::LineageEvent::policy_decision_made(execution_id, lineage_actor_id(request.principal),
                                                           request.principal, request.action, request.resource,
                                                           decision_name(Decision::Deny));
  auto& payload = std::get<lineage::PolicyDecisionMade>(event.payload);
  payload.reason = std::string(reason);
  payload.evaluation_ms = 0;
  set_enforcement_point(payload, request.server_enforcement_point);
  event.session_id = request.session_id;
  event.parent_execution_id = request.parent_execution_id;
  event.root_execution_id = copy_of(context_string(request.context, "root_execution_id"));
  event.tenant_id = copy_of(context_string(request.context, "tenant_id"));
  event.set_source(lineage::EventSource::Authz);
  return event;
}

void record_denial_event(lineage::LineagePublisher& publisher, const AuthorizationRequest& request,
                         std::string_view execution_id, std::string_view reason) {
  emit_lineage_event(publisher, denial_event(request, execution_id, reason));
}

json::Array policy_reason_entries(std::span<const EffectNotice> notices) {
  json::Array entries;
  for (const EffectNotice& notice : notices) {
    if (notice.effect != EnforcementEffect::Escalate) continue;
    entries.emplace_back(authz_internal::object_of({
        {"policy_id", json::Value(notice.policy_id)},
        {"reason", json::Value(notice.reason)},
    }));
  }
  return entries;
}

}  // namespace halvern
