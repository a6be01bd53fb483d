// RequestFacts: what the stages after the request checks need to know of the
// caller's context, read once where the request is checked (check_request,
// gates/request_checks.h). The context itself then moves into the evaluation
// context for good, and no stage reads it again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "models/agent.h"
#include "platform/uuid.h"

namespace halvern {

inline constexpr std::size_t kMaxGoalIdBytes = 128;

// The request's principal, read once from its text (read_principal,
// authz/internal/principal_text.h) and settled once the agent store has
// been asked for the agent it names (settle_principal). Every gate, the bar
// key, the effects, the events and the policies read the principal here.
struct PrincipalReading {
  enum class Form : std::uint8_t {
    Typed,        // <type>::<id> of a type other than Agent
    QuotedAgent,  // Agent::"<id>", the id non-empty and needing no escaping
    Agent,        // any other text whose type is exactly Agent (Agent::a1, Agent::"")
    SpacedAgent,  // a type that is Agent once its white space is removed
    Bare,         // no "::": its type is settled with the agent lookup
  };
  Form form = Form::Typed;
  // The Cedar type and id the policies see. Before settling: the text's own
  // split (policy/entity_ref.h), a bare text whole with no type. Settled: a
  // registered agent is Agent::"<canonical id>"; an agent's UUID in any
  // spelling is its canonical text; a bare text takes the type the policies
  // give it, its surrounding double quotes removed.
  std::string entity_type{};
  std::string id{};
  // The agent's UUID: the registered agent's once settled, else the one the
  // agent id of an Agent-typed or bare text holds.
  std::optional<Uuid> agent_uuid{};
  // The registered agent the principal names (the agent store's shared
  // record), once settled; null when none.
  std::shared_ptr<const Agent> agent{};
  // The id inside Agent::"<id>" (any id, quotes inside kept): what events of
  // the effects name and what owns a goal.
  std::optional<std::string> quoted_agent_id{};
  // The id inside User::"<id>" (quotes inside kept): the user whose record
  // the policies see.
  std::optional<std::string> quoted_user_id{};
  // The agent_id under which lineage events record the principal.
  std::string actor_id{};

  // Whether the gates treat the principal as an agent: every form but Typed.
  [[nodiscard]] bool counts_as_agent() const { return form != Form::Typed; }

  friend bool operator==(const PrincipalReading&, const PrincipalReading&) = default;
};

struct RequestFacts {
  // The run handle the request presents: "run_handle_id" when it is a JSON
  // string that parses as a UUID (Uuid::parse).
  std::optional<Uuid> run_handle_id{};
  // The caller's texts under these keys when they are JSON strings, as the
  // events record them.
  std::optional<std::string> tenant_id{};            // "tenant_id"
  std::optional<std::string> root_execution_id{};    // "root_execution_id"
  std::optional<std::string> delegation_chain_id{};  // "delegation_chain_id"
  // "goal_id" when it is a JSON string of 1 to kMaxGoalIdBytes bytes.
  std::optional<std::string> goal_id{};
  // Whether the context holds a top-level key only the server may set
  // (kServerContextKeys, internal/server_context_keys.h), which the
  // enrichment removes: found in the same pass, so that a context without
  // one, the usual, is not looked through for them again.
  bool holds_server_keys = false;
  // The principal (check_request reads it; the pipeline settles it).
  PrincipalReading principal{};

  friend bool operator==(const RequestFacts&, const RequestFacts&) = default;
};

}  // namespace halvern
