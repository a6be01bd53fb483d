// EffectNotice: what one deciding policy's enforcement effect did to a
// request: an escalate or observe notice, an approval gate, or a downgrade.
#pragma once

#include <string>

#include "policy/enforcement_effect.h"

namespace halvern {

struct EffectNotice {
  std::string policy_id{};  // the policy that caused it
  std::string reason{};     // the notice's, gate's or downgrade's message
  EnforcementEffect effect = EnforcementEffect::None;

  friend bool operator==(const EffectNotice&, const EffectNotice&) = default;
};

}  // namespace halvern
