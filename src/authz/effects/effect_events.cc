#include "authz/effects/effect_events.h"

#include "authz/internal/request_context.h"

namespace halvern::authz_internal {

void set_effect_envelope(lineage::LineageEvent& event, const EffectAgent& agent,
                         const AuthorizationRequest& request, const json::Value& root_context,
                         lineage::EventSource source) {
  event.tenant_id = agent.tenant_id.to_string();
  event.session_id = request.session_id;
  event.parent_execution_id = request.parent_execution_id;
  if (const auto root = context_string(root_context, "root_execution_id")) event.root_execution_id = *root;
  event.set_source(source);
}

}  // namespace halvern::authz_internal
