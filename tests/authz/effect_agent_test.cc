// The agent behind a principal, as the enforcement effects resolve it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "authz/effect_agent.h"
#include "authorize_fixture.h"
#include "effects_test_support.h"
#include "storage/memory_agent_store.h"

namespace halvern {
namespace {

using namespace effects_test;

// Checks how a principal and a request context become a tenant and agent pair, or nothing. A
// principal holding a UUID gives the agent id directly, while other text is looked up as a name in
// the agent store within the resolved tenant. Records found that way are remembered in
// agent_cache, which the tests inspect to see whether a lookup succeeded. The tenant must resolve
// on either path.
const Uuid kDefault = uuid(kTenantId);
const Uuid kAgent = uuid(kAgentId);
// Written as a UUID, so it serves as a tenant as it stands; a word such as "acme" does not.
const std::string kTenantB = "6f1c2a3e-8b7d-4c1a-9e2f-0a1b2c3d4e5f";

struct ResolveCase {
  std::string principal;
  std::string context;
  // Empty when either the tenant or the agent fails to resolve; there is no half-filled result.
  // The pair holds the tenant first, then the agent.
  std::optional<EffectAgent> expected;
};

TEST(ResolveAgentForPrincipal, ReadsThePrincipalAndTheTenant) {
  EffectsWorld world;
  const std::string agent = agent_principal();
  // Spaces inside the quotes and upper-case digits must lead to the same agent as the canonical
  // form.
  const std::string padded_upper = R"(Agent::" 0A6E1700-0000-4000-8000-000000000001 ")";
  // A string tenant in the agent object is final: "acme" resolves to nothing even with "default"
  // beside it, while the number 7 is passed over and "default" is used. The word "default" is
  // matched in lower case, so "DEFAULT" names no tenant.
  const ResolveCase cases[] = {
      {agent, R"({"tenant_id": "default"})", EffectAgent{kDefault, kAgent}},
      {padded_upper, R"({"tenant_id": "default"})", EffectAgent{kDefault, kAgent}},
      {R"(Agent::"{0a6e1700-0000-4000-8000-000000000001}")", R"({"tenant_id": "default"})",
       EffectAgent{kDefault, kAgent}},
      {agent, R"({"tenant_id": ")" + kTenantB + R"("})", EffectAgent{uuid(kTenantB), kAgent}},
      // The agent object's tenant comes first; only a non-string one falls back.
      {agent, R"({"agent": {"tenant_id": ")" + kTenantB + R"("}, "tenant_id": "default"})",
       EffectAgent{uuid(kTenantB), kAgent}},
      {agent, R"({"agent": {"tenant_id": 7}, "tenant_id": "default"})", EffectAgent{kDefault, kAgent}},
      {agent, R"({"agent": {"tenant_id": "acme"}, "tenant_id": "default"})", std::nullopt},
      {agent, R"({"agent": "x", "tenant_id": "default"})", EffectAgent{kDefault, kAgent}},
      // No usable tenant.
      {agent, R"({})", std::nullopt},
      {agent, R"({"tenant_id": "DEFAULT"})", std::nullopt},
      {agent, R"({"tenant_id": ""})", std::nullopt},
      {agent, "null", std::nullopt},
      {agent, R"(["default"])", std::nullopt},
      // Not an agent principal.
      {R"(User::"0a6e1700-0000-4000-8000-000000000001")", R"({"tenant_id": "default"})", std::nullopt},
      {R"(agent::"0a6e1700-0000-4000-8000-000000000001")", R"({"tenant_id": "default"})", std::nullopt},
      {R"(Agent::"0a6e1700-0000-4000-8000-000000000001)", R"({"tenant_id": "default"})", std::nullopt},
      {R"(Agent::")", R"({"tenant_id": "default"})", std::nullopt},
      {R"(Agent::"")", R"({"tenant_id": "default"})", std::nullopt},
      {R"(Agent::"   ")", R"({"tenant_id": "default"})", std::nullopt},
      // A name that no registered agent has.
      {R"(Agent::"nobody")", R"({"tenant_id": "default"})", std::nullopt},
  };
  for (const ResolveCase& test : cases) {
    EXPECT_EQ(resolve_agent_for_principal(*world.service, parse_json(test.context), test.principal), test.expected)
        << test.principal << " " << test.context;
  }
  // UUID principals were answered without a stored record, and the failed name lookup left nothing
  // behind, so the cache is still empty after every case.
  EXPECT_EQ(world.service->agent_cache->size(), 0U);
}

TEST(ResolveAgentForPrincipal, NamesResolveThroughTheAgentStoreOfTheTenant) {
  EffectsWorld world;
  AgentStore& store = *world.service->storage.agent_store;
  ASSERT_TRUE(store.create(Agent{.id = std::string(kAgentId), .lookup_name = "planner", .tenant_id = "default"}));
  // The store accepts an id that is not a UUID, so the resolver has to cope with such a record.
  ASSERT_TRUE(store.create(Agent{.id = "not-a-uuid", .lookup_name = "odd", .tenant_id = "default"}));
  const json::Value in_default = parse_json(R"({"tenant_id": "default"})");

  // The name is trimmed before the lookup: " planner " finds "planner".
  EXPECT_EQ(resolve_agent_for_principal(*world.service, in_default, R"(Agent::" planner ")"),
            (EffectAgent{kDefault, kAgent}));
  // The cache is keyed by the agent's id, not by the name it was found under.
  EXPECT_TRUE(world.service->agent_cache->contains(kAgentId));
  // The same name in another tenant finds nothing, although the call above has just cached that
  // agent.
  EXPECT_EQ(resolve_agent_for_principal(*world.service, parse_json(R"({"tenant_id": ")" + kTenantB + R"("})"),
                                        R"(Agent::"planner")"),
            std::nullopt);
  // A record whose id is no UUID resolves to nothing, but is remembered.
  EXPECT_EQ(resolve_agent_for_principal(*world.service, in_default, R"(Agent::"odd")"), std::nullopt);
  // The cache entry shows that the lookup itself worked and that the empty result came from
  // converting the id.
  EXPECT_TRUE(world.service->agent_cache->contains("not-a-uuid"));
}

TEST(ResolveAgentForPrincipal, AFailingAgentStoreGivesNone) {
  EffectsWorld world;
  auto failing = std::make_shared<testing_support::SwitchableAgentStore>();
  // Created through the inner store while the failure switch is still off. The record exists, so
  // the empty result below comes from the failure and not from a missing agent.
  ASSERT_TRUE(
      failing->inner.create(Agent{.id = std::string(kAgentId), .lookup_name = "planner", .tenant_id = "default"}));
  failing->failing = true;
  world.service->storage.agent_store = failing;
  const json::Value in_default = parse_json(R"({"tenant_id": "default"})");
  EXPECT_EQ(resolve_agent_for_principal(*world.service, in_default, R"(Agent::"planner")"), std::nullopt);
  // A failed lookup must leave no cache entry that a later call could take for a found agent.
  EXPECT_FALSE(world.service->agent_cache->contains(kAgentId));
  // A UUID id never reaches the store.
  EXPECT_EQ(resolve_agent_for_principal(*world.service, in_default, agent_principal()),
            (EffectAgent{kDefault, kAgent}));
}

// The text between the quotes is returned when the whole Agent::"..." form is there; anything else
// comes back unchanged. In Agent::" the single quote cannot both open and close, so that text
// counts as malformed, unlike Agent::"", which gives an empty id.
TEST(ResolveAgentForPrincipal, PrincipalAgentText) {
  EXPECT_EQ(principal_agent_text(R"(Agent::"a1")"), "a1");
  EXPECT_EQ(principal_agent_text(R"(Agent::"")"), "");
  EXPECT_EQ(principal_agent_text(R"(Agent::")"), R"(Agent::")");
  EXPECT_EQ(principal_agent_text(R"(User::"u1")"), R"(User::"u1")");
}

}  // namespace
}  // namespace halvern
