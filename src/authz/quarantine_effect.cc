// The quarantine branch of the terminal effects: it ends the run and marks
// the agent quarantined in the anomaly cache, so that later requests of the
// agent (and delegation chains through it) stay barred.
#include <charconv>
#include <cmath>
#include <memory>
#include <utility>

#include "authz/effect_agent.h"
#include "authz/service.h"
#include "authz/terminal_effects.h"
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

// The agent's anomaly entry before the mark; null without a cache or agent.
std::shared_ptr<const AnomalyEntry> current_anomaly_entry(const AuthzService& service, const json::Value& context,
                                                          std::string_view principal) {
  if (!service.anomaly_cache) return nullptr;
  const std::optional<EffectAgent> agent = resolve_agent_for_principal(service, context, principal);
  if (!agent) return nullptr;
  return service.anomaly_cache->lookup(AnomalyKey{agent->tenant_id, agent->agent_id});
}

}  // namespace

TerminalEffectOutcome apply_quarantine(const AuthzService& service, std::string policy_id,
                                       const json::Value& context, const AuthorizationRequest& request) {
  const std::shared_ptr<const AnomalyEntry> prior = current_anomaly_entry(service, context, request.principal);
  const std::optional<EffectAgent> agent = resolve_agent_for_principal(service, context, request.principal);

  QuarantineDetail detail;
  detail.reason = str_cat("Quarantine forbid policy ", policy_id, " fired");
  detail.policy_id = policy_id;
  if (prior) {
    detail.contributing_features = prior->contributing_features.value_or(std::vector<ContributingFeature>{});
    detail.anomaly_score = prior->anomaly_score;
    detail.model_version = prior->model_version;
  }
  const std::string score = score_text(detail.anomaly_score);

  // Without a cache there is nothing to write, and nothing failed.
  bool durable = true;
  if (service.anomaly_cache) {
    durable = agent.has_value() &&
              service.anomaly_cache->mark_quarantined(
                  agent->tenant_id, agent->agent_id,
                  str_cat("Cedar policy ", policy_id, " fired forbid (anomaly_score=", score, ")"), policy_id);
  }

  std::string reason = str_cat("Agent quarantined by policy ", policy_id, " (anomaly_score=", score, ")");
  if (!durable) {
    reason += " \u2014 run ended, but the DURABLE quarantine mark FAILED: the agent is NOT bagged and there is "
              "nothing for an operator to lift";
  }
  return TerminalEffectOutcome{std::move(policy_id), "Quarantine", std::move(reason), std::move(detail),
                               std::nullopt, "quarantine", durable, EnforcementEffect::Quarantine};
}

}  // namespace halvern
