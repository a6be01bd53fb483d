// The agent gate, the delegation-chain gate and the anomaly-key check
// through AuthzService::authorize.
#include <string>
#include <vector>

#include "authorize_fixture.h"

namespace halvern {
namespace {

using testing_support::agent_uid;
using testing_support::denial_reason;
using testing_support::read_run;
using testing_support::request_from;
using testing_support::response_text;
using testing_support::ServiceOptions;
using testing_support::TestService;

constexpr std::string_view kAgentId = "11111111-1111-4111-8111-111111111111";
constexpr std::string_view kDefaultTenantId = "00000000-0000-0000-0000-000000000001";

AuthorizationRequest request_by(std::string principal, std::string context = "{}") {
  AuthorizationRequest request = request_from(R"({"principal":"x","action":"Action::\"read\"",)"
                                              R"("resource":"Document::\"d1\"","request_id":"req-1","context":)" +
                                              context + "}");
  request.principal = std::move(principal);
  return request;
}

Agent agent(std::string_view id, AgentTrustState state = AgentTrustState::Trusted,
            std::optional<std::string> tenant = "default") {
  return Agent{.id = std::string(id), .name = "agent " + std::string(id), .tenant_id = std::move(tenant),
               .trust_state = state};
}

// A principal with its request tenant, and the outcome in each mode: the
// denial_reason, or "(decided: ...)".
struct ModeCase {
  std::string principal;
  std::optional<std::string> tenant;
  std::string tolerant;
  std::string strict;
};

void expect_outcomes(const TestService& tolerant, const TestService& strict, const std::vector<ModeCase>& cases) {
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.principal + " tenant " + c.tenant.value_or("-"));
    AuthorizationRequest request = request_by(c.principal);
    request.request_tenant = c.tenant;
    EXPECT_EQ(denial_reason(tolerant.decide(request)), c.tolerant);
    EXPECT_EQ(denial_reason(strict.decide(request)), c.strict);
  }
}

class AgentGate : public ::testing::Test {
 protected:
  TestService tolerant;
  TestService strict{ServiceOptions{.allow_unregistered_agents = false}};
  void SetUp() override {
    for (TestService* test : {&tolerant, &strict}) test->add_policy("allow", "permit(principal, action, resource);");
  }
};

TEST_F(AgentGate, AnUntrustedAgentIsRefusedWithItsTrustState) {
  tolerant.add_agent(agent(kAgentId, AgentTrustState::Revoked));
  const auto response = tolerant.decide(request_by(agent_uid(kAgentId)));
  EXPECT_EQ(response_text(response),
            R"({"decision":"Deny","reason":"Agent '11111111-1111-4111-8111-111111111111' has trust state )"
            "'revoked' \u2014 only trusted agents may be authorized"
            R"(","request_id":"req-1","timestamp":"2026-01-01T00:00:00Z","details":{"principal":)"
            R"("Agent::\"11111111-1111-4111-8111-111111111111\"","action":"Action::\"read\"","resource":)"
            R"("Document::\"d1\"","agent_trust_state":"revoked","evaluation_time_ms":0,)"
            R"("denial_reason":"agent_not_trusted"},"error":null})");
  ASSERT_EQ(tolerant.events().size(), 1u);
}

TEST_F(AgentGate, ResolvesPrincipalsAsTheModeAllows) {
  for (TestService* test : {&tolerant, &strict}) {
    test->add_agent(agent(kAgentId));
    test->add_agent(agent("bob"));
    test->add_agent(agent("22222222-2222-4222-8222-222222222222", AgentTrustState::Trusted, "other"));
  }
  const std::string unknown = agent_uid("33333333-3333-4333-8333-333333333333");
  const std::vector<ModeCase> cases = {
      {agent_uid(kAgentId), std::nullopt, "(decided: Allow)", "(decided: Allow)"},
      {unknown, std::nullopt, "(decided: Allow)", "agent_not_resolved"},
      // An id that is not a UUID resolves only when tolerated.
      {agent_uid("bob"), std::nullopt, "(decided: Allow)", "agent_not_resolved"},
      {"bob", std::nullopt, "(decided: Allow)", "agent_not_resolved"},  // bare: agent-like
      {R"(Agent::"")", std::nullopt, "(decided: Allow)", "agent_not_resolved"},
      {R"(User::"u1")", std::nullopt, "(decided: Allow)", "(decided: Allow)"},
      // The request's tenant: the agent must belong to it, in both modes.
      {agent_uid(kAgentId), "default", "(decided: Allow)", "(decided: Allow)"},
      {agent_uid(kAgentId), std::string(kDefaultTenantId), "(decided: Allow)", "(decided: Allow)"},
      {agent_uid("22222222-2222-4222-8222-222222222222"), "default", "agent_not_resolved", "agent_not_resolved"},
      {agent_uid(kAgentId), "not a tenant", "(decided: Allow)", "agent_not_resolved"},
  };
  expect_outcomes(tolerant, strict, cases);
}

// Regression: the agent store is keyed byte for byte and a miss counted as
// unregistered, so a revoked or quarantined agent whose UUID was written in
// another spelling (or without quotes, which the evaluator reads alike) was
// tolerated as unregistered and allowed.
TEST(AgentGateSpellings, EverySpellingOfARegisteredAgentMeetsItsTrustState) {
  constexpr std::string_view kLettered = "abcdef01-2345-4678-89ab-cdef01234567";
  struct Spelling {
    std::string principal;
    std::string tolerant;  // denial_reason, or "(decided: ...)"
    std::string strict;
  };
  const std::string untrusted = "agent_not_trusted";
  const std::string unresolved = "agent_not_resolved";
  const std::vector<Spelling> spellings = {
      {agent_uid(kLettered), untrusted, untrusted},
      {agent_uid("ABCDEF01-2345-4678-89AB-CDEF01234567"), untrusted, untrusted},
      {agent_uid("{abcdef01-2345-4678-89ab-cdef01234567}"), untrusted, untrusted},
      {agent_uid("urn:uuid:abcdef01-2345-4678-89ab-cdef01234567"), untrusted, untrusted},
      {agent_uid("abcdef012345467889abcdef01234567"), untrusted, untrusted},
      // Forms strict mode refuses outright, and tolerant mode now resolves.
      {agent_uid("URN:UUID:ABCDEF01-2345-4678-89AB-CDEF01234567"), untrusted, unresolved},
      {agent_uid(" abcdef01-2345-4678-89ab-cdef01234567 "), untrusted, unresolved},
      {"Agent::abcdef01-2345-4678-89ab-cdef01234567", untrusted, unresolved},
      {R"(Agent::""abcdef01-2345-4678-89ab-cdef01234567"")", untrusted, unresolved},
      {"abcdef01-2345-4678-89ab-cdef01234567", untrusted, unresolved},
      // No UUID form at all: another agent, unregistered.
      {agent_uid("abcdef0123454678-89abcdef01234567"), "(decided: Allow)", unresolved},
  };
  for (const AgentTrustState state : {AgentTrustState::Revoked, AgentTrustState::Quarantined}) {
    TestService tolerant;
    TestService strict{ServiceOptions{.allow_unregistered_agents = false}};
    for (TestService* test : {&tolerant, &strict}) {
      test->add_policy("allow", "permit(principal, action, resource);");
      test->add_agent(agent(kLettered, state));
    }
    for (const Spelling& spelling : spellings) {
      SCOPED_TRACE(spelling.principal + " " + std::string(agent_trust_state_name(state)));
      EXPECT_EQ(denial_reason(tolerant.decide(request_by(spelling.principal))), spelling.tolerant);
      EXPECT_EQ(denial_reason(strict.decide(request_by(spelling.principal))), spelling.strict);
    }
  }
}

// Regression: without a request tenant (every request read from JSON) a
// lookup name was resolved only through a cache of the agents already found
// by id, so a revoked agent first named by its lookup name passed for an
// unregistered one, and was allowed in the tolerant mode.
TEST(AgentGateLookupNames, ARegisteredAgentNamedByItsLookupNameMeetsItsTrustState) {
  constexpr std::string_view kTenantX = "7e7e7e7e-0000-4000-8000-000000000007";
  constexpr std::string_view kTenantY = "7e7e7e7e-0000-4000-8000-000000000008";
  const auto named = [](std::string_view id, std::string_view lookup_name, AgentTrustState state,
                        std::string_view tenant) {
    Agent registered = agent(id, state, std::string(tenant));
    registered.lookup_name = std::string(lookup_name);
    return registered;
  };
  const std::string allowed = "(decided: Allow)";
  const std::string untrusted = "agent_not_trusted";
  const std::string unresolved = "agent_not_resolved";
  // Strict mode refuses a principal that is no UUID unless a tenant is given.
  const std::vector<ModeCase> cases = {
      {agent_uid("revoked-one"), std::nullopt, untrusted, unresolved},
      {agent_uid("revoked-one"), "default", untrusted, untrusted},
      {"revoked-one", std::nullopt, untrusted, unresolved},
      {agent_uid("bagged"), std::nullopt, untrusted, unresolved},
      {agent_uid("planner"), std::nullopt, allowed, unresolved},
      {agent_uid("planner"), std::string(kTenantX), allowed, allowed},
      // The one agent of that name belongs to another tenant: within the
      // request's tenant the name names no agent, so the principal is an
      // unregistered one, never the other tenant's agent.
      {agent_uid("planner"), "default", allowed, unresolved},
      // Two agents of one name: only a tenant tells them apart.
      {agent_uid("twin"), std::nullopt, unresolved, unresolved},
      {agent_uid("twin"), "default", allowed, allowed},
      {agent_uid("twin"), std::string(kTenantX), untrusted, untrusted},
      {agent_uid("twin"), std::string(kTenantY), allowed, unresolved},
      {agent_uid("nobody"), std::nullopt, allowed, unresolved},
  };
  TestService tolerant;
  TestService strict{ServiceOptions{.allow_unregistered_agents = false}};
  for (TestService* test : {&tolerant, &strict}) {
    test->add_policy("allow", "permit(principal, action, resource);");
    test->add_agent(named("11111111-1111-4111-8111-111111111111", "revoked-one", AgentTrustState::Revoked, "default"));
    test->add_agent(named("66666666-6666-4666-8666-666666666666", "bagged", AgentTrustState::Quarantined, "default"));
    test->add_agent(named("77777777-7777-4777-8777-777777777777", "planner", AgentTrustState::Trusted, kTenantX));
    test->add_agent(named("88888888-8888-4888-8888-888888888888", "twin", AgentTrustState::Trusted, "default"));
    test->add_agent(named("99999999-9999-4999-8999-999999999999", "twin", AgentTrustState::Revoked, kTenantX));
  }
  expect_outcomes(tolerant, strict, cases);
}

// Regression: policies were asked about the principal as written, so an
// agent named by its lookup name met no forbid naming it by its id.
TEST(AgentGateLookupNames, PoliciesAreAskedAboutTheAgentByItsId) {
  constexpr std::string_view kPlanner = "77777777-7777-4777-8777-777777777777";
  const std::string by_id = agent_uid(kPlanner);
  struct Case {
    std::string name;
    std::vector<std::string> policies;
    std::string decision;
  };
  const std::vector<Case> cases = {
      {"a forbid naming its id", {"permit(principal, action, resource);",
                                  "forbid(principal == " + by_id + ", action, resource);"}, "Deny"},
      {"a permit naming its id", {"permit(principal == " + by_id + ", action, resource);"}, "Allow"},
      // The downgrade's permit check asks about the same principal.
      {"an observed forbid beside a permit naming its id",
       {"permit(principal == " + by_id + ", action, resource);",
        "@enforcement_effect(\"observe\") forbid(principal, action, resource);"}, "Allow"},
      {"a quarantine naming its id beside a terminate",
       {"permit(principal, action, resource);", "@enforcement_effect(\"terminate\") forbid(principal, action, resource);",
        "@enforcement_effect(\"quarantine\") forbid(principal == " + by_id + ", action, resource);"}, "Quarantine"},
  };
  for (const Case& c : cases) {
    for (const std::string& principal : {agent_uid("planner"), std::string("Agent::planner"), std::string("planner")}) {
      SCOPED_TRACE(c.name + ", " + principal);
      TestService test;
      for (std::size_t i = 0; i < c.policies.size(); ++i) test.add_policy("p" + std::to_string(i), c.policies[i]);
      Agent planner = agent(kPlanner);
      planner.lookup_name = "planner";
      test.add_agent(planner);
      const AuthorizationResponse response = test.decide(request_by(principal));
      EXPECT_EQ(response.decision, c.decision);
      EXPECT_EQ(response.details.find("principal")->as_string(), principal);  // the response keeps the request's
    }
  }
}

TEST_F(AgentGate, AFailingAgentStoreRefusesInBothModes) {
  for (TestService* test : {&tolerant, &strict}) {
    test->agents->failing = true;
    EXPECT_EQ(denial_reason(test->decide(request_by(agent_uid(kAgentId)))), "agent_not_resolved");
    EXPECT_EQ(denial_reason(test->decide(request_by(R"(Agent::"loose\\id")"))),
              test == &tolerant ? "agent_not_resolved" : "agent_not_resolved");
    EXPECT_EQ(denial_reason(test->decide(request_by(R"(User::"u1")"))), "(decided: Allow)");
  }
}

// --- Delegation chain ----------------------------------------------------------

const Uuid kChild = Uuid::parse(kAgentId).value();
const Uuid kParent = Uuid::parse("44444444-4444-4444-8444-444444444444").value();
const Uuid kGrandparent = Uuid::parse("55555555-5555-4555-8555-555555555555").value();
const Uuid kHandle = Uuid::parse("aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa").value();
const Uuid kParentHandle = Uuid::parse("bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb").value();

class DelegationChain : public ::testing::Test {
 protected:
  void SetUp() override { register_chain(test); }

  static void register_chain(TestService& service) {
    service.add_policy("allow", "permit(principal, action, resource);");
    // The child runs under kHandle, spawned by kParent, which runs under
    // kParentHandle, spawned by kGrandparent; kParentHandle names itself.
    ASSERT_TRUE(service.run_handles->register_handle(read_run(kParentHandle, kParent, kGrandparent, kParentHandle)));
    ASSERT_TRUE(service.run_handles->register_handle(read_run(kHandle, kChild, kParent, kParentHandle)));
  }

  std::string decide(TestService& service) {
    return denial_reason(service.decide(
        request_by(agent_uid(kAgentId), R"({"run_handle_id":")" + kHandle.to_string() + "\"}")));
  }

  TestService test{ServiceOptions{.anomaly_cache = true, .run_handles = true}};
};

TEST_F(DelegationChain, EverySpawningAgentMustStillBeTrusted) {
  test.add_agent(agent(kAgentId));
  EXPECT_EQ(decide(test), "(decided: Allow)");  // the parents are unregistered, which is tolerated
  test.add_agent(agent(kParent.to_string()));
  test.add_agent(agent(kGrandparent.to_string(), AgentTrustState::Quarantined));
  EXPECT_EQ(decide(test), "delegation_chain_not_trusted");
  EXPECT_EQ(test.events().back().event_type(), lineage::LineageEventType::PolicyDecisionMade);
}

TEST_F(DelegationChain, AQuarantineMarkBarsATrustedParent) {
  test.add_agent(agent(kAgentId));
  test.add_agent(agent(kParent.to_string()));
  ASSERT_TRUE(test.anomaly_cache->mark_quarantined(Uuid::parse(kDefaultTenantId).value(), kParent, "r", "p"));
  EXPECT_EQ(decide(test), "delegation_chain_not_trusted");
}

TEST_F(DelegationChain, AWalkTheStoreCannotAnswerForIsRefused) {
  test.add_agent(agent(kAgentId));
  test.run_handles->mark_unavailable(kParentHandle);
  EXPECT_EQ(decide(test), "delegation_chain_not_trusted");
}

TEST_F(DelegationChain, StrictModeWantsEveryParentRegistered) {
  TestService service{ServiceOptions{.run_handles = true, .allow_unregistered_agents = false}};
  register_chain(service);
  service.add_agent(agent(kAgentId));
  service.add_agent(agent(kParent.to_string()));
  EXPECT_EQ(decide(service), "delegation_chain_not_trusted");
  service.add_agent(agent(kGrandparent.to_string()));
  EXPECT_EQ(decide(service), "(decided: Allow)");
}

TEST(DelegationChainWalk, LooksAtTheFirstSixtyFourHandlesOnly) {
  // handle[i] is spawned by agent[i + 1] under handle[i + 1]; the request
  // presents handle[0], so the k-th lookup meets agent[k].
  constexpr std::size_t kDepth = 70;
  std::vector<Uuid> handles(kDepth + 1);
  std::vector<Uuid> agents(kDepth + 1);
  for (std::size_t i = 0; i <= kDepth; ++i) {
    handles[i] = Uuid::new_v4();
    agents[i] = Uuid::new_v4();
  }
  for (const std::size_t revoked : {64u, 65u}) {
    TestService test{ServiceOptions{.run_handles = true}};
    test.add_policy("allow", "permit(principal, action, resource);");
    for (std::size_t i = kDepth; i-- > 0;) {
      ASSERT_TRUE(test.run_handles->register_handle(read_run(handles[i], agents[i], agents[i + 1], handles[i + 1])));
    }
    test.add_agent(agent(agents[revoked].to_string(), AgentTrustState::Revoked));
    const auto response = test.decide(request_by(agent_uid(agents[0].to_string()),
                                                 R"({"run_handle_id":")" + handles[0].to_string() + "\"}"));
    EXPECT_EQ(denial_reason(response), revoked == 64 ? "delegation_chain_not_trusted" : "(decided: Allow)");
  }
}

// --- Anomaly key ---------------------------------------------------------------

TEST(AnomalyKeyCheck, NeedsATenantAndAUuidForAResolvedAgent) {
  TestService test{ServiceOptions{.anomaly_cache = true}};
  test.add_policy("allow", "permit(principal, action, resource);");
  test.add_agent(agent(kAgentId));
  test.add_agent(agent("bob"));
  test.add_agent(agent("66666666-6666-4666-8666-666666666666", AgentTrustState::Trusted, std::nullopt));
  test.add_agent(agent("77777777-7777-4777-8777-777777777777", AgentTrustState::Trusted, "nowhere"));

  EXPECT_EQ(denial_reason(test.decide(request_by(agent_uid(kAgentId)))), "(decided: Allow)");
  for (const char* refused : {"bob", "66666666-6666-4666-8666-666666666666", "77777777-7777-4777-8777-777777777777"}) {
    EXPECT_EQ(denial_reason(test.decide(request_by(agent_uid(refused)))), "agent_governance_state_unavailable")
        << refused;
  }
  // A request tenant decides the key; one that names no tenant refuses
  // (the agent gate lets it pass when unregistered agents are tolerated).
  AuthorizationRequest request = request_by(agent_uid(kAgentId));
  request.request_tenant = std::string(kDefaultTenantId);
  EXPECT_EQ(denial_reason(test.decide(request)), "(decided: Allow)");
  request.request_tenant = "not a tenant";
  EXPECT_EQ(denial_reason(test.decide(request)), "agent_governance_state_unavailable");
  // Unregistered agents and other principals have no key to find.
  EXPECT_EQ(denial_reason(test.decide(request_by(agent_uid("88888888-8888-4888-8888-888888888888")))),
            "(decided: Allow)");
  EXPECT_EQ(denial_reason(test.decide(request_by(R"(User::"u1")"))), "(decided: Allow)");
}

TEST(AnomalyKeyCheck, TakesThePresentedRunHandlesTenant) {
  TestService test{ServiceOptions{.anomaly_cache = true, .run_handles = true}};
  test.add_policy("allow", "permit(principal, action, resource);");
  test.add_agent(agent(kAgentId, AgentTrustState::Trusted, std::nullopt));
  RunHandle handle = read_run(kHandle, kChild, kParent, kHandle);
  handle.tenant_uuid = Uuid::parse("99999999-9999-4999-8999-999999999999").value();
  ASSERT_TRUE(test.run_handles->register_handle(handle));
  const auto response =
      test.decide(request_by(agent_uid(kAgentId), R"({"run_handle_id":")" + kHandle.to_string() + "\"}"));
  ASSERT_EQ(response.decision, "Allow");
  const json::Value& context = *response.details.find("context");
  EXPECT_EQ(context.find("agent")->find("tenant_id")->as_string(), "99999999-9999-4999-8999-999999999999");
}

}  // namespace
}  // namespace halvern
