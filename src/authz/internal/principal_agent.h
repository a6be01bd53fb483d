// What the agent gate made of the principal (gates/agent_gate.h): read by
// the gates after it and by the context the policies see.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <utility>

#include "models/agent.h"

namespace halvern {

// What the gate made of the principal.
enum class PrincipalAgentKind : std::uint8_t {
  NotAnAgent = 0,    // not an agent the gate can resolve; nothing to check
  Trusted = 1,       // resolved to a trusted agent
  Unregistered = 3,  // an agent principal that resolves to no agent, tolerated
};

struct PrincipalAgent {
  PrincipalAgent() = default;
  PrincipalAgent(PrincipalAgentKind resolved, std::shared_ptr<const Agent> record)
      : kind(resolved), agent(std::move(record)) {}
  // With a copy of `record`, for a caller that holds an agent of its own. A
  // template, so that an empty {} for the record means no agent.
  template <std::same_as<Agent> Record>
  PrincipalAgent(PrincipalAgentKind resolved, const Record& record)
      : PrincipalAgent(resolved, std::make_shared<const Agent>(record)) {}

  PrincipalAgentKind kind = PrincipalAgentKind::NotAnAgent;
  // Set exactly for Trusted: the agent store's record, shared and read-only
  // (AgentStore::get_shared), so the request holds it without a copy.
  std::shared_ptr<const Agent> agent{};
};

}  // namespace halvern
