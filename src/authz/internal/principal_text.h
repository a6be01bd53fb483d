// How a request's entity texts read: the principal, read once into a
// PrincipalReading (authz/request_facts.h) and settled once the agent store
// has answered, and the pieces of other texts such as Action::"read" cut out
// without a Cedar parse.
//
// One principal, however a request spells it. The principal's text is read
// here and nowhere else: the gates, the bar key, the effects, the events and
// the policies all take the reading. So an agent whose UUID is written in
// upper case, in braces, as urn:uuid: or with blanks around it is the same
// agent everywhere, a bare text is of one type to the gates, the bars and
// the policies alike, and a registered agent is Agent::"<its id>" however
// the request names it.
//
// Every function is pure, thread-safe and total: none fails, none unescapes
// or validates what it cuts out.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "authz/request_facts.h"
#include "models/agent.h"
#include "platform/uuid.h"
#include "policy/entity_ref.h"  // agent_uuid

namespace halvern {

// --- The principal ------------------------------------------------------------

// The reading of a principal's text, before settling:
//  - form: QuotedAgent for Agent::"<id>" (at least 10 bytes, an id without
//    double quote, backslash or control character, U+0000..U+001F and
//    U+007F..U+009F); Bare for a text without "::" (the empty text
//    included); else Agent when the part before the first "::" is exactly
//    "Agent", SpacedAgent when it is "Agent" once every Unicode white-space
//    character is removed, Typed otherwise;
//  - entity_type and id: the split at the first "::" (split_entity_ref, the
//    id without its surrounding double quotes); a bare text is its own id,
//    with no type yet;
//  - agent_uuid: for the Agent, QuotedAgent and Bare forms, the UUID the id
//    holds in any spelling (agent_uuid);
//  - quoted_agent_id: the text between the prefix Agent::" and a final
//    double quote when the text is at least 9 bytes long and has both;
//    quoted_user_id the same after User::" (at least 8 bytes);
//  - actor_id: that id when there is one; otherwise, when the text holds
//    `::"`, split at its first occurrence: the last "::"-segment of the type
//    part in ASCII lower case, ":", and the id part with every trailing
//    double quote removed (User::"x" -> user:x); otherwise "principal:" and
//    the whole text.
[[nodiscard]] PrincipalReading read_principal(std::string_view principal);

// The agent id the agent store is asked about: the id of an Agent-typed
// (Agent, QuotedAgent) or bare text; none for the other forms.
[[nodiscard]] std::optional<std::string_view> agent_lookup_id(const PrincipalReading& reading);

// Settles the reading once the agent store has answered:
//  - `registered` (the agent the principal names, may be null): the
//    principal is Agent::"<the agent's own id>", the id in canonical form
//    (the UUID's lower-case hyphenated text) when it holds a UUID, and its
//    agent_uuid the agent's;
//  - else an Agent-typed text: its id in canonical form when it holds a
//    UUID;
//  - else a bare text: `bare_type`, the type the policies give a bare id
//    (PolicyEvaluator::bare_principal_type), its surrounding double quotes
//    removed, canonical when the type is Agent.
void settle_principal(PrincipalReading& reading, std::shared_ptr<const Agent> registered,
                      std::string_view bare_type);

// The principal as the policies read it, <type>::"<id>", when the request's
// own text reads otherwise (a bare text, another spelling of the agent's
// UUID, a registered agent named by its lookup name); none when the text is
// that already, the usual road.
[[nodiscard]] std::optional<std::string> policy_principal_text(const PrincipalReading& settled,
                                                               std::string_view principal);

// The key of a settled principal in the barred-agents record
// (anomaly/barred_agents.h): <type>::"<id>", as the policies read it. So
// every spelling the policies read as one principal meets one bar, and a
// registered agent's id and lookup name meet the same bar.
[[nodiscard]] std::string principal_bar_key(const PrincipalReading& settled);

// The barred-agents key of an agent known by its UUID, as a delegation
// chain knows its agents.
[[nodiscard]] std::string agent_bar_key(const Uuid& agent_id);

// --- Pieces of other texts ----------------------------------------------------

// The text between the prefix Action::" and a final double quote, possibly
// empty, when the text is at least 10 bytes long and has both; else the
// whole text.
[[nodiscard]] std::string strip_action_uid(std::string_view text);

// The part before the first "::", or the whole text when it has none.
[[nodiscard]] std::string entity_type_of(std::string_view text);

}  // namespace halvern
