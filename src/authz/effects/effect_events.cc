/*
 * Stamps an effect's lineage event with its tenant, request ids and source; a root execution id
 * already in the event stays when the facts hold none.
 */
#include "authz/effects/effect_events.h"

namespace halvern::authz::internal {

void set_effect_envelope(lineage::LineageEvent& event, const EffectAgent& agent, const EffectRequest& on,
                         lineage::EventSource source) {
  event.tenant_id = agent.tenant_id.to_string();
  event.session_id = on.request.session_id;
  event.parent_execution_id = on.request.parent_execution_id;
  if (on.facts.root_execution_id) event.root_execution_id = *on.facts.root_execution_id;
  event.set_source(source);
}

}  // namespace halvern::authz::internal
