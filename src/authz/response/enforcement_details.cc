// Tests: tests/authz/response_enforcement_outcome_test.cc.
#include "authz/response/enforcement_details.h"

#include <string>
#include <string_view>
#include <utility>

#include "authz/internal/object_of.h"

namespace halvern {

namespace {

using authz::internal::object_of;
using Entries = json::Object::Entries;
using namespace std::string_view_literals;

// Turns the outcome of policy enforcement into JSON for a decision's details. enforcement_value
// first asks holds_anything whether there is something to tell, then lets the write_ helpers and
// list builders append key and value pairs to one shared Entries buffer. The helpers never check
// whether a key is already there, so the order of the calls decides which value survives when the
// buffer becomes an object at the end. quarantine_value stands apart and builds its own object
// from the anomaly details.
json::Value effect_name(EnforcementEffect effect) {
  const auto name = enforcement_effect_name(effect);
  // An effect without a name becomes JSON null, so the "effect" key is still written.
  return name ? json::Value(*name) : json::Value();
}

// "effect", "class", "severity", "policy_id", "reason" of a gate, downgrade or refusal.
void write_decisive_part(Entries& enforcement, EnforcementEffect effect, std::string_view kind,
                         const std::string& policy_id, std::string_view reason) {
  // Apart from "class", these keys are also written by the terminal part, so after a terminal
  // effect they replace its values instead of adding members.
  enforcement.emplace_back("effect"sv, effect_name(effect));
  enforcement.emplace_back("class"sv, kind);
  enforcement.emplace_back("severity"sv, effect_severity(effect));
  enforcement.emplace_back("policy_id"sv, policy_id);
  enforcement.emplace_back("reason"sv, reason);
}

// Carries no "severity", unlike the decisive part; the caller chooses the class, since the notice
// holds none.
json::Object notice_entry(const EffectNotice& notice, std::string_view kind) {
  return object_of({
      {"effect", effect_name(notice.effect)},
      {"class", json::Value(kind)},
      {"policy_id", json::Value(notice.policy_id)},
      {"reason", json::Value(notice.reason)},
  });
}

// Keeps the notices' order and any duplicates. An empty list would give an empty array, so
// enforcement_value tests for that first and leaves the key out.
json::Value notice_list(const std::vector<EffectNotice>& notices, std::string_view kind) {
  json::Array entries;
  entries.reserve(notices.size());
  for (const EffectNotice& notice : notices) entries.emplace_back(notice_entry(notice, kind));
  return json::Value(std::move(entries));
}

void write_terminal_part(Entries& enforcement, const TerminalEffectOutcome& terminal) {
  enforcement.emplace_back("effect"sv, effect_name(terminal.effect));
  enforcement.emplace_back("severity"sv, effect_severity(terminal.effect));
  // The deny code goes under "reason" here, as the refusal's code does; a gate or a downgrade puts
  // its reason text there.
  enforcement.emplace_back("reason"sv, terminal.deny_code);
  enforcement.emplace_back("lift_required"sv, terminal.lift_required);
  enforcement.emplace_back("policy_id"sv, terminal.policy_id);
  // Without sever data the keys below are absent, not null or false.
  if (!terminal.sever) return;
  const SeverDetail& sever = *terminal.sever;
  enforcement.emplace_back("severed"sv, sever.severed);
  enforcement.emplace_back("descendants_severed"sv, sever.descendants_severed);
  if (sever.root_run_handle_id) enforcement.emplace_back("root_run_handle_id"sv, sever.root_run_handle_id->to_string());
  if (sever.failure) enforcement.emplace_back("sever_failure"sv, *sever.failure);
}

json::Value attenuation_list(const std::vector<AttenuationOutcome>& attenuations) {
  json::Array entries;
  entries.reserve(attenuations.size());
  for (const AttenuationOutcome& attenuation : attenuations) {
    entries.emplace_back(object_of({
        {"effect", effect_name(attenuation.effect)},
        {"class", json::Value("allow_downgrade")},
        {"policy_id", json::Value(attenuation.policy_id)},
        {"reason", json::Value(attenuation.reason)},
        {"narrowed", json::Value(attenuation.narrowed)},
        {"descendants_affected", json::Value(attenuation.descendants_affected)},
    }));
  }
  return json::Value(std::move(entries));
}

bool holds_anything(const EnforcementOutcome& outcome) {
  // Must name every part that enforcement_value writes: a part missing here would be lost whenever
  // it is the sole one in the outcome.
  return outcome.terminal || outcome.approval_gate || outcome.downgrade || outcome.downgrade_refused ||
         !outcome.escalations.empty() || !outcome.observations.empty() || !outcome.attenuations.empty();
}

}  // namespace

json::Array policy_reason_entries(std::span<const EffectNotice> notices) {
  json::Array entries;
  for (const EffectNotice& notice : notices) {
    // With one Escalate and one Observe notice the result has one entry, while notice_list would
    // give two.
    if (notice.effect != EnforcementEffect::Escalate) continue;
    entries.emplace_back(object_of({
        {"policy_id", json::Value(notice.policy_id)},
        {"reason", json::Value(notice.reason)},
    }));
  }
  return entries;
}

std::uint64_t effect_severity(EnforcementEffect effect) {
  // There is no default label, so a compiler that warns about unhandled enumerators can point at a
  // new effect; until it gets a case it falls through to 0 below.
  switch (effect) {
    case EnforcementEffect::Terminate: return 1;
    case EnforcementEffect::Quarantine: return 2;
    case EnforcementEffect::SeverSubtree: return 3;
    case EnforcementEffect::Revoke: return 4;
    case EnforcementEffect::Escalate:
    case EnforcementEffect::RequireApproval:
    case EnforcementEffect::Observe:
    case EnforcementEffect::Attenuate:
    case EnforcementEffect::None: return 0;
  }
  return 0;
}

json::Value quarantine_value(const QuarantineDetail& detail) {
  json::Array features;
  features.reserve(detail.contributing_features.size());
  for (const ContributingFeature& feature : detail.contributing_features) {
    features.emplace_back(object_of({
        {"name", json::Value(feature.name)},
        {"value", json::Value(feature.value)},
        {"baseline_median", json::Value(feature.baseline_median)},
        {"baseline_p95", json::Value(feature.baseline_p95)},
        {"contribution", json::Value(feature.contribution)},
    }));
  }
  // The features array is moved in, so it must be complete by this point.
  return json::Value(object_of({
      {"reason", json::Value(detail.reason)},
      {"anomaly_score", json::Value(detail.anomaly_score)},
      {"contributing_features", json::Value(std::move(features))},
      {"model_version", detail.model_version ? json::Value(detail.model_version->to_string()) : json::Value()},
      {"policy_id", json::Value(detail.policy_id)},
  }));
}

// The parts are appended as entries and settled once: a key a later part
// writes again keeps its first position and takes the later value, as
// set() would do, without a key lookup per member.
std::optional<json::Value> enforcement_value(const EnforcementOutcome& outcome) {
  if (!holds_anything(outcome)) return std::nullopt;
  Entries enforcement;
  // A terminal part without sever data takes 5 entries and the two escalation lists 2 more, 7 in
  // all; sever data adds 2 to 4, and the buffer then grows past 8.
  enforcement.reserve(8);  // the usual outcome: one part, a list or two
  if (outcome.terminal) write_terminal_part(enforcement, *outcome.terminal);
  if (!outcome.escalations.empty()) {
    enforcement.emplace_back("side_effects"sv, notice_list(outcome.escalations, "side_effect"));
    // An escalate notice shows up in both lists; if none of the notices escalates, "side_effects"
    // stands alone.
    json::Array escalations = policy_reason_entries(outcome.escalations);
    if (!escalations.empty()) enforcement.emplace_back("escalations"sv, std::move(escalations));
  }
  // Not an alternative to the terminal part: both may be written. A Quarantine followed by a
  // RequireApproval gate ends with "severity" 0 instead of 2 and the gate's effect, reason and
  // policy, while "lift_required" stays from the terminal part.
  if (const auto& gate = outcome.approval_gate) {
    write_decisive_part(enforcement, gate->effect, "gate", gate->policy_id, gate->reason);
  }
  if (const auto& downgrade = outcome.downgrade) {
    write_decisive_part(enforcement, downgrade->effect, "allow_downgrade", downgrade->policy_id, downgrade->reason);
  }
  // Comes after the gate and the downgrade, so a refusal's effect, class and reason win over
  // theirs.
  if (const auto& refusal = outcome.downgrade_refused) {
    write_decisive_part(enforcement, refusal->effect, "downgrade_refused", refusal->policy_id, refusal->code);
    enforcement.emplace_back("detail"sv, refusal->reason);
  }
  if (!outcome.observations.empty()) {
    enforcement.emplace_back("observations"sv, notice_list(outcome.observations, "allow_downgrade"));
  }
  if (!outcome.attenuations.empty()) enforcement.emplace_back("attenuations"sv, attenuation_list(outcome.attenuations));
  // Repeated keys are settled here, so every part has to be appended before this call.
  return json::Value(json::Object::from_entries(std::move(enforcement)));
}

}  // namespace halvern
