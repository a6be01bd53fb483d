/*
 * Turns each policy result that decided Deny with the wanted effect into a notice, and tries to
 * publish it as a governance event. The two public functions differ only in the NoticeKind they
 * hand to emit_notices, which filters the results, builds the message and calls announce before
 * storing the notice. announce reports nothing back, so a notice whose event was skipped still
 * reaches the caller.
 */
#include "authz/effects/effect_notices.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "authz/effects/effect_agent.h"
#include "authz/effects/effect_events.h"
#include "authz/internal/lineage_emission.h"
#include "platform/str_cat.h"

namespace halvern {

namespace {

struct NoticeKind {
  EnforcementEffect effect;
  std::string_view message_head;  // followed by the policy id and message_tail
  std::string_view message_tail;
  lineage::GovernanceNoticeKind event_kind;
  lineage::EventSource source;
};

constexpr NoticeKind kEscalate{EnforcementEffect::Escalate, "Agent action escalated to SOC/HITL by policy ",
                               " (enforcement_effect=escalate)", lineage::GovernanceNoticeKind::EscalationRaised,
                               lineage::EventSource::Escalate};
constexpr NoticeKind kObserve{EnforcementEffect::Observe, "Agent action observed (monitor mode) by policy ",
                              " (enforcement_effect=observe)", lineage::GovernanceNoticeKind::PolicyObserved,
                              lineage::EventSource::Observe};

void announce(const EffectParts& parts, const EffectRequest& on, const NoticeKind& kind, const EffectNotice& notice) {
  const std::optional<EffectAgent> agent = resolve_agent_for_principal(parts, on);
  // The reason includes the policy id, so a very long id alone can suppress the event: the fixed
  // escalate text takes 75 bytes, which leaves 1973 of the 2048 for the id.
  if (!agent || !authz::internal::publishable(notice.policy_id, notice.reason)) return;
  lineage::GovernanceNotice payload{agent->tenant_id.to_string(), agent->agent_id.to_string(), notice.policy_id,
                                    notice.reason};
  auto event = lineage::LineageEvent::governance_notice(kind.event_kind, on.execution_id,
                                                        principal_agent_text(on), std::move(payload));
  authz::internal::set_effect_envelope(event, *agent, on, kind.source);
  emit_lineage_event(parts.publisher, event);
}

std::vector<EffectNotice> emit_notices(const EffectParts& parts, const EffectRequest& on, const NoticeKind& kind,
                                       std::span<const PolicyResult> results) {
  std::vector<EffectNotice> notices;
  for (const PolicyResult& result : results) {
    if (!decides_deny(result) || result.enforcement_effect != kind.effect) continue;
    const std::string_view policy_id = result.policy_id();
    EffectNotice notice{std::string(policy_id), str_cat(kind.message_head, policy_id, kind.message_tail), kind.effect};
    // Must come before the push_back below, which moves the notice's strings away.
    announce(parts, on, kind, notice);
    notices.push_back(std::move(notice));
  }
  // Sorting waits until the loop is done, so events keep the result order: results for "b" then
  // "a" publish b first, yet the returned list starts with a.
  std::ranges::stable_sort(notices, {}, &EffectNotice::policy_id);
  return notices;
}

}  // namespace

std::vector<EffectNotice> emit_escalate_notices(const EffectParts& parts, const EffectRequest& on,
                                                std::span<const PolicyResult> results) {
  return emit_notices(parts, on, kEscalate, results);
}

std::vector<EffectNotice> emit_observe_notices(const EffectParts& parts, const EffectRequest& on,
                                               std::span<const PolicyResult> results) {
  return emit_notices(parts, on, kObserve, results);
}

}  // namespace halvern
