// Decision: what an authorization decides. The policy evaluation answers
// Allow or Deny; a terminal enforcement effect replaces a Deny with its own
// decision, which also ends the run (Terminate, Quarantine, SeverSubtree,
// Revoke).
//
// Code passes and compares the enum; its name is written only where a
// decision leaves as text: the response (AuthorizationResponse::decision),
// the decision events and the policy results in a response's details.
#pragma once

#include <cstdint>
#include <string_view>

namespace halvern {

enum class Decision : std::uint8_t { Allow, Deny, Terminate, Quarantine, SeverSubtree, Revoke };

// The name written for the decision: "Allow", "Deny", "Terminate",
// "Quarantine", "SeverSubtree" or "Revoke".
[[nodiscard]] constexpr std::string_view decision_name(Decision decision) {
  switch (decision) {
    case Decision::Allow: return "Allow";
    case Decision::Deny: return "Deny";
    case Decision::Terminate: return "Terminate";
    case Decision::Quarantine: return "Quarantine";
    case Decision::SeverSubtree: return "SeverSubtree";
    case Decision::Revoke: return "Revoke";
  }
  return "Deny";  // not reached: the switch names every decision
}

}  // namespace halvern
