// Context enrichment: the evaluation context is the caller's context with
// the keys only the server may set removed (and counted), then the server's
// own facts written in a fixed order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "anomaly/anomaly_cache.h"
#include "anomaly/anomaly_entry.h"
#include "attenuation/run_handle_store.h"
#include "authz/internal/principal_agent.h"
#include "authz/internal/server_context_keys.h"
#include "authz/metrics_sink.h"
#include "models/authorization.h"
#include "platform/json_value.h"
#include "platform/uuid.h"

namespace halvern {

inline constexpr std::string_view kContextEnrichmentMarker = "ve-dera";

// Whether the enrichment writes `key` into the evaluation context: a key of
// kServerContextKeys, or "enforcement_point" (the server's point; a caller's
// own is refused before, by the request checks).
[[nodiscard]] bool is_server_fact_key(std::string_view key);

// What the enrichment takes of the service.
struct EnrichmentParts {
  const MetricsSink& metrics;         // counts each key removed from the caller's context
  const AnomalyCache* anomaly_cache;  // the agent's anomaly state; may be null
  const RunHandleStore* run_handles;  // the presented run's scope; may be null
};

// What the earlier stages found out about the request.
struct EnrichmentFacts {
  std::string_view execution_id{};
  const IntentValidation* intent_validation = nullptr;  // null without an intent
  json::Object::Entries execution_facts{};               // assemble_execution_facts; moved into the context
  const PrincipalAgent* principal_agent = nullptr;
  // Whether the principal is written Agent::"<id>" (its reading's
  // quoted_agent_id): only such a principal writes "authority_class".
  bool principal_is_agent_uid = false;
  std::optional<AnomalyKey> anomaly_key{};                // found by the anomaly-key check
  std::optional<Uuid> run_handle_id{};                    // the presented run handle (RequestFacts)
  // False only when the context is known to hold no key of
  // kServerContextKeys (RequestFacts::holds_server_keys): the look for them
  // is then spared.
  bool context_may_hold_server_keys = true;
};

// Room for the keys the server writes, so writing them never moves the caller's.
inline constexpr std::size_t kServerKeysWritten = 17;

// A copy of a caller's context for enrich_context: equal to `context`, and
// an object's list of entries has room for the server's facts, so the
// enrichment takes it as it is instead of growing it (a new list of a few
// kilobytes, every entry moved again).
[[nodiscard]] json::Value context_copy_with_room(const json::Value& context);

// The anomaly score as the context shows it: score x 100 rounded half away
// from zero and held to 0..100 while still a floating-point number, so NaN
// gives 0, +infinity 100 and -infinity 0.
[[nodiscard]] std::int64_t anomaly_score_percent(double score);

// The evaluation context, made of the caller's `context` (the request's,
// given up to it). A context that is not a JSON object comes back unchanged
// (null for a request without one). An object keeps the caller's entries,
// moved, not copied:
//  1. it loses each key of kServerContextKeys it holds, in table order; the
//     last entry moves into a removed entry's place; each removal counts
//     hv_apdp_caller_context_key_stripped_total{key} and is offered to the
//     context-key warning throttle;
//  2. it gets, replacing in place or appending: "enforcement_point" (the
//     server's, when set), "delegation_scope", "subject", "execution_id",
//     "parent_execution_id" and "execution_depth", "session_id",
//     "authority_class" (agent uids only), "intent_enforcement_mode",
//     "agent", "execution", the execution facts, "intent_category",
//     "intent_aligned" and "context_enriched_by", each as far as it applies.
// No top-level "tenant_id" is written. The request is read for its server
// members, principal and intent. Never fails.
[[nodiscard]] json::Value enrich_context(const EnrichmentParts& parts, const AuthorizationRequest& request,
                                         json::Value context, EnrichmentFacts facts);

}  // namespace halvern
