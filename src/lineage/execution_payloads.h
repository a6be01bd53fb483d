// Payloads describing an agent execution: start, tool and API calls, plans,
// spawned sub-agents, quarantine and resumption, inferred intent, and end.
// This engine never produces them; other producers and lineage consumers rely
// on their JSON forms. Member comments give presence rules that are not
// "always" (or "if present" for an optional); keys follow declaration order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "attenuation/scope.h"
#include "lineage/shared_records.h"
#include "platform/json_value.h"
#include "platform/uuid.h"

namespace halvern::lineage {

// execution_started
struct ExecutionStarted {
  LineagePrincipal principal{};
  std::optional<std::string> intent_category{};
  std::optional<std::string> intent_objective{};
  // Optional here, so a start without known provenance omits the key; IntentInferredObserved
  // always carries one.
  std::optional<IntentProvenance> intent_provenance{};
  std::optional<std::string> goal_id{};
  std::optional<std::string> delegation_chain_id{};
  // Not optional, so a depth of 0 is written rather than left out.
  std::uint32_t depth = 0;

  // LineageEvent's defaulted comparison compares payloads, so each payload record needs its own
  // equality, and so does every record nested in it.
  friend bool operator==(const ExecutionStarted&, const ExecutionStarted&) = default;
};

// Rendered as an object of its own under the "action" key of a tool call, so the text ends up at
// action.action.
struct ToolCallAction {
  std::string action{};
  std::optional<std::string> http_method{};

  friend bool operator==(const ToolCallAction&, const ToolCallAction&) = default;
};

// tool_call_observed
struct ToolCallObserved {
  LineageResource tool{};
  ToolCallAction action{};
  std::optional<std::string> decision{};
  std::optional<std::string> determining_policy{};
  std::optional<std::string> input_summary{};
  std::optional<std::string> arg_key_summary{};
  // Absent means no duration was recorded, which stays distinct from a recorded 0.
  std::optional<std::uint64_t> duration_ms{};

  friend bool operator==(const ToolCallObserved&, const ToolCallObserved&) = default;
};

// Nested in ApiRequestObserved. Only secret_ref is unconditional: it is written even when empty,
// while the other members appear only when set.
struct LineageCredential {
  std::optional<std::string> sct_id{};
  std::string secret_ref{};
  std::optional<std::string> backend{};
  std::optional<std::string> ksb_decision_id{};
  std::optional<std::string> apdp_decision_id{};

  friend bool operator==(const LineageCredential&, const LineageCredential&) = default;
};

// api_request_observed
struct ApiRequestObserved {
  LineageResource resource{};
  std::string method{};
  std::string path{};
  std::optional<std::uint16_t> response_status{};
  std::optional<LineageCredential> credential{};
  // This count and the next are plain integers, so "nothing scrubbed" shows up as an explicit 0.
  std::uint32_t fields_scrubbed = 0;
  std::uint32_t pii_redacted = 0;
  std::optional<std::uint64_t> duration_ms{};

  friend bool operator==(const ApiRequestObserved&, const ApiRequestObserved&) = default;
};

// agent_spawn_observed
struct AgentSpawnObserved {
  LineagePrincipal spawned_agent{};
  LineagePrincipal spawner{};
  std::string child_execution_id{};
  // Free-form JSON, unlike granted_scope below, which has a fixed structure.
  std::optional<json::Value> delegation_scope{};       // written as held
  std::optional<GrantedScope> granted_scope{};
  std::optional<std::string> reason{};

  friend bool operator==(const AgentSpawnObserved&, const AgentSpawnObserved&) = default;
};

// execution_completed
struct ExecutionCompleted {
  std::uint64_t duration_ms = 0;
  std::uint32_t actions_taken = 0;
  std::uint32_t actions_denied = 0;
  // An empty list leaves no key, so a reader of the JSON cannot tell "no tools used" from "tools
  // not recorded". PlanObserved::intended_tools keeps that difference by writing [].
  std::vector<std::string> tools_used{};               // if not empty
  std::optional<std::string> outcome{};
  std::vector<std::string> scrubbing_fields_removed{}; // if not empty
  std::vector<std::string> pii_patterns_redacted{};    // if not empty

  friend bool operator==(const ExecutionCompleted&, const ExecutionCompleted&) = default;
};

// execution_failed
struct ExecutionFailed {
  // Optional here although ExecutionCompleted always has a duration; a failure may be reported
  // without one.
  std::optional<std::uint64_t> duration_ms{};
  std::string error{};
  std::optional<std::string> error_type{};
  // Always written, so false appears explicitly even when no determining_policy is set.
  bool policy_denied = false;
  std::optional<std::string> determining_policy{};
  std::vector<std::string> scrubbing_fields_removed{}; // if not empty
  std::vector<std::string> pii_patterns_redacted{};    // if not empty

  friend bool operator==(const ExecutionFailed&, const ExecutionFailed&) = default;
};

// JSON carries the quoted texts, not the numbers. A new enumerator needs a case in wire_text, or
// it is rendered from an empty view.
enum class PlanKind : std::uint8_t {
  Upfront = 0,      // "upfront"
  Incremental = 1,  // "incremental"
  Inferred = 2,     // "inferred"
};

[[nodiscard]] std::string_view wire_text(PlanKind value);

// plan_observed
struct PlanObserved {
  std::vector<std::string> intended_tools{};           // always, [] when empty
  // A producer that leaves this unset reports "upfront", since there is no enumerator for an
  // unknown kind.
  PlanKind plan_kind = PlanKind::Upfront;
  std::optional<std::string> rationale{};

  friend bool operator==(const PlanObserved&, const PlanObserved&) = default;
};

// One element of ExecutionQuarantined::contributing_features. All five members are written for
// each element, zeros included.
struct ContributingFeature {
  std::string name{};
  double value = 0.0;
  double baseline_median = 0.0;
  double baseline_p95 = 0.0;
  double contribution = 0.0;

  friend bool operator==(const ContributingFeature&, const ContributingFeature&) = default;
};

// execution_quarantined
struct ExecutionQuarantined {
  std::string policy_id{};
  // Neither the score nor the threshold is checked or compared here; the record holds what the
  // producer supplies. As these are doubles, a NaN in either makes the record unequal even to
  // itself.
  double anomaly_score = 0.0;
  double threshold = 0.0;
  std::optional<Uuid> model_version{};
  std::vector<ContributingFeature> contributing_features{};  // if not empty
  std::string reason{};

  friend bool operator==(const ExecutionQuarantined&, const ExecutionQuarantined&) = default;
};

// execution_resumed
struct ExecutionResumed {
  // Held as a Uuid, whereas LineageEvent::event_id is text with an "evt_" prefix, so the two
  // cannot be compared directly.
  Uuid quarantined_event_id{};
  Uuid lifted_by{};
  std::string lift_reason{};
  std::optional<std::string> override_policy_id{};

  friend bool operator==(const ExecutionResumed&, const ExecutionResumed&) = default;
};

// Unknown is the last value, not 0, so a value-initialized LlmProvider is OpenAi. Records that may
// stay unset should name Unknown explicitly, as IntentInferredObserved does.
enum class LlmProvider : std::uint8_t {
  OpenAi = 0,     // "openai"
  Anthropic = 1,  // "anthropic"
  Bedrock = 2,    // "bedrock"
  Gemini = 3,     // "gemini"
  Unknown = 4,    // "unknown"
};

[[nodiscard]] std::string_view wire_text(LlmProvider value);

// intent_inferred_observed
struct IntentInferredObserved {
  std::string intent_objective{};
  // Never absent: an event whose producer sets nothing states ProxyInferred and an unknown
  // provider.
  IntentProvenance intent_provenance = IntentProvenance::ProxyInferred;
  LlmProvider provider = LlmProvider::Unknown;
  std::string extraction_path{};
  std::uint64_t body_bytes_inspected = 0;
  bool pii_scrubbed = false;

  friend bool operator==(const IntentInferredObserved&, const IntentInferredObserved&) = default;
};

}  // namespace halvern::lineage
