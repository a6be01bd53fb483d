// How a request's entity texts read: the pieces of texts such as Agent::"a1"
// or Action::"read" cut out without a Cedar parse, and the agent a principal
// names.
//
// One agent, however a request spells it. Agents are looked up and marked in
// several places: the agent gate and the agent store, the run-handle and
// delegation-chain gates, the anomaly key, the effects' resolution and the
// barred-agents record. Each reads a principal through these functions, so
// an agent whose UUID is written in upper case, in braces, as urn:uuid: or
// with blanks around it is the same agent everywhere, and a principal the
// policy evaluator reads as an agent is one to the gates as well.
//
// Every function is pure, thread-safe and total: none fails, none unescapes
// or validates what it cuts out.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "models/agent.h"
#include "platform/uuid.h"
#include "policy/entity_ref.h"  // agent_uuid

namespace halvern {

// --- Pieces of entity texts ---------------------------------------------------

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

// --- The agent a principal names ----------------------------------------------

// The id of a principal in the strict agent form Agent::"<id>": at least 10
// bytes, a non-empty id without double quote, backslash or control
// character (U+0000..U+001F, U+007F..U+009F). A view into `principal`;
// none otherwise, so an id that would need escaping is never returned.
[[nodiscard]] std::optional<std::string_view> plain_agent_id(std::string_view principal);

// Whether the principal counts as an agent: the strict form; or a text whose
// part before the first "::", with every Unicode white-space character
// removed, is exactly "Agent"; or a text without any "::" (a bare name,
// the empty text included).
[[nodiscard]] bool is_agent_principal(std::string_view principal);

// The agent id an agent-like principal names, as the policy evaluator reads
// the principal (split_entity_ref, policy/entity_ref.h): for a text whose
// part before the first "::" is exactly "Agent", the rest without its
// surrounding double quotes (Agent::"a1", Agent::a1 and Agent::""a1"" all
// name a1); for a text without "::", the whole text, which the evaluator may
// read as an agent. None for any other principal. A view into `principal`.
[[nodiscard]] std::optional<std::string_view> principal_agent_reading(std::string_view principal);

// The agent UUID of a principal: the agent id the evaluator reads from it
// (principal_agent_reading) holding a UUID in any spelling (agent_uuid).
[[nodiscard]] std::optional<Uuid> principal_agent_uuid(std::string_view principal);

// The UUID of the agent a principal stands for: the registered agent's
// (`registered`, the agent the agent store found for it, may be null) when
// there is one, so that an agent named by its lookup name is that agent;
// else principal_agent_uuid.
[[nodiscard]] std::optional<Uuid> principal_agent_uuid(std::string_view principal, const Agent* registered);

// The id a registered agent with a UUID id is stored under: the UUID's
// lower-case hyphenated text; the id itself when it holds no UUID.
[[nodiscard]] std::string canonical_agent_id(std::string_view agent_id);

// The principal a registered agent is known by, to policies and in the
// barred-agents record: Agent::"<canonical id of the agent's own id>".
[[nodiscard]] std::string registered_agent_principal(const Agent& agent);

// The key of a principal in the barred-agents record (anomaly/barred_agents.h):
//  - the registered agent the principal resolved to (`registered`, may be
//    null): registered_agent_principal, so that its id and its lookup name
//    meet one bar;
//  - else an agent-like principal: Agent::"<canonical id of its reading>";
//  - else the principal as the evaluator reads it, <type>::"<id>".
[[nodiscard]] std::string principal_bar_key(std::string_view principal, const Agent* registered);

// The barred-agents key of an agent known by its UUID, as a delegation
// chain knows its agents.
[[nodiscard]] std::string agent_bar_key(const Uuid& agent_id);

}  // namespace halvern
