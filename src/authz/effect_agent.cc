/*
 * Turns a principal into a tenant and agent pair, doing the text checks first, so that the agent
 * store is asked only for an id that is not a UUID.
 */
#include "authz/effect_agent.h"

#include "authz/entity_refs.h"
#include "authz/request_context.h"
#include "authz/service.h"
#include "authz/tenant_id.h"
#include "platform/unicode.h"

namespace halvern {

namespace {

// The agent object's tenant text when it is a string, else the top-level one.
std::optional<std::string_view> tenant_text(const json::Value& context) {
  if (const json::Value* agent = context.find("agent")) {
    if (const auto text = context_string(*agent, "tenant_id")) return text;
  }
  return context_string(context, "tenant_id");
}

}  // namespace

std::optional<EffectAgent> resolve_agent_for_principal(const AuthzService& service, const json::Value& context,
                                                       std::string_view principal) {
  const std::optional<std::string> quoted_id = strip_agent_uid(principal);
  if (!quoted_id) return std::nullopt;
  const std::optional<std::string_view> tenant = tenant_text(context);
  if (!tenant) return std::nullopt;
  const std::optional<Uuid> tenant_id = parse_tenant_id(*tenant);
  if (!tenant_id) return std::nullopt;
  // A view into quoted_id, which has to live until the lookup is done.
  const std::string_view id = unicode::trim(*quoted_id);
  if (id.empty()) return std::nullopt;
  if (const std::optional<Uuid> agent_id = Uuid::parse(id)) return EffectAgent{*tenant_id, *agent_id};

  auto found = service.storage.agent_store->find_in_tenant(id, *tenant_id);
  // The first test covers a failed call, the second a name no agent in the tenant has.
  if (!found || !*found) return std::nullopt;
  // Remembered before its id is parsed, so an agent whose id is no UUID is cached although the
  // result is none.
  service.agent_cache->remember(**found);
  const std::optional<Uuid> agent_id = Uuid::parse(unicode::trim((*found)->id));
  if (!agent_id) return std::nullopt;
  return EffectAgent{*tenant_id, *agent_id};
}

std::string principal_agent_text(std::string_view principal) {
  return strip_agent_uid(principal).value_or(std::string(principal));
}

}  // namespace halvern
