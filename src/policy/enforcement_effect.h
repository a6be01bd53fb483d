// EnforcementEffect and ToolAttenuation: what a policy's annotations ask the
// engine to do beyond Cedar's permit or forbid (read by annotations.h,
// applied by the enforcement effects).
//
// Thread-safety: plain value types and pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvern {

// One byte; the values are stable. None means no effect declared.
enum class EnforcementEffect : std::uint8_t {
  Terminate = 0,
  Quarantine = 1,
  SeverSubtree = 2,
  Revoke = 3,
  Escalate = 4,
  RequireApproval = 5,
  Observe = 6,
  Attenuate = 7,
  None = 255,
};

// The enforcement effects compare codes: the terminal effects are those up
// to Revoke, and of several the highest code applies; a deciding policy with
// an effect up to Escalate blocks the approval gate and every downgrade, so
// the effects that do neither lie above it.
static_assert(EnforcementEffect::Terminate < EnforcementEffect::Quarantine &&
                  EnforcementEffect::Quarantine < EnforcementEffect::SeverSubtree &&
                  EnforcementEffect::SeverSubtree < EnforcementEffect::Revoke,
              "the terminal effects rank by code, Revoke highest");
static_assert(EnforcementEffect::Revoke < EnforcementEffect::Escalate &&
                  EnforcementEffect::Escalate < EnforcementEffect::RequireApproval &&
                  EnforcementEffect::Escalate < EnforcementEffect::Observe &&
                  EnforcementEffect::Escalate < EnforcementEffect::Attenuate,
              "Escalate lies between the terminal effects and those that gate or downgrade");

// The effect's name ("terminate" ... "attenuate"), which is also the exact
// annotation value that selects it; nullopt for None.
[[nodiscard]] std::optional<std::string_view> enforcement_effect_name(EnforcementEffect effect);

// The effect whose name is exactly `name` (byte for byte, no trimming, case
// sensitive); None for any other text.
[[nodiscard]] EnforcementEffect enforcement_effect_from_name(std::string_view name);

enum class ToolAttenuationKind : std::uint8_t {
  AllowTools = 0,  // the run keeps only the listed tools
  DropTools = 1,   // the run loses the listed tools
  None = 2,        // no narrowing
};

// How an attenuate effect narrows the run's tools. `tools` is empty for None
// and for the read-only form (AllowTools with no tools).
struct ToolAttenuation {
  ToolAttenuationKind kind = ToolAttenuationKind::None;
  std::vector<std::string> tools{};

  friend bool operator==(const ToolAttenuation&, const ToolAttenuation&) = default;
};

}  // namespace halvern
