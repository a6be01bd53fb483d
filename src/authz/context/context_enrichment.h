// Context enrichment: the evaluation context is the caller's context with
// the keys only the server may set removed (and counted), then the server's
// own facts written in a fixed order.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "anomaly/anomaly_entry.h"
#include "authz/gates/agent_gate.h"
#include "models/authorization.h"
#include "platform/json_value.h"

namespace halvern {

class AuthzService;

// The context keys only the server may set, in the order they are removed.
// "intent_category" is the declared intent's, written by the server; a
// caller's own would otherwise reach the policies when none is declared.
inline constexpr std::array<std::string_view, 22> kServerContextKeys{
    "trust_level", "trust_state", "execution_id", "parent_execution_id", "execution_depth",
    "session_id", "context_enriched_by", "agent_trust_state", "agent_trust_level",
    "authority_class", "intent_enforcement_mode", "proxy_enforced", "agent", "execution",
    "goal_action_count", "goal_max_actions", "allowed_intent_categories", "intent_aligned",
    "delegation_scope", "subject", "app", "intent_category",
};

inline constexpr std::string_view kContextEnrichmentMarker = "ve-dera";

// What the earlier stages found out about the request.
struct EnrichmentFacts {
  std::string_view execution_id{};
  const IntentValidation* intent_validation = nullptr;  // null without an intent
  json::Object::Entries execution_facts{};               // assemble_execution_facts; moved into the context
  const PrincipalAgent* principal_agent = nullptr;
  std::optional<AnomalyKey> anomaly_key{};                // found by the anomaly-key check
};

// The anomaly score as the context shows it: score x 100 rounded half away
// from zero and held to 0..100 while still a floating-point number, so NaN
// gives 0, +infinity 100 and -infinity 0.
[[nodiscard]] std::int64_t anomaly_score_percent(double score);

// A context that is not a JSON object comes back unchanged (null for a
// request without one). An object is copied once and:
//  1. loses each key of kServerContextKeys it holds, in table order; the
//     last entry moves into a removed entry's place; each removal counts
//     hv_apdp_caller_context_key_stripped_total{key} and is offered to the
//     context-key warning throttle;
//  2. gets, replacing in place or appending: "enforcement_point" (the
//     server's, when set), "delegation_scope", "subject", "execution_id",
//     "parent_execution_id" and "execution_depth", "session_id",
//     "authority_class" (agent uids only), "intent_enforcement_mode",
//     "agent", "execution", the execution facts, "intent_category",
//     "intent_aligned" and "context_enriched_by", each as far as it applies.
// No top-level "tenant_id" is written. Never fails.
[[nodiscard]] json::Value enrich_context(const AuthzService& service, const AuthorizationRequest& request,
                                         EnrichmentFacts facts);

// What enrich_owned_context took out of a request's context, which is what
// give_back_context needs to rebuild it.
struct TakenContext {
  std::size_t kept = 0;  // the caller's entries left: the enriched context's first ones, in order
  // Each entry removed for its server key, with the place it stood at, in removal order.
  std::vector<std::pair<std::size_t, json::Object::Entry>> removed;
  json::Object::Entries replaced;  // the caller's entries a server fact replaced in place
};

// enrich_context for a request the caller gave up: `request_context` is that
// request's own context, whose entries are moved into the result instead of
// copied. Same result, metrics and warnings as enrich_context. The request's
// context is then an empty object until give_back_context rebuilds it;
// `taken` receives what that needs. A context that is not an object is
// copied as enrich_context does, and `taken` stays empty.
[[nodiscard]] json::Value enrich_owned_context(const AuthzService& service, const AuthorizationRequest& request,
                                               json::Value& request_context, EnrichmentFacts facts,
                                               std::optional<TakenContext>& taken);

// Rebuilds a context whose entries enrich_owned_context took: the same
// entries in the same order, copied from `enriched` (which must be that
// call's result, unchanged) and from what `taken` holds.
void give_back_context(json::Value& request_context, const json::Value& enriched, TakenContext taken);

}  // namespace halvern
