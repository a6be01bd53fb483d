// The agent behind a principal, as the enforcement effects resolve it: from
// the server's facts only.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "authorize_fixture.h"
#include "authz/effects/effect_agent.h"
#include "effects_test_support.h"
#include "storage/memory_agent_store.h"

namespace halvern {
namespace {

using namespace effects_test;

const Uuid kDefault = uuid(kTenantId);
const Uuid kAgent = uuid(kAgentId);
const std::string kTenantB = "6f1c2a3e-8b7d-4c1a-9e2f-0a1b2c3d4e5f";
const std::string kAgentKey = "Agent::\"" + std::string(kAgentId) + "\"";

std::optional<EffectPrincipal> resolve(const EffectsWorld& world, const AuthorizationRequest& request) {
  return resolve_effect_principal(world.parts(), EffectTarget(request, world).on());
}

std::optional<EffectAgent> agent_of(const EffectsWorld& world, const AuthorizationRequest& request) {
  return resolve_agent_for_principal(world.parts(), EffectTarget(request, world).on());
}

AuthorizationRequest request_of(std::string principal, std::optional<std::string> request_tenant,
                                std::string_view context = R"({"tenant_id": "default"})") {
  AuthorizationRequest request;
  request.principal = std::move(principal);
  request.request_tenant = std::move(request_tenant);
  request.context = parse_json(context);
  return request;
}

}  // namespace

void PrintTo(const EffectPrincipal& principal, std::ostream* out) {
  *out << "{" << principal.bar_key << ", agent " << (principal.agent_id ? principal.agent_id->to_string() : "-")
       << ", tenant " << (principal.tenant_id ? principal.tenant_id->to_string() : "-") << ", "
       << (principal.retention == Retention::Kept ? "kept" : "evictable") << "}";
}

namespace {

struct ResolveCase {
  std::string name;
  AuthorizationRequest request;
  std::optional<EffectPrincipal> expected;
};

EffectPrincipal unregistered(std::string key, std::optional<Uuid> agent, std::optional<Uuid> tenant) {
  return EffectPrincipal{std::move(key), agent, tenant, Retention::Evictable};
}

TEST(ResolveEffectPrincipal, TakesTheTenantFromTheServersFactsOnly) {
  EffectsWorld world;
  const std::string agent = agent_principal();
  const ResolveCase cases[] = {
      // The request's own tenant_id is the caller's: never the effects' tenant.
      {"caller tenant ignored", request_of(agent, std::nullopt), unregistered(kAgentKey, kAgent, std::nullopt)},
      {"agent object ignored",
       request_of(agent, std::nullopt, R"({"agent": {"tenant_id": "default"}, "tenant_id": "default"})"),
       unregistered(kAgentKey, kAgent, std::nullopt)},
      {"request tenant", request_of(agent, "default"), unregistered(kAgentKey, kAgent, kDefault)},
      {"request tenant B", request_of(agent, kTenantB), unregistered(kAgentKey, kAgent, uuid(kTenantB))},
      {"request tenant that names none", request_of(agent, "acme"), unregistered(kAgentKey, kAgent, std::nullopt)},
      // Every spelling of the UUID is one agent under one key.
      {"padded upper", request_of(R"(Agent::" 0A6E1700-0000-4000-8000-000000000001 ")", "default"),
       unregistered(kAgentKey, kAgent, kDefault)},
      {"braces", request_of(R"(Agent::"{0a6e1700-0000-4000-8000-000000000001}")", "default"),
       unregistered(kAgentKey, kAgent, kDefault)},
      {"urn upper", request_of(R"(Agent::"URN:UUID:0a6e1700-0000-4000-8000-000000000001")", "default"),
       unregistered(kAgentKey, kAgent, kDefault)},
      {"unquoted", request_of("Agent::0a6e1700-0000-4000-8000-000000000001", "default"),
       unregistered(kAgentKey, kAgent, kDefault)},
      // A bare id naming no registered agent is of the type the policies
      // give it (User without policies); its UUID still names the agent
      // whose runs and anomaly state the effects address.
      {"bare", request_of("0a6e1700000040008000000000000001", "default"),
       unregistered(R"(User::"0a6e1700000040008000000000000001")", kAgent, kDefault)},
      // Principals without an agent id: a key, nothing else.
      {"name", request_of(R"(Agent::"nobody")", "default"),
       unregistered(R"(Agent::"nobody")", std::nullopt, std::nullopt)},
      {"user", request_of(R"(User::"0a6e1700-0000-4000-8000-000000000001")", "default"),
       unregistered(R"(User::"0a6e1700-0000-4000-8000-000000000001")", std::nullopt, std::nullopt)},
      {"lower-case type", request_of(R"(agent::"x")", "default"),
       unregistered(R"(agent::"x")", std::nullopt, std::nullopt)},
  };
  for (const ResolveCase& test : cases) {
    EXPECT_EQ(resolve(world, test.request), test.expected) << test.name;
  }
}

TEST(ResolveEffectPrincipal, ARegisteredAgentGivesItsOwnIdAndTenant) {
  EffectsWorld world;
  AgentStore& store = *world.service->storage.agent_store;
  ASSERT_TRUE(store.create(Agent{.id = std::string(kAgentId), .lookup_name = "planner", .tenant_id = kTenantB}));
  ASSERT_TRUE(store.create(Agent{.id = "not-a-uuid", .lookup_name = "odd", .tenant_id = "default"}));
  const EffectPrincipal planner{kAgentKey, kAgent, uuid(kTenantB), Retention::Kept};
  const ResolveCase cases[] = {
      // First, before the agent was ever found by id: found all the same.
      {"by lookup name", request_of(R"(Agent::"planner")", std::nullopt), planner},
      {"by id", request_of(agent_principal(), std::nullopt), planner},
      {"by id in upper case", request_of(R"(Agent::"0A6E1700-0000-4000-8000-000000000001")", std::nullopt), planner},
      {"by lookup name in its tenant", request_of(R"(Agent::"planner")", kTenantB), planner},
      // The one agent of that name is of another tenant: within the request's
      // tenant the name names no agent.
      {"by lookup name in another tenant", request_of(R"(Agent::"planner")", "default"),
       unregistered(R"(Agent::"planner")", std::nullopt, std::nullopt)},
      // The request's tenant comes before the agent's own.
      {"request tenant first", request_of(agent_principal(), "default"),
       EffectPrincipal{kAgentKey, kAgent, kDefault, Retention::Kept}},
      // An agent whose id is no UUID: barred under its id, no agent id.
      {"id not a UUID", request_of(R"(Agent::"odd")", "default"),
       EffectPrincipal{R"(Agent::"not-a-uuid")", std::nullopt, std::nullopt, Retention::Kept}},
  };
  for (const ResolveCase& test : cases) {
    EXPECT_EQ(resolve(world, test.request), test.expected) << test.name;
  }
  EXPECT_EQ(agent_of(world, request_of(R"(Agent::"planner")", kTenantB)), (EffectAgent{uuid(kTenantB), kAgent}));
}

TEST(ResolveEffectPrincipal, ThePresentedRunHandleOfTheAgentNamesTheTenant) {
  EffectsWorld world({.run_handles = true});
  world.register_handles();
  const std::string presented = R"({"run_handle_id": ")" + std::string(kHandleId) + R"("})";
  EXPECT_EQ(agent_of(world, request_of(agent_principal(), std::nullopt, presented)), (EffectAgent{kDefault, kAgent}));
  // Another agent's handle names nothing for this one.
  EXPECT_EQ(agent_of(world, request_of(agent_principal(kOtherAgentId), std::nullopt, presented)), std::nullopt);
}

// The effects act on the principal the pipeline settled: they never ask the
// agent store again, so a store failing after the gates changes nothing.
TEST(ResolveEffectPrincipal, TheSettledPrincipalStandsWhenTheAgentStoreFailsLater) {
  EffectsWorld world;
  auto failing = std::make_shared<testing_support::SwitchableAgentStore>();
  ASSERT_TRUE(
      failing->inner.create(Agent{.id = std::string(kAgentId), .lookup_name = "planner", .tenant_id = "default"}));
  world.service->storage.agent_store = failing;
  const EffectTarget by_name(request_of(R"(Agent::"planner")", "default"), world);
  const EffectTarget by_id(request_of(agent_principal(), "default"), world);
  failing->failing = true;
  const EffectPrincipal registered{kAgentKey, kAgent, kDefault, Retention::Kept};
  EXPECT_EQ(resolve_effect_principal(world.parts(), by_name.on()), registered);
  EXPECT_EQ(resolve_effect_principal(world.parts(), by_id.on()), registered);
}

TEST(ResolveEffectPrincipal, PrincipalAgentText) {
  EffectsWorld world;
  const auto text_of = [&](std::string principal) {
    return principal_agent_text(EffectTarget(request_of(std::move(principal), std::nullopt), world).on());
  };
  EXPECT_EQ(text_of(R"(Agent::"a1")"), "a1");
  EXPECT_EQ(text_of(R"(Agent::"")"), "");
  EXPECT_EQ(text_of(R"(Agent::")"), R"(Agent::")");
  EXPECT_EQ(text_of(R"(User::"u1")"), R"(User::"u1")");
}

}  // namespace
}  // namespace halvern
