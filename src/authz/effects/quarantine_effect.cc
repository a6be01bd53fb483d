// The quarantine branch of the terminal effects: it ends the run and bars
// the agent, so that its later requests are refused until an operator lifts
// the bar; with an anomaly cache it also marks the agent quarantined there.
#include <charconv>
#include <cmath>
#include <memory>
#include <utility>

#include "authz/effects/effect_agent.h"
#include "authz/effects/terminal_effects.h"
#include "platform/str_cat.h"

namespace halvern {

namespace {

// A score with exactly three digits after the decimal point, always a
// point: std::to_chars ignores the C locale, which a host program may have
// set to one that writes a decimal comma (printf would follow it).
std::string score_text(double score) {
  if (std::isnan(score)) return "NaN";
  if (std::isinf(score)) return score > 0 ? "inf" : "-inf";
  char buffer[400];  // a double's integer part has at most 309 digits
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, score, std::chars_format::fixed, 3).ptr;
  return std::string(buffer, end);
}

}  // namespace

// The bar is what keeps the agent out (agent_bar.h); the anomaly cache's
// mark, where the service has a cache and the agent's tenant is known,
// tells the cache's readers the same (policies reading
// context.agent.quarantined, delegation chains through the agent). The
// outcome reports the bar: with it, the agent is barred and an operator has
// it to lift, whatever became of the cache's mark.
TerminalEffectOutcome apply_quarantine(const EffectParts& parts, const EffectRequest& on, std::string policy_id) {
  const EffectPrincipal principal = resolve_effect_principal(parts, on);
  const std::optional<EffectAgent> agent = principal.agent();
  std::optional<AnomalyKey> anomaly_key;
  if (agent && parts.anomaly_cache != nullptr) anomaly_key = AnomalyKey{agent->tenant_id, agent->agent_id};
  const std::shared_ptr<const AnomalyEntry> prior = anomaly_key ? parts.anomaly_cache->lookup(*anomaly_key) : nullptr;

  QuarantineDetail detail;
  detail.reason = str_cat("Quarantine forbid policy ", policy_id, " fired");
  detail.policy_id = policy_id;
  if (prior) {
    detail.contributing_features = prior->contributing_features.value_or(std::vector<ContributingFeature>{});
    detail.anomaly_score = prior->anomaly_score;
    detail.model_version = prior->model_version;
  }
  const std::string score = score_text(detail.anomaly_score);

  const bool barred = bar_principal(parts, principal, BarKind::Quarantined, policy_id, anomaly_key);
  if (barred && anomaly_key) {
    (void)parts.anomaly_cache->mark_quarantined(
        anomaly_key->tenant_id, anomaly_key->agent_id,
        str_cat("Cedar policy ", policy_id, " fired forbid (anomaly_score=", score, ")"), policy_id,
        principal.retention);
  }

  std::string reason = str_cat("Agent quarantined by policy ", policy_id, " (anomaly_score=", score, ")");
  if (!barred) {
    reason += " \u2014 run ended, but the DURABLE quarantine mark FAILED: the agent is NOT barred and there is "
              "nothing for an operator to lift";
  }
  return TerminalEffectOutcome{std::move(policy_id), Decision::Quarantine, std::move(reason), std::move(detail),
                               std::nullopt, "quarantine", barred, EnforcementEffect::Quarantine};
}

}  // namespace halvern
