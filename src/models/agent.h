// Agent: one registered agent with its tenant, trust state and the facts the
// authorization pipeline hands to policies; kept by the agent store. Plain
// value types with deep copies. Fields no operation reads are carried whole
// for other implementations.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/opaque.h"
#include "platform/json_value.h"
#include "platform/time.h"

namespace halvern {

enum class AgentTrustState : std::uint8_t { Unverified = 0, Trusted = 1, Quarantined = 2, Revoked = 3 };

// "unverified", "trusted", "quarantined" or "revoked".
[[nodiscard]] constexpr std::string_view agent_trust_state_name(AgentTrustState state) {
  switch (state) {
    case AgentTrustState::Unverified: return "unverified";
    case AgentTrustState::Trusted: return "trusted";
    case AgentTrustState::Quarantined: return "quarantined";
    case AgentTrustState::Revoked: return "revoked";
  }
  return "unverified";  // unreachable for the four declared values
}

struct AgentPairEntry {
  std::string first{};
  std::optional<std::string> detail{};
  std::string second{};

  friend bool operator==(const AgentPairEntry&, const AgentPairEntry&) = default;
};

struct AgentGroupEntry {
  std::string first{};
  std::string second{};
  std::optional<std::string> third{};
  std::optional<std::string> fourth{};
  std::optional<std::string> fifth{};

  friend bool operator==(const AgentGroupEntry&, const AgentGroupEntry&) = default;
};

struct AgentProfile {
  std::optional<std::string> detail{};
  std::vector<std::string> first_list{};
  std::vector<std::string> second_list{};
  std::optional<std::string> third{};
  std::optional<std::string> fourth{};

  friend bool operator==(const AgentProfile&, const AgentProfile&) = default;
};

struct AgentSectionItem {
  std::string first{};
  std::string second{};
  std::optional<std::string> detail{};

  friend bool operator==(const AgentSectionItem&, const AgentSectionItem&) = default;
};

struct AgentSectionEntry {
  std::string first{};
  std::vector<std::string> first_list{};
  std::vector<AgentSectionItem> items{};
  std::vector<std::string> second_list{};
  bool flag = false;
  std::string second{};
  std::string third{};

  friend bool operator==(const AgentSectionEntry&, const AgentSectionEntry&) = default;
};

struct Agent {
  std::string id{};                          // store key, compared byte for byte
  std::string lookup_name{};                 // how an agent is found within its tenant
  std::string name{};                        // shown to policies; never used for lookups
  std::optional<std::string> note{};
  std::optional<std::string> provider{};
  std::optional<std::string> model{};
  std::vector<std::string> capabilities{};
  std::int64_t trust_level = 0;
  std::optional<std::string> owner{};
  std::optional<std::string> tenant_id{};    // text; "default", blank or absent = default tenant
  std::optional<std::int64_t> max_tokens{};
  std::vector<std::string> allowed_tools{};
  std::uint8_t opaque_flag = 0;
  AgentTrustState trust_state = AgentTrustState::Unverified;
  json::Value metadata{};
  std::vector<AgentPairEntry> pairs{};
  std::vector<AgentGroupEntry> groups{};
  std::optional<AgentProfile> profile{};
  std::vector<AgentSectionEntry> sections{};
  std::optional<std::string> authority_class{};  // absent means "Constrained" to the pipeline
  UtcTime created_at{};
  UtcTime updated_at{};
  std::uint8_t intent_enforcement_mode = 0;  // 0 "brownfield", anything else "greenfield"
  std::uint32_t opaque_word_1 = 0;
  std::uint32_t opaque_word_2 = 0;
  OpaqueBlock opaque_block{};

  friend bool operator==(const Agent&, const Agent&) = default;
};

}  // namespace halvern
