// What the lineage events of the enforcement effects share: their envelope
// and the size limit of their reasons. For the effect files only.
#pragma once

#include <cstddef>
#include <string_view>

#include "authz/effects/effect_agent.h"
#include "authz/effects/effect_parts.h"
#include "lineage/event.h"

namespace halvern::authz::internal {

// The longest reason an effect event may carry, in bytes.
inline constexpr std::size_t kEffectReasonMax = 2048;

// Whether an effect event may be published: the ids are non-empty and the
// reason is 1 to kEffectReasonMax bytes. An event that fails is dropped
// silently; the effect itself stands.
[[nodiscard]] inline bool publishable(std::string_view policy_id, std::string_view reason) {
  return !policy_id.empty() && !reason.empty() && reason.size() <= kEffectReasonMax;
}

// Fills the envelope of an effect event: the agent's tenant, the request's
// session and parent execution ids, its root execution id (RequestFacts)
// when it has one, and the event source.
void set_effect_envelope(lineage::LineageEvent& event, const EffectAgent& agent, const EffectRequest& on,
                         lineage::EventSource source);

}  // namespace halvern::authz::internal
