// Tests: tests/authz/context_enrichment_test.cc.
#include "authz/context/context_enrichment.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>
#include <utility>

#include "authz/context/anomaly_state.h"
#include "authz/context/context_values.h"
#include "authz/internal/warn_throttle.h"

namespace halvern {

namespace {

constexpr std::string_view kDefaultAuthorityClass = "Constrained";

using Entries = json::Object::Entries;
// The keys written here are names fixed in code: a key is one copy of
// bytes made when compiling.
using namespace json::literals;

// Removes the server's keys from the caller's entries, in table order, the
// last entry taking a removed entry's place.
void remove_server_keys(Entries& entries, const MetricsSink& metrics) {
  const bool holds_server_key = std::ranges::any_of(
      entries, [](const json::Object::Entry& entry) { return kServerKeys.contains(entry.first); });
  if (!holds_server_key) return;

  for (const std::string_view key : kServerContextKeys) {
    const auto found =
        std::ranges::find_if(entries, [key](const json::Object::Entry& entry) { return entry.first == key; });
    if (found == entries.end()) continue;
    if (found != entries.end() - 1) *found = std::move(entries.back());
    entries.pop_back();
    metrics.increment(kContextKeyStrippedCounter, {{"key", std::string(key)}});
    (void)context_key_warning_throttle().should_emit(key);
  }
}

// The principal's authority class and intent enforcement mode.
struct Authority {
  std::string_view authority_class = kDefaultAuthorityClass;
  bool greenfield = false;
  bool is_agent_uid = false;  // only an agent uid writes "authority_class"
};

Authority authority_of(bool is_agent_uid, const PrincipalAgent& principal_agent) {
  Authority authority;
  authority.is_agent_uid = is_agent_uid;
  if (authority.is_agent_uid && principal_agent.kind == PrincipalAgentKind::Trusted) {
    const Agent& agent = *principal_agent.agent;
    if (agent.authority_class) authority.authority_class = *agent.authority_class;
    // No tenant-level default exists: an agent without its own mode is brownfield.
    authority.greenfield = agent.intent_enforcement_mode != 0;
  }
  return authority;
}

std::string_view enforcement_mode_name(bool greenfield) { return greenfield ? "greenfield" : "brownfield"; }

// The "agent" object: the anomaly state, the key's tenant, the authority.
// Fixed keys, each written once: the anomaly state's four and the three after.
json::Value agent_facts(const AnomalyCache* anomaly_cache, const std::optional<AnomalyKey>& key,
                        const Authority& authority) {
  std::shared_ptr<const AnomalyEntry> entry;
  if (key && anomaly_cache != nullptr) entry = anomaly_cache->lookup(*key);
  Entries facts;
  facts.reserve(7);
  if (entry) {
    facts.emplace_back("anomaly_score"_name, anomaly_score_percent(entry->anomaly_score));
    facts.emplace_back("quarantined"_name, entry->quarantined);
    facts.emplace_back("last_anomaly_at"_name, format_rfc3339_offset(entry->last_anomaly_at));
    facts.emplace_back("anomaly_override"_name, false);
  } else {
    facts = default_anomaly_state().as_object().entries();
  }
  if (key) facts.emplace_back("tenant_id"_name, key->tenant_id.to_string());
  facts.emplace_back("authority_class"_name, authority.authority_class);
  facts.emplace_back("intent_enforcement_mode"_name, enforcement_mode_name(authority.greenfield));
  return json::Value(json::Object::from_distinct_entries(std::move(facts)));
}

// Built entry by entry: a braced list would build each entry twice (the
// list's elements can only be copied into the vector, keys included).
json::Value execution_object(const AuthorizationRequest& request) {
  const bool declared = request.intent.has_value();
  Entries execution;
  execution.reserve(3);
  execution.emplace_back("intent_objective"_name, declared ? request.intent->objective : std::string());
  execution.emplace_back("intent_provenance"_name, declared ? "declared" : "absent");
  execution.emplace_back("intent_declared"_name, declared);
  return json::Value(json::Object::from_distinct_entries(std::move(execution)));
}

// The server's facts, appended to the caller's remaining entries in their
// fixed order; settled() settles them once afterwards, with set()'s order and
// replacement rules: one settling instead of a key lookup per fact.
// The execution facts are moved into the context.
void append_server_facts(const EnrichmentParts& parts, const AuthorizationRequest& request, EnrichmentFacts& facts,
                         Entries& context) {
  // Each fact's value made in its entry, from what it is made of: a value
  // made first would be moved in and destroyed.
  const auto write = [&context](json::Name key, auto&& value) {
    context.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                         std::forward_as_tuple(std::forward<decltype(value)>(value)));
  };

  if (const auto point = enforcement_point_name(request.server_enforcement_point)) {
    write("enforcement_point"_name, *point);
  }
  if (auto scope = delegation_scope_value(parts.run_handles, facts.run_handle_id)) {
    write("delegation_scope"_name, std::move(*scope));
  }
  if (auto subject = subject_value(request.subject)) write("subject"_name, std::move(*subject));

  write("execution_id"_name, facts.execution_id);
  if (request.parent_execution_id) {
    write("parent_execution_id"_name, std::string_view(*request.parent_execution_id));
    write("execution_depth"_name, request.parent_execution_id->empty() ? 0 : 1);
  }
  if (request.session_id) write("session_id"_name, std::string_view(*request.session_id));

  const Authority authority = authority_of(facts.principal_is_agent_uid, *facts.principal_agent);
  if (authority.is_agent_uid) write("authority_class"_name, authority.authority_class);
  write("intent_enforcement_mode"_name, enforcement_mode_name(authority.greenfield));
  write("agent"_name, agent_facts(parts.anomaly_cache, facts.anomaly_key, authority));
  write("execution"_name, execution_object(request));
  for (json::Object::Entry& fact : facts.execution_facts) context.push_back(std::move(fact));
  if (request.intent) {
    write("intent_category"_name, display_intent_category(request.intent->category));
  }
  if (facts.intent_validation != nullptr) {
    write("intent_aligned"_name, facts.intent_validation->action_aligned);
  }
  write("context_enriched_by"_name, kContextEnrichmentMarker);
}

// The server's facts under keys that are no server keys: a caller's entry
// the removal left may hold one of them. Every other fact is under a server
// key (checked where assertions are).
constexpr std::array<std::string_view, 1> kFactsACallerMayHold{"enforcement_point"};
static_assert(std::ranges::none_of(kFactsACallerMayHold,
                                   [](std::string_view key) { return kServerKeys.contains(key); }));

// Whether a server fact replaces one of the caller's entries (the first
// `caller_count`) in place: a fact under a key of kFactsACallerMayHold that
// a caller's entry holds too. The facts' other keys are server keys, which
// the removal took out of the caller's entries, and no two facts share a
// key; so when none is replaced, all keys are distinct. A fact's key is told
// from those two by its size and bytes alone, without the look into the
// server keys.
bool replaces_a_caller_entry(const Entries& context, std::size_t caller_count) {
  const auto caller_end = context.begin() + static_cast<std::ptrdiff_t>(caller_count);
  for (auto fact = caller_end; fact != context.end(); ++fact) {
    const bool caller_may_hold = std::ranges::any_of(
        kFactsACallerMayHold, [&fact](std::string_view key) { return fact->first == key; });
    if (!caller_may_hold) {
      assert(kServerKeys.contains(fact->first));  // the caller's own was removed
      continue;
    }
    const auto caller = std::find_if(context.begin(), caller_end,
                                     [&fact](const json::Object::Entry& entry) { return entry.first == fact->first; });
    if (caller != caller_end) return true;
  }
  return false;
}

}  // namespace

bool is_server_fact_key(std::string_view key) {
  return kServerKeys.contains(key) || std::ranges::find(kFactsACallerMayHold, key) != kFactsACallerMayHold.end();
}

std::int64_t anomaly_score_percent(double score) {
  if (std::isnan(score)) return 0;
  const double percent = std::clamp(std::round(score * 100.0), 0.0, 100.0);
  return static_cast<std::int64_t>(percent);
}

json::Value context_copy_with_room(const json::Value& context) {
  if (!context.is_object()) return context;
  const json::Object& caller = context.as_object();
  Entries entries;
  entries.reserve(caller.size() + kServerKeysWritten);
  entries.insert(entries.end(), caller.begin(), caller.end());
  return json::Value(json::Object::from_distinct_entries(std::move(entries)));
}

// The caller's remaining entries, then the server's facts, settled once:
// from_entries folds a replaced entry (first place, last value); without one
// the keys are known distinct and the look for repeated keys is spared.
json::Value enrich_context(const EnrichmentParts& parts, const AuthorizationRequest& request, json::Value context,
                           EnrichmentFacts facts) {
  if (!context.is_object()) return context;
  Entries entries = std::move(context.as_object()).take_entries();
  entries.reserve(entries.size() + kServerKeysWritten);
  if (facts.context_may_hold_server_keys) remove_server_keys(entries, parts.metrics);
  const std::size_t caller_count = entries.size();
  append_server_facts(parts, request, facts, entries);
  return json::Value(replaces_a_caller_entry(entries, caller_count)
                         ? json::Object::from_entries(std::move(entries))
                         : json::Object::from_distinct_entries(std::move(entries)));
}

}  // namespace halvern
