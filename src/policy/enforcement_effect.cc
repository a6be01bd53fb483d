/*
 * Translates effects to annotation names and back through one table, so the two directions cannot
 * disagree. None has no row: it has no name, and it is the answer for unmatched text.
 */
#include "policy/enforcement_effect.h"

#include <array>
#include <utility>

namespace halvern {
namespace {

// The size must equal the number of rows. A surplus element would be Terminate with an empty name,
// and an empty annotation would then select it.
constexpr std::array<std::pair<EnforcementEffect, std::string_view>, 8> kEffectNames = {{
    {EnforcementEffect::Terminate, "terminate"},
    {EnforcementEffect::Quarantine, "quarantine"},
    {EnforcementEffect::SeverSubtree, "sever_subtree"},
    {EnforcementEffect::Revoke, "revoke"},
    {EnforcementEffect::Escalate, "escalate"},
    {EnforcementEffect::RequireApproval, "require_approval"},
    {EnforcementEffect::Observe, "observe"},
    {EnforcementEffect::Attenuate, "attenuate"},
}};

}  // namespace

std::optional<std::string_view> enforcement_effect_name(EnforcementEffect effect) {
  for (const auto& [value, name] : kEffectNames) {
    if (value == effect) return name;
  }
  return std::nullopt;
}

EnforcementEffect enforcement_effect_from_name(std::string_view name) {
  for (const auto& [value, effect_name] : kEffectNames) {
    if (effect_name == name) return value;
  }
  return EnforcementEffect::None;
}

}  // namespace halvern
