// The context keys only the server may set: the enrichment removes a
// caller's own (context/context_enrichment.h), and the request checks note
// whether a caller's context holds any (RequestFacts::holds_server_keys),
// in the one pass they make over its members.
#pragma once

#include <array>
#include <string_view>

#include "authz/internal/key_table.h"

namespace halvern {

// In the order they are removed. "intent_category" is the declared intent's,
// written by the server; a caller's own would otherwise reach the policies
// when none is declared.
inline constexpr std::array<std::string_view, 22> kServerContextKeys{
    "trust_level", "trust_state", "execution_id", "parent_execution_id", "execution_depth",
    "session_id", "context_enriched_by", "agent_trust_state", "agent_trust_level",
    "authority_class", "intent_enforcement_mode", "proxy_enforced", "agent", "execution",
    "goal_action_count", "goal_max_actions", "allowed_intent_categories", "intent_aligned",
    "delegation_scope", "subject", "app", "intent_category",
};
inline constexpr authz::internal::KeyTable kServerKeys(kServerContextKeys);

}  // namespace halvern
