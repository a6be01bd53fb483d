// Tests: tests/authz/principal_text_test.cc (the readings),
// tests/authz/authorize_agent_bar_test.cc (one agent, many spellings).
#include "authz/internal/agent_identity.h"

#include "platform/str_cat.h"
#include "policy/entity_ref.h"

namespace halvern {

namespace {

constexpr std::string_view kAgentType = "Agent";

std::string entity_key(std::string_view type, std::string_view id) { return str_cat(type, "::\"", id, "\""); }

}  // namespace

std::optional<std::string_view> principal_agent_reading(std::string_view principal) {
  const EntityRefView reading = split_entity_ref(principal, kAgentType);
  if (reading.entity_type != kAgentType) return std::nullopt;
  return reading.id;
}

std::optional<Uuid> principal_agent_uuid(std::string_view principal) {
  const std::optional<std::string_view> id = principal_agent_reading(principal);
  // None covers two cases: the principal does not read as an agent, or its id holds no UUID.
  return id ? agent_uuid(*id) : std::nullopt;
}

// The registered record decides alone when there is one: if its id holds no UUID the result is
// none, with no second try on the principal's text.
std::optional<Uuid> principal_agent_uuid(std::string_view principal, const Agent* registered) {
  return registered != nullptr ? agent_uuid(registered->id) : principal_agent_uuid(principal);
}

// Folds the spellings of one UUID into one text; an id that holds no UUID comes back byte for
// byte, so its case still counts.
std::string canonical_agent_id(std::string_view agent_id) {
  if (const std::optional<Uuid> uuid = agent_uuid(agent_id)) return uuid->to_string();
  return std::string(agent_id);
}

std::string registered_agent_principal(const Agent& agent) {
  return entity_key(kAgentType, canonical_agent_id(agent.id));
}

std::string principal_bar_key(std::string_view principal, const Agent* registered) {
  if (registered != nullptr) return registered_agent_principal(*registered);
  if (const auto agent_id = principal_agent_reading(principal)) {
    return entity_key(kAgentType, canonical_agent_id(*agent_id));
  }
  // Reached only for a type other than Agent, so the id gets no UUID canonicalisation here.
  const EntityRefView reading = split_entity_ref(principal, kAgentType);
  return entity_key(reading.entity_type, reading.id);
}

std::string agent_bar_key(const Uuid& agent_id) { return entity_key(kAgentType, agent_id.to_string()); }

}  // namespace halvern
