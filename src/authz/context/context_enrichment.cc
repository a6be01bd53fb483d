// Tests: tests/authz/authorize_context_test.cc.
#include "authz/context/context_enrichment.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "authz/context/anomaly_state.h"
#include "authz/context/context_values.h"
#include "authz/internal/entity_refs.h"
#include "authz/internal/warn_throttle.h"
#include "authz/service.h"

namespace halvern {

namespace {

constexpr std::string_view kDefaultAuthorityClass = "Constrained";

// The server keys grouped by length, built at compile time, so a caller's
// key is compared only with the few server keys of its own length, and with
// each of those only when their first bytes agree: a typical caller key is
// ruled out without a string comparison.
constexpr std::size_t kLongestServerKey = std::ranges::max(kServerContextKeys, {}, &std::string_view::size).size();

constexpr std::size_t kMostServerKeysOfOneLength = [] {
  std::array<std::size_t, kLongestServerKey + 1> counts{};
  for (const std::string_view key : kServerContextKeys) ++counts[key.size()];
  return std::ranges::max(counts);
}();

struct ServerKeysOfOneLength {
  std::array<std::string_view, kMostServerKeysOfOneLength> keys{};
  std::size_t count = 0;
};

constexpr auto kServerKeysByLength = [] {
  std::array<ServerKeysOfOneLength, kLongestServerKey + 1> table{};
  for (const std::string_view key : kServerContextKeys) {
    ServerKeysOfOneLength& group = table[key.size()];
    group.keys[group.count++] = key;
  }
  return table;
}();

// Inlined into each loop over a context's keys, where the table lookups fold.
[[gnu::always_inline]] constexpr bool is_server_key(std::string_view key) {
  if (key.size() > kLongestServerKey) return false;
  const ServerKeysOfOneLength& group = kServerKeysByLength[key.size()];
  for (std::size_t i = 0; i < group.count; ++i) {
    const std::string_view server_key = group.keys[i];
    if (server_key.front() == key.front() && server_key == key) return true;
  }
  return false;
}

// Room for the keys the server writes, so writing them never moves the caller's.
constexpr std::size_t kServerKeysWritten = 17;

using Entries = json::Object::Entries;

// A copy of the caller's entries, made into room already reserved for the
// server's keys (copying first and reserving after would move every entry a
// second time).
Entries copy_of_entries(const json::Object& caller) {
  Entries entries;
  entries.reserve(caller.size() + kServerKeysWritten);
  entries = caller.entries();
  return entries;
}

using RemovedEntries = std::vector<std::pair<std::size_t, json::Object::Entry>>;

// Removes the server's keys from the caller's entries, in table order, the
// last entry taking a removed entry's place. `removed`, when given, receives
// each removed entry with the place it stood at; otherwise they are dropped.
void remove_server_keys(Entries& entries, const MetricsSink& metrics, RemovedEntries* removed) {
  const bool holds_server_key = std::ranges::any_of(
      entries, [](const json::Object::Entry& entry) { return is_server_key(entry.first); });
  if (!holds_server_key) return;

  for (const std::string_view key : kServerContextKeys) {
    const auto found =
        std::ranges::find_if(entries, [key](const json::Object::Entry& entry) { return entry.first == key; });
    if (found == entries.end()) continue;
    const auto place = static_cast<std::size_t>(found - entries.begin());
    if (removed != nullptr) removed->emplace_back(place, std::move(*found));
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

Authority authority_of(const AuthorizationRequest& request, const PrincipalAgent& principal_agent) {
  Authority authority;
  authority.is_agent_uid = strip_agent_uid(request.principal).has_value();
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
json::Value agent_facts(const AuthzService& service, const std::optional<AnomalyKey>& key,
                        const Authority& authority) {
  std::shared_ptr<const AnomalyEntry> entry;
  if (key && service.anomaly_cache) entry = service.anomaly_cache->lookup(*key);
  Entries facts;
  facts.reserve(7);
  if (entry) {
    facts.emplace_back("anomaly_score", anomaly_score_percent(entry->anomaly_score));
    facts.emplace_back("quarantined", entry->quarantined);
    facts.emplace_back("last_anomaly_at", format_rfc3339_offset(entry->last_anomaly_at));
    facts.emplace_back("anomaly_override", false);
  } else {
    facts = default_anomaly_state().as_object().entries();
  }
  if (key) facts.emplace_back("tenant_id", key->tenant_id.to_string());
  facts.emplace_back("authority_class", authority.authority_class);
  facts.emplace_back("intent_enforcement_mode", enforcement_mode_name(authority.greenfield));
  return json::Value(json::Object::from_distinct_entries(std::move(facts)));
}

// Built entry by entry: a braced list would build each entry twice (the
// list's elements can only be copied into the vector, keys included).
json::Value execution_object(const AuthorizationRequest& request) {
  const bool declared = request.intent.has_value();
  Entries execution;
  execution.reserve(3);
  execution.emplace_back("intent_objective", declared ? request.intent->objective : std::string());
  execution.emplace_back("intent_provenance", declared ? "declared" : "absent");
  execution.emplace_back("intent_declared", declared);
  return json::Value(json::Object::from_distinct_entries(std::move(execution)));
}

// The server's facts, appended to the caller's remaining entries in their
// fixed order; settled() settles them once afterwards, with set()'s order and
// replacement rules: one settling instead of a key lookup per fact.
// The scope and the execution facts are moved into the context.
void append_server_facts(const AuthzService& service, const AuthorizationRequest& request,
                         std::optional<json::Value>& delegation_scope, EnrichmentFacts& facts, Entries& context) {
  const auto write = [&context](std::string_view key, json::Value value) {
    context.emplace_back(json::Key(key), std::move(value));
  };

  if (const auto point = enforcement_point_name(request.server_enforcement_point)) {
    write("enforcement_point", json::Value(*point));
  }
  if (delegation_scope) write("delegation_scope", std::move(*delegation_scope));
  if (auto subject = subject_value(request.subject)) write("subject", std::move(*subject));

  write("execution_id", json::Value(facts.execution_id));
  if (request.parent_execution_id) {
    write("parent_execution_id", json::Value(*request.parent_execution_id));
    write("execution_depth", json::Value(request.parent_execution_id->empty() ? 0 : 1));
  }
  if (request.session_id) write("session_id", json::Value(*request.session_id));

  const Authority authority = authority_of(request, *facts.principal_agent);
  if (authority.is_agent_uid) write("authority_class", json::Value(authority.authority_class));
  write("intent_enforcement_mode", json::Value(enforcement_mode_name(authority.greenfield)));
  write("agent", agent_facts(service, facts.anomaly_key, authority));
  write("execution", execution_object(request));
  for (json::Object::Entry& fact : facts.execution_facts) context.push_back(std::move(fact));
  if (request.intent) {
    write("intent_category", json::Value(display_intent_category(request.intent->category)));
  }
  if (facts.intent_validation != nullptr) {
    write("intent_aligned", json::Value(facts.intent_validation->action_aligned));
  }
  write("context_enriched_by", json::Value(kContextEnrichmentMarker));
}

// The server's facts under keys that are no server keys: a caller's entry
// the removal left may hold one of them. Every other fact is under a server
// key (checked where assertions are).
constexpr std::array<std::string_view, 1> kFactsACallerMayHold{"enforcement_point"};
static_assert(std::ranges::none_of(kFactsACallerMayHold, [](std::string_view key) { return is_server_key(key); }));

// Calls `replaced` with each of the caller's entries (the first
// `caller_count`) whose value a server fact is about to replace in place: a
// fact under a key of kFactsACallerMayHold. The facts' other keys are server
// keys, which the removal took out of the caller's entries, and no two facts
// share a key; so when no caller entry is replaced, all keys are distinct.
// A fact's key is told from those two by its size and bytes alone, without
// the look into the server keys.
template <typename Replaced>
void for_each_replaced_entry(const Entries& context, std::size_t caller_count, Replaced replaced) {
  const auto caller_end = context.begin() + static_cast<std::ptrdiff_t>(caller_count);
  for (auto fact = caller_end; fact != context.end(); ++fact) {
    const bool caller_may_hold = std::ranges::any_of(
        kFactsACallerMayHold, [&fact](std::string_view key) { return fact->first == key; });
    if (!caller_may_hold) {
      assert(is_server_key(fact->first));  // the caller's own was removed
      continue;
    }
    const auto caller = std::find_if(context.begin(), caller_end,
                                     [&fact](const json::Object::Entry& entry) { return entry.first == fact->first; });
    if (caller != caller_end) replaced(*caller);
  }
}

// The settled context: from_entries folds a replaced entry (first place,
// last value); without one the keys are known distinct and the look for
// repeated keys is spared.
json::Value settled(Entries context, bool keys_distinct) {
  return json::Value(keys_distinct ? json::Object::from_distinct_entries(std::move(context))
                                   : json::Object::from_entries(std::move(context)));
}

// The caller's entries (a copy, or the request's own) without the server's
// keys, then the server's facts. `taken`, when given, records what
// give_back_context needs: the removed entries and the replaced ones.
json::Value enriched_context(const AuthzService& service, const AuthorizationRequest& request,
                             std::optional<json::Value> scope, Entries context, EnrichmentFacts& facts,
                             TakenContext* taken) {
  remove_server_keys(context, service.metrics, taken != nullptr ? &taken->removed : nullptr);
  const std::size_t kept = context.size();
  if (taken != nullptr) taken->kept = kept;
  append_server_facts(service, request, scope, facts, context);
  bool keys_distinct = true;
  for_each_replaced_entry(context, kept, [&](const json::Object::Entry& entry) {
    keys_distinct = false;
    if (taken != nullptr) taken->replaced.push_back(entry);
  });
  return settled(std::move(context), keys_distinct);
}

}  // namespace

std::int64_t anomaly_score_percent(double score) {
  if (std::isnan(score)) return 0;
  const double percent = std::clamp(std::round(score * 100.0), 0.0, 100.0);
  return static_cast<std::int64_t>(percent);
}

// The delegation scope is looked up before the caller's entries are touched:
// it reads the caller's "run_handle_id", which an owned context no longer
// holds once its entries are taken.
json::Value enrich_context(const AuthzService& service, const AuthorizationRequest& request,
                           EnrichmentFacts facts) {
  if (!request.context.is_object()) return request.context;
  std::optional<json::Value> scope = delegation_scope_value(service.run_handles.get(), request.context);
  return enriched_context(service, request, std::move(scope), copy_of_entries(request.context.as_object()), facts,
                          nullptr);
}

json::Value enrich_owned_context(const AuthzService& service, const AuthorizationRequest& request,
                                 json::Value& request_context, EnrichmentFacts facts,
                                 std::optional<TakenContext>& taken) {
  if (!request_context.is_object()) return request_context;
  std::optional<json::Value> scope = delegation_scope_value(service.run_handles.get(), request_context);
  Entries context = std::move(request_context.as_object()).take_entries();
  context.reserve(context.size() + kServerKeysWritten);
  return enriched_context(service, request, std::move(scope), std::move(context), facts, &taken.emplace());
}

// The caller's remaining entries are the first of the enriched context, in
// their order: from_entries keeps a repeated key at its first place. The
// removals are undone last to first, each the mirror of its removal.
void give_back_context(json::Value& request_context, const json::Value& enriched, TakenContext taken) {
  const Entries& entries = enriched.as_object().entries();
  Entries context;
  context.reserve(taken.kept + taken.removed.size());
  context.assign(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(taken.kept));
  for (json::Object::Entry& original : taken.replaced) {
    const auto entry = std::ranges::find_if(
        context, [&original](const json::Object::Entry& kept) { return kept.first == original.first; });
    entry->second = std::move(original.second);
  }
  for (auto removal = taken.removed.rbegin(); removal != taken.removed.rend(); ++removal) {
    auto& [place, entry] = *removal;
    if (place != context.size()) {
      context.push_back(std::move(context[place]));
      context[place] = std::move(entry);
    } else {
      context.push_back(std::move(entry));
    }
  }
  request_context = json::Value(json::Object::from_distinct_entries(std::move(context)));
}

}  // namespace halvern
