// Pieces of entity-reference texts such as Agent::"a1" or Action::"read",
// cut out without a Cedar parse. Every function is pure, thread-safe and
// total: none fails, none unescapes or validates what it cuts out.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace halvern {

// The text between the prefix Agent::" and a final double quote, possibly
// empty, when the text is at least 9 bytes long and has both; else none.
[[nodiscard]] std::optional<std::string> strip_agent_uid(std::string_view text);

// The text between the prefix Action::" and a final double quote, possibly
// empty, when the text is at least 10 bytes long and has both; else the
// whole text.
[[nodiscard]] std::string strip_action_uid(std::string_view text);

// The part before the first "::", or the whole text when it has none.
[[nodiscard]] std::string entity_type_of(std::string_view text);

// The agent_id under which lineage events record a principal:
//  - Agent::"<id>" (as strip_agent_uid): the id;
//  - otherwise, when the text holds `::"`, split at its first occurrence:
//    the last "::"-segment of the type part in ASCII lower case, ":", and the
//    id part with every trailing double quote removed (User::"x" -> user:x);
//  - otherwise "principal:" and the whole text.
[[nodiscard]] std::string lineage_actor_id(std::string_view principal);

}  // namespace halvern
