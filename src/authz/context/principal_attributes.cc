// Tests: tests/authz/context_enrichment_test.cc.
#include "authz/context/principal_attributes.h"

#include <string>
#include <utility>
#include <vector>

#include "authz/context/context_values.h"
#include "authz/internal/tenant_id.h"
#include "authz/internal/warn_throttle.h"
#include "platform/unicode.h"

namespace halvern {

namespace {

bool same_tenant(const std::string& user_tenant, const std::string& request_tenant) {
  if (unicode::trim(user_tenant) == unicode::trim(request_tenant)) return true;
  const std::optional<Uuid> user_id = parse_tenant_id(user_tenant);
  return user_id && user_id == parse_tenant_id(request_tenant);
}

// The store's answer for the user in the tenant; an error when a call failed.
AuthzResult<std::optional<User>> stored_user(const UserStore& users, std::string_view user_id,
                                             const std::string& tenant) {
  auto in_tenant = users.get_in_tenant(user_id, tenant);
  if (!in_tenant || *in_tenant) return in_tenant;
  auto by_id = users.get(user_id);
  if (!by_id || !*by_id) return by_id;
  if (!(*by_id)->tenant_id || !same_tenant(*(*by_id)->tenant_id, tenant)) return std::optional<User>{};
  return by_id;
}

using Entries = json::Object::Entries;
// Attribute keys are names fixed in code: a key is one copy of bytes made
// when compiling.
using namespace json::literals;

// Texts are given as views: a value copies a view once, but a std::string
// into a temporary first.
void add_agent_attributes(Entries& attributes, const Agent& agent) {
  attributes.emplace_back("agent_name"_name, std::string_view(agent.name));
  if (agent.provider) attributes.emplace_back("provider"_name, std::string_view(*agent.provider));
  if (agent.model) attributes.emplace_back("model"_name, std::string_view(*agent.model));
  attributes.emplace_back("trust_level"_name, agent.trust_level);
  attributes.emplace_back("trust_state"_name, agent_trust_state_name(agent.trust_state));
  if (agent.owner) attributes.emplace_back("owner"_name, std::string_view(*agent.owner));
  if (agent.max_tokens) attributes.emplace_back("max_tokens"_name, *agent.max_tokens);
  attributes.emplace_back("capabilities"_name, text_array(agent.capabilities));
  attributes.emplace_back("allowed_tools"_name, text_array(agent.allowed_tools));
}

// The context's member `key`, looked for from the last member back: the
// enrichment appends its facts ("authority_class" among them) after the
// caller's members. An object's keys are distinct, so the member found is
// the one find() gives; a large object is looked up by its index.
const json::Value* find_appended(const json::Value& context, std::string_view key) {
  if (!context.is_object() || context.as_object().size() > json::Object::kIndexedSize) return context.find(key);
  const json::Object::Entries& members = context.as_object().entries();
  for (auto member = members.rbegin(); member != members.rend(); ++member) {
    if (member->first == key) return &member->second;
  }
  return nullptr;
}

}  // namespace

std::optional<User> tenant_user(const UserLookup& users, const AuthorizationRequest& request,
                                const PrincipalReading& principal) {
  if (!request.request_tenant) return std::nullopt;
  const std::optional<std::string>& user_id = principal.quoted_user_id;
  if (!user_id) return std::nullopt;
  const std::string& tenant = *request.request_tenant;
  if (auto cached = users.cache.get(tenant, *user_id)) return std::move(cached->user);

  auto found = stored_user(users.store, *user_id, tenant);
  if (!found) {
    (void)store_warning_throttle().should_emit("user_store");
    return std::nullopt;
  }
  users.cache.insert(tenant, *user_id, *found);
  return std::move(*found);
}

// Built as a list of entries, without a key lookup per attribute: each
// attribute has its own fixed key, written at most once.
json::Value principal_attributes(const UserLookup& users, const AuthorizationRequest& request,
                                 const PrincipalReading& principal, const PrincipalAgent& principal_agent,
                                 const std::optional<AnomalyKey>& anomaly_key, const json::Value& context) {
  Entries attributes;
  attributes.reserve(12);
  if (const json::Value* authority_class = find_appended(context, "authority_class")) {
    attributes.emplace_back("authority_class"_name, *authority_class);
  }
  std::optional<std::string> tenant = request.request_tenant;
  if (!tenant && anomaly_key) tenant = anomaly_key->tenant_id.to_string();

  switch (principal_agent.kind) {
    case PrincipalAgentKind::Trusted:
      add_agent_attributes(attributes, *principal_agent.agent);
      if (!tenant) tenant = principal_agent.agent->tenant_id;
      break;
    case PrincipalAgentKind::NotAnAgent:
      if (const std::optional<User> user = tenant_user(users, request, principal)) {
        if (user->email) attributes.emplace_back("email"_name, *user->email);
        if (user->department) attributes.emplace_back("department"_name, *user->department);
      }
      break;
    case PrincipalAgentKind::Unregistered: break;
  }
  if (tenant) attributes.emplace_back("tenant_id"_name, std::move(*tenant));
  return json::Value(json::Object::from_distinct_entries(std::move(attributes)));
}

}  // namespace halvern
