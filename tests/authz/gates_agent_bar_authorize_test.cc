// The bar a quarantine or a revocation puts on an agent, through
// AuthzService::authorize: the agent's later requests are refused, under
// every spelling, until an operator lifts the bar; the revocation severs the
// agent's runs whatever tenant the caller names; the record's bound cannot
// be used to push a registered agent's bar out.
#include <string>
#include <vector>

#include "authorize_fixture.h"

namespace halvern {
namespace {

using testing_support::agent_uid;
using testing_support::denial_reason;
using testing_support::read_run;
using testing_support::request_from;
using testing_support::ServiceOptions;
using testing_support::TestService;
using testing_support::text_of;

constexpr std::string_view kAgentId = "abcdef01-2345-4678-89ab-cdef01234567";
constexpr std::string_view kQuarantinedReason =
    "Authorization denied: the agent is quarantined until an operator lifts the quarantine";
constexpr std::string_view kRevokedReason =
    "Authorization denied: the agent's trust has been revoked until an operator lifts the revocation";

// A request of `principal`; `trip` makes the effect's forbid fire.
AuthorizationRequest request_by(std::string principal, bool trip = false, std::string context_members = "") {
  AuthorizationRequest request = request_from(
      R"({"principal":"x","action":"Action::\"read\"","resource":"Document::\"d1\"","context":{"trip":)" +
      std::string(trip ? "true" : "false") + context_members + "}}");
  request.principal = std::move(principal);
  return request;
}

// Grants every request, and applies `effect` to a request whose context trips it.
void add_policies(TestService& test, std::string_view effect) {
  test.add_policy("allow", "permit(principal, action, resource);");
  test.add_policy("trip", "@enforcement_effect(\"" + std::string(effect) +
                              "\") forbid(principal, action, resource) when { context.trip == true };");
}

struct BarCase {
  std::string name;
  std::string effect;           // "quarantine" or "revoke"
  bool registered;              // the agent is in the agent store (trusted)
  std::string barred_by;        // the principal whose request trips the effect
  std::vector<std::string> spellings;  // later principals that must meet the bar
};

// Regression: through the in-memory service the first request answered
// Quarantine or Revoke with lift_required, and the same agent's next
// request was allowed; nothing kept what the effect decided.
TEST(AgentBar, AQuarantineOrARevocationBarsEverySpellingOfTheAgentUntilLifted) {
  const std::vector<std::string> uuid_spellings = {
      agent_uid(kAgentId),
      agent_uid("ABCDEF01-2345-4678-89AB-CDEF01234567"),
      agent_uid("{abcdef01-2345-4678-89ab-cdef01234567}"),
      agent_uid("urn:uuid:abcdef01-2345-4678-89ab-cdef01234567"),
      agent_uid("URN:UUID:ABCDEF01-2345-4678-89AB-CDEF01234567"),
      agent_uid(" abcdef01-2345-4678-89ab-cdef01234567"),
      "Agent::abcdef01-2345-4678-89ab-cdef01234567",
  };
  // A bare id is the registered agent it names; otherwise it is of the type
  // the policies give it (User here), another principal.
  std::vector<std::string> registered_spellings = uuid_spellings;
  registered_spellings.push_back("abcdef01-2345-4678-89ab-cdef01234567");
  registered_spellings.push_back("planner");
  const std::vector<std::string> name_spellings = {agent_uid("worker-1"), "Agent::worker-1",
                                                   R"(Agent::""worker-1"")"};
  std::vector<BarCase> cases;
  for (const std::string effect : {"quarantine", "revoke"}) {
    cases.push_back({effect + " unregistered uuid", effect, false, uuid_spellings[1], uuid_spellings});
    cases.push_back({effect + " unregistered name", effect, false, name_spellings[1], name_spellings});
    cases.push_back({effect + " registered uuid", effect, true, uuid_spellings[2], registered_spellings});
    // Named by its lookup name, the registered agent is barred under its id.
    cases.push_back({effect + " registered name", effect, true, agent_uid("planner"), registered_spellings});
    cases.push_back({effect + " registered bare id", effect, true, "abcdef01-2345-4678-89ab-cdef01234567",
                     registered_spellings});
    cases.push_back({effect + " user", effect, false, R"(User::"u1")", {R"(User::"u1")", R"(User::u1)", "u1"}});
    cases.push_back({effect + " bare user", effect, false, "u1", {"u1", R"(User::"u1")", R"("u1")"}});
  }
  for (const BarCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestService test;
    add_policies(test, c.effect);
    if (c.registered) {
      test.add_agent(Agent{.id = std::string(kAgentId), .lookup_name = "planner", .tenant_id = "default",
                           .trust_state = AgentTrustState::Trusted});
    }
    AuthorizationRequest trip = request_by(c.barred_by, true);
    trip.request_tenant = "default";  // a lookup name is found in its tenant
    const AuthorizationResponse barred = test.decide(trip);
    ASSERT_EQ(barred.decision, c.effect == "quarantine" ? "Quarantine" : "Revoke") << barred.reason;
    const json::Value* enforcement = barred.details.find("enforcement");
    ASSERT_NE(enforcement, nullptr);
    EXPECT_EQ(text_of(*enforcement->find("lift_required")), "true");

    const bool quarantined = c.effect == "quarantine";
    for (const std::string& principal : c.spellings) {
      SCOPED_TRACE(principal);
      const AuthorizationResponse refused = test.decide(request_by(principal));
      EXPECT_EQ(refused.decision, "Deny");
      EXPECT_EQ(refused.reason, quarantined ? kQuarantinedReason : kRevokedReason);
      EXPECT_EQ(denial_reason(refused), quarantined ? "agent_quarantined" : "agent_trust_revoked");
      const json::Value* trust_state = refused.details.find("agent_trust_state");
      ASSERT_NE(trust_state, nullptr);
      EXPECT_EQ(trust_state->as_string(), quarantined ? "quarantined" : "revoked");
      const auto events = test.events();
      EXPECT_EQ(testing_support::decision_payload(events.back()).reason, refused.reason);
    }
    // Another agent is not touched.
    EXPECT_EQ(denial_reason(test.decide(request_by(agent_uid("other-agent")))), "(decided: Allow)");

    // The operator's lift, under any spelling, lets the agent back in.
    EXPECT_TRUE(test.service->lift_agent_bar(c.spellings.back()));
    EXPECT_FALSE(test.service->lift_agent_bar(c.spellings.front()));
    EXPECT_EQ(denial_reason(test.decide(request_by(c.spellings.front()))), "(decided: Allow)");
  }
}

// --- With run handles ----------------------------------------------------------

const Uuid kParent = Uuid::parse(kAgentId).value();
const Uuid kChild = Uuid::parse("11111111-1111-4111-8111-111111111111").value();
const Uuid kParentHandle = Uuid::parse("bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb").value();
const Uuid kChildHandle = Uuid::parse("aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa").value();

class AgentBarWithRuns : public ::testing::Test {
 protected:
  // The parent (a top-level agent, running under no handle of this store)
  // spawned the child, which runs under kChildHandle.
  void SetUp() override {
    ASSERT_TRUE(test.run_handles->register_handle(read_run(kChildHandle, kChild, kParent, kParentHandle)));
  }

  AuthorizationRequest child_request() const {
    return request_by(agent_uid(kChild.to_string()), false,
                      R"(,"run_handle_id":")" + kChildHandle.to_string() + "\"");
  }

  TestService test{ServiceOptions{.run_handles = true}};
};

// Regression: revoke severed nothing unless the caller's own context named a
// tenant, while the decision said "Agent trust revoked"; the sub-agent's
// handle stayed live and its next request was allowed.
TEST_F(AgentBarWithRuns, ARevocationSeversTheAgentsRunsWithoutACallerTenant) {
  add_policies(test, "revoke");
  EXPECT_EQ(denial_reason(test.decide(child_request())), "(decided: Allow)");

  const AuthorizationResponse revoked = test.decide(request_by(agent_uid(kAgentId), true));
  EXPECT_EQ(revoked.reason, "Agent trust revoked by policy trip (enforcement_effect=revoke)");
  EXPECT_EQ(test.run_handles->run_handle_status(kChildHandle).kind(), RunHandleStatus::Kind::Invalidated);
  EXPECT_EQ(test.decide(child_request()).reason, "run_handle_invalidated (sever_subtree)");
  EXPECT_EQ(denial_reason(test.decide(request_by(agent_uid(kAgentId)))), "agent_trust_revoked");
}

// A quarantined parent withdraws the authority it delegated: its child's
// requests are refused while the parent is barred.
TEST_F(AgentBarWithRuns, ABarredParentWithdrawsItsDelegation) {
  add_policies(test, "quarantine");
  EXPECT_EQ(test.decide(request_by(agent_uid(kAgentId), true)).decision, "Quarantine");
  EXPECT_EQ(denial_reason(test.decide(child_request())), "delegation_chain_not_trusted");
  ASSERT_TRUE(test.service->lift_agent_bar(agent_uid(kAgentId)));
  EXPECT_EQ(denial_reason(test.decide(child_request())), "(decided: Allow)");
}

// --- The record's bound -----------------------------------------------------------

// Regression: principals any caller can invent filled the governance record
// for good, after which every quarantine failed; then their bars made room
// for each other by evicting the oldest unregistered bar, so a flood freed a
// barred principal. Now every bar stands until lifted, a full record refuses
// the new bar and the response says so.
TEST(AgentBar, InventedPrincipalsFillingTheRecordFreeNoBarredPrincipal) {
  TestService test;
  test.service->barred_agents = std::make_shared<BarredAgents>(test.clock, 4);
  add_policies(test, "quarantine");
  test.add_agent(Agent{.id = std::string(kAgentId), .tenant_id = "default", .trust_state = AgentTrustState::Trusted});
  ASSERT_EQ(test.decide(request_by(agent_uid(kAgentId), true)).decision, "Quarantine");
  ASSERT_EQ(test.decide(request_by(agent_uid("victim"), true)).decision, "Quarantine");

  const std::string barred = "Agent quarantined by policy trip (anomaly_score=0.000)";
  for (int n = 0; n < 200; ++n) {
    const AuthorizationResponse response = test.decide(request_by(agent_uid("invented-" + std::to_string(n)), true));
    ASSERT_EQ(response.decision, "Quarantine") << n;
    ASSERT_EQ(response.reason,
              n < 2 ? barred
                    : barred + " \u2014 run ended, but the DURABLE quarantine mark FAILED: the agent is NOT barred and "
                               "there is nothing for an operator to lift")
        << n;
  }
  EXPECT_EQ(test.service->barred_agents->size(), 4U);
  EXPECT_EQ(denial_reason(test.decide(request_by(agent_uid(kAgentId)))), "agent_quarantined");
  EXPECT_EQ(denial_reason(test.decide(request_by(agent_uid("victim")))), "agent_quarantined");
  EXPECT_EQ(denial_reason(test.decide(request_by(agent_uid("invented-1")))), "agent_quarantined");
  EXPECT_EQ(denial_reason(test.decide(request_by(agent_uid("invented-2")))), "(decided: Allow)");
}

}  // namespace
}  // namespace halvern
