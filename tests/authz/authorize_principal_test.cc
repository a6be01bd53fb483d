// One principal, one reading, through AuthzService::authorize: a bar stands
// whatever other principals do, a bar and a policy meet every spelling the
// policies read as the principal, a registered agent named by its bare id is
// the agent to the policies, and a lookup name names an agent of the
// request's tenant only.
#include <string>
#include <vector>

#include "authorize_fixture.h"

namespace halvern {
namespace {

using testing_support::agent_uid;
using testing_support::denial_reason;
using testing_support::request_from;
using testing_support::TestService;

constexpr std::string_view kPermitAll = "permit(principal, action, resource);";
constexpr std::string_view kAgentId = "0a6e1700-0000-4000-8000-000000000011";
constexpr std::string_view kUpperAgentId = "0A6E1700-0000-4000-8000-000000000011";
constexpr std::string_view kOtherTenant = "7e7e7e7e-0000-4000-8000-000000000009";
constexpr std::string_view kQuarantined = "agent_quarantined";
constexpr std::string_view kRevoked = "agent_trust_revoked";
const std::string kAllow = "(decided: Allow)";
const std::string kDeny = "(decided: Deny)";

std::string forbid_when_bad(std::string_view effect) {
  return "@enforcement_effect(\"" + std::string(effect) +
         "\") forbid(principal, action, resource) when { context has bad };";
}

// One request, sent `times` times (principal + the round's number when
// more than once), and the outcome each must have (denial_reason).
struct Step {
  std::string principal;
  bool bad = false;  // the context holds "bad", which trips the effect's forbid
  std::optional<std::string> tenant{};
  std::string outcome;
  int times = 1;
};

struct Case {
  std::string name;
  std::vector<std::string> policies;
  std::vector<Agent> agents{};
  std::size_t bar_capacity = 0;  // 0: the default record
  std::vector<Step> steps;
};

AuthorizationRequest request_of(const Step& step, int round) {
  AuthorizationRequest request = request_from(R"({"principal":"x","action":"Action::\"read\"",)"
                                              R"("resource":"Document::\"d1\"","context":)" +
                                              std::string(step.bad ? R"({"bad":true})" : "{}") + "}");
  request.principal = step.times == 1 ? step.principal : step.principal + std::to_string(round);
  request.request_tenant = step.tenant;
  return request;
}

Agent trusted(std::string_view id, std::string_view lookup_name, std::string_view tenant) {
  return Agent{.id = std::string(id), .lookup_name = std::string(lookup_name), .tenant_id = std::string(tenant),
               .trust_state = AgentTrustState::Trusted};
}

// A bar set by `barred` meets `spelling`, and the other way round.
std::vector<Case> bar_spelling_cases(std::string name, const std::string& barred, const std::string& spelling) {
  const std::string quarantined(kQuarantined);
  std::vector<Case> cases;
  for (const auto& [first, second] : {std::pair{barred, spelling}, std::pair{spelling, barred}}) {
    cases.push_back({name + ": " + first + " then " + second,
                     {std::string(kPermitAll), forbid_when_bad("quarantine")},
                     {},
                     0,
                     {{first, true, {}, "(decided: Quarantine)"}, {second, false, {}, quarantined}}});
  }
  // An agent's id names it in its own tenant only, however it is written.
  const std::string unresolved = "agent_not_resolved";
  cases.push_back({"agent id under another request tenant",
                   {std::string(kPermitAll)},
                   {trusted(kAgentId, "worker", "default")},
                   0,
                   {{std::string(kAgentId), false, std::string(kOtherTenant), unresolved},
                    {"Agent::" + std::string(kAgentId), false, std::string(kOtherTenant), unresolved},
                    {agent_uid(kUpperAgentId), false, std::string(kOtherTenant), unresolved},
                    {std::string(kAgentId), false, "default", kAllow}}});
  return cases;
}

std::vector<Case> all_cases() {
  std::vector<Case> cases;
  // A flood of other principals' bars fills the record and frees nothing.
  for (const std::string effect : {"quarantine", "revoke"}) {
    const std::string decided = effect == "quarantine" ? "(decided: Quarantine)" : "(decided: Revoke)";
    const std::string barred(effect == "quarantine" ? kQuarantined : kRevoked);
    cases.push_back({"flood of " + effect + " bars",
                     {std::string(kPermitAll), forbid_when_bad(effect)},
                     {},
                     16,
                     {{agent_uid("victim"), true, {}, decided},
                      {"Agent::throwaway-", true, {}, decided, 100},
                      {agent_uid("victim"), false, {}, barred},
                      {"Agent::throwaway-0", false, {}, barred},
                      {"Agent::throwaway-99", false, {}, kAllow}}});
  }
  // A bare text is read as the policies read it: User here.
  for (Case& c : bar_spelling_cases("bare name", R"(User::"alice")", "alice")) cases.push_back(std::move(c));
  for (Case& c : bar_spelling_cases("bare upper-case UUID", R"(User::")" + std::string(kUpperAgentId) + "\"",
                                    std::string(kUpperAgentId))) {
    cases.push_back(std::move(c));
  }
  // A registered agent is the agent to the policies however it is named.
  std::vector<Step> spellings;
  for (const std::string& principal :
       {std::string(kAgentId), std::string(kUpperAgentId), "{" + std::string(kAgentId) + "}",
        "urn:uuid:" + std::string(kAgentId), " " + std::string(kAgentId) + " ", agent_uid(kAgentId),
        agent_uid(kUpperAgentId), "Agent::" + std::string(kUpperAgentId), std::string("agent-11")}) {
    spellings.push_back({principal, false, {}, kDeny});
  }
  cases.push_back({"registered agent named otherwise than Agent::\"<id>\"",
                   {std::string(kPermitAll),
                    "forbid(principal == Agent::\"" + std::string(kAgentId) + "\", action, resource);"},
                   {trusted(kAgentId, "agent-11", "default")},
                   0,
                   spellings});
  // A lookup name names an agent of the request's tenant only.
  cases.push_back({"lookup name of another tenant's agent",
                   {"permit(principal == Agent::\"" + std::string(kAgentId) + "\", action, resource);"},
                   {trusted(kAgentId, "worker", "default")},
                   0,
                   {{"Agent::worker", false, std::string(kOtherTenant), kDeny},
                    {agent_uid("worker"), false, std::string(kOtherTenant), kDeny},
                    {"worker", false, std::string(kOtherTenant), kDeny},
                    {"Agent::worker", false, "default", kAllow},
                    {"worker", false, "default", kAllow}}});
  return cases;
}

// Regression: a flood of invented principals' bars evicted a barred
// principal's; a bare id was an agent to the gates and the bars but a User
// to the policies; a registered agent named by its bare id was a User to the
// policies; a lookup name no agent of the request's tenant has was resolved
// to another tenant's agent. Each let a due Deny through as Allow.
TEST(OnePrincipal, EverySpellingMeetsOneBarAndOnePolicy) {
  for (const Case& c : all_cases()) {
    SCOPED_TRACE(c.name);
    TestService test;
    if (c.bar_capacity != 0) test.service->barred_agents = std::make_shared<BarredAgents>(test.clock, c.bar_capacity);
    for (std::size_t i = 0; i < c.policies.size(); ++i) test.add_policy("p" + std::to_string(i), c.policies[i]);
    for (const Agent& agent : c.agents) test.add_agent(agent);
    for (const Step& step : c.steps) {
      for (int round = 0; round < step.times; ++round) {
        const AuthorizationRequest request = request_of(step, round);
        SCOPED_TRACE(request.principal);
        ASSERT_EQ(denial_reason(test.decide(request)), step.outcome);
      }
    }
  }
}

// A full record refuses the new bar, says so in the response and counts it.
TEST(OnePrincipal, ABarAFullRecordRefusesIsReportedAndCounted) {
  TestService test;
  test.service->barred_agents = std::make_shared<BarredAgents>(test.clock, 1);
  test.add_policy("allow", std::string(kPermitAll));
  test.add_policy("q", forbid_when_bad("quarantine"));
  test.add_policy("r", "@enforcement_effect(\"revoke\") forbid(principal, action, resource) when { context has worse };");
  ASSERT_EQ(test.decide(request_of({agent_uid("first"), true, {}, ""}, 0)).decision, "Quarantine");

  const AuthorizationResponse refused = test.decide(request_of({agent_uid("second"), true, {}, ""}, 0));
  EXPECT_EQ(refused.decision, "Quarantine");
  EXPECT_EQ(refused.reason,
            "Agent quarantined by policy q (anomaly_score=0.000) \u2014 run ended, but the DURABLE quarantine mark "
            "FAILED: the agent is NOT barred and there is nothing for an operator to lift");
  AuthorizationRequest revoke = request_of({agent_uid("third"), false, {}, ""}, 0);
  revoke.context = json::Value(json::Object::from_entries({{"worse", json::Value(true)}}));
  EXPECT_EQ(test.decide(revoke).decision, "Revoke");
  EXPECT_EQ(test.metrics->count(kAgentBarRefusedCounter, {{"kind", "quarantine"}}), 1U);
  EXPECT_EQ(test.metrics->count(kAgentBarRefusedCounter, {{"kind", "revoke"}}), 1U);

  // The lift is the one way out, and it makes room.
  EXPECT_TRUE(test.service->lift_agent_bar(agent_uid("first")));
  EXPECT_EQ(test.decide(request_of({agent_uid("second"), true, {}, ""}, 0)).reason,
            "Agent quarantined by policy q (anomaly_score=0.000)");
}

}  // namespace
}  // namespace halvern
