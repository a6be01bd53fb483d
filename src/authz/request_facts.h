// RequestFacts: what the stages after the request checks need to know of the
// caller's context, read once where the request is checked (check_request,
// gates/request_checks.h). The context itself then moves into the evaluation
// context for good, and no stage reads it again.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/uuid.h"

namespace halvern {

inline constexpr std::size_t kMaxGoalIdBytes = 128;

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
  // (kServerContextKeys, context/server_context_keys.h), which the
  // enrichment removes: found in the same pass, so that a context without
  // one, the usual, is not looked through for them again.
  bool holds_server_keys = false;

  friend bool operator==(const RequestFacts&, const RequestFacts&) = default;
};

}  // namespace halvern
