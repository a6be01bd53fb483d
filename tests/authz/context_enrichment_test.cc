// What the pipeline tells the policies: the session chain and goal facts,
// the enriched evaluation context, and the principal attributes.
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "authorize_fixture.h"
#include "authz/context/context_enrichment.h"
#include "authz/context/execution_facts.h"
#include "authz/context/principal_attributes.h"
#include "authz/internal/principal_text.h"
#include "authz/metrics_sink.h"
#include "authz/service_parts.h"

namespace halvern {
namespace {

using testing_support::request_from;
using testing_support::ServiceOptions;
using testing_support::TestService;
using testing_support::text_of;

// The same id is spelled out in the principal of the request helpers. The two must agree, or the
// goals and sessions below would belong to a different agent than the one asking.
constexpr std::string_view kAgentId = "11111111-1111-4111-8111-111111111111";

// The evaluation context a request was decided with (no policy is loaded, so
// Cedar never runs and any context is accepted).
json::Value context_of(const TestService& test, const AuthorizationRequest& request,
                       AuthorizeOptions options = {}) {
  const auto response = test.authorize(request, options);
  EXPECT_TRUE(response) << response.error().message();
  // After a failed request a null value is returned instead of reading a response that is not
  // there, so the test reports the error and goes on.
  return response ? *response->details.find("context") : json::Value();
}

// The extra text is pasted in after the context, inside the request object, so it has to begin
// with a comma, as in ,"session_id":"s1".
AuthorizationRequest request_with(std::string context, std::string extra = "") {
  return request_from(R"({"principal":"Agent::\"11111111-1111-4111-8111-111111111111\"","action":"read",)"
                      R"("resource":"doc","execution_id":"exec-1","context":)" +
                      context + extra + "}");
}

// The goal facts of a context: the keys from "allowed_intent_categories" on
// that the facts may write, as one object.
std::string goal_facts(const json::Value& context) {
  json::Object facts;
  // Absent keys are skipped and present ones are set in this fixed order, so "{}" means that no
  // goal fact was written, wherever the keys stood in the context.
  for (const char* key : {"allowed_intent_categories", "goal_max_actions", "goal_action_count"}) {
    if (const json::Value* value = context.find(key)) facts.set(key, *value);
  }
  return text_of(json::Value(std::move(facts)));
}

// Builds a session of the test agent. Its parent is linked through the metadata, where the walk
// looks for it. An empty parent text is still written, unlike a missing one.
Session session(std::string id, std::optional<std::string> goal = std::nullopt,
                std::optional<std::string> parent = std::nullopt, std::uint32_t actions = 0) {
  Session s{.id = std::move(id), .agent_id = std::string(kAgentId), .goal_id = std::move(goal)};
  s.metadata = parent ? json::Value(json::Object::from_entries({{"parent_session_id", json::Value(*parent)}}))
                      : json::Value(json::Object{});
  s.action_count = actions;
  return s;
}

// The two categories cover both kinds, a built-in one and a custom one, which appears in a context
// with the prefix "custom:". Passing no maximum leaves "goal_max_actions" out.
Goal goal(std::string id, std::optional<std::uint32_t> max_actions = 10, std::string agent = std::string(kAgentId)) {
  return Goal{.id = std::move(id),
              .agent_id = std::move(agent),
              .max_actions = max_actions,
              .allowed_intent_categories = {{IntentCategoryKind::Research, {}}, IntentCategory::custom("triage")}};
}

// Records are added to the inner stores directly, so the read counters and the failure switches of
// the outer ones concern only what the service does.
class ExecutionFacts : public ::testing::Test {
 protected:
  void add(Session s) { ASSERT_TRUE(test.sessions->inner.create(std::move(s))); }
  void add(Goal g) { ASSERT_TRUE(test.goals->inner.create(std::move(g))); }
  TestService test;
};

// The walk goes from s1 to s2 and stops because s2 points back to s1. The last session reached is
// the root, so its goal and its count of 7 apply, not g-child and 3.
TEST_F(ExecutionFacts, TheRootSessionsGoalGivesTheFacts) {
  add(session("s1", "g-child", "s2", 3));
  add(session("s2", "g-root", "s1", 7));  // back to s1: a cycle
  add(goal("g-root"));
  add(goal("g-child"));
  const json::Value context = context_of(test, request_with("{}", R"(,"session_id":"s1")"));
  EXPECT_EQ(goal_facts(context),
            R"({"allowed_intent_categories":["research","custom:triage"],"goal_max_actions":10,)"
            R"("goal_action_count":7})");
  // Each session of the cycle was read once: the repeat is noticed before a third read is made.
  EXPECT_EQ(test.sessions->reads, 2);
  // The option drops only the action count. The other facts of the same goal are still written.
  EXPECT_EQ(goal_facts(context_of(test, request_with("{}", R"(,"session_id":"s1")"), {.omit_goal_action_count = true})),
            R"({"allowed_intent_categories":["research","custom:triage"],"goal_max_actions":10})");
}

// Twenty linked sessions exceed the limit. Each has its own goal and an action count equal to its
// number, so the count in the context names the session that was taken as root.
TEST_F(ExecutionFacts, TheWalkStopsAfterSixteenSessions) {
  for (int i = 1; i <= 20; ++i) {
    add(session("s" + std::to_string(i), "g" + std::to_string(i), "s" + std::to_string(i + 1), i));
    add(goal("g" + std::to_string(i)));
  }
  const json::Value context = context_of(test, request_with("{}", R"(,"session_id":"s1")"));
  EXPECT_EQ(test.sessions->reads, 16);
  EXPECT_EQ(context.find("goal_action_count")->as_uint(), 16u);  // the sixteenth is the root
  // A parent that cannot be found ends the walk without discarding the sessions already collected.
  EXPECT_EQ(collect_session_chain(*test.sessions, "s19").size(), 2u);  // s19, s20; s21 is missing
}

TEST_F(ExecutionFacts, AParentThatIsNotANonEmptyTextEndsTheWalk) {
  Session empty_parent = session("s1", std::nullopt, "");
  add(empty_parent);
  Session numeric_parent = session("s2");
  // Overwrites the metadata from the helper, which can only write a parent as text.
  numeric_parent.metadata = json::Value(json::Object::from_entries({{"parent_session_id", json::Value(5)}}));
  add(numeric_parent);
  EXPECT_EQ(collect_session_chain(*test.sessions, "s1").size(), 1u);
  EXPECT_EQ(collect_session_chain(*test.sessions, "s2").size(), 1u);
  EXPECT_TRUE(collect_session_chain(*test.sessions, "nope").empty());
  test.sessions->failing = true;
  // A failing store looks the same to the caller as an unknown session: an empty chain and no
  // error.
  EXPECT_TRUE(collect_session_chain(*test.sessions, "s1").empty());
}

// The goals have maximums 1, 2 and 3, so the number that reaches the context tells which source
// supplied the goal.
TEST_F(ExecutionFacts, TheGoalComesFromTheRootSessionThenTheIntentThenTheContext) {
  add(goal("g-session", 1));
  add(goal("g-intent", 2));
  add(goal("g-context", 3));
  add(session("s1", "g-session"));
  const std::string intent = R"(,"intent":{"objective":"o","category":"research","goal_id":"g-intent"})";
  const std::string context = R"({"goal_id":"g-context"})";
  const auto max_actions = [&](const std::string& extra) {
    const json::Value decided = context_of(test, request_with(context, extra));
    const json::Value* value = decided.find("goal_max_actions");
    // Zero stands for "no goal fact", which none of the three goals uses as its maximum.
    return value ? value->as_uint() : 0u;
  };
  // All three sources are present in this request. The next two drop the session and then the
  // intent, so each lower source is seen only once the ones above it are gone.
  EXPECT_EQ(max_actions(R"(,"session_id":"s1")" + intent), 1u);
  EXPECT_EQ(max_actions(intent), 2u);
  EXPECT_EQ(max_actions(""), 3u);
}

TEST_F(ExecutionFacts, OnlyAnOwnedGoalCountsAndFoundGoalsStayCached) {
  add(goal("mine", std::nullopt));
  add(goal("theirs", 5, "someone-else"));
  // The goal exists but has another owner, so it adds nothing and the request is still decided.
  EXPECT_EQ(goal_facts(context_of(test, request_with(R"({"goal_id":"theirs"})"))), "{}");
  EXPECT_EQ(goal_facts(context_of(test, request_with(R"({"goal_id":"mine"})"))),
            R"({"allowed_intent_categories":["research","custom:triage"]})");
  // Deleted from the store on purpose: the facts after this point can come only from the cache.
  // The read count is taken next so that a lookup in between would show.
  ASSERT_TRUE(test.goals->inner.remove("mine"));
  const int reads = test.goals->reads;
  EXPECT_EQ(goal_facts(context_of(test, request_with(R"({"goal_id":"mine"})"))),
            R"({"allowed_intent_categories":["research","custom:triage"]})");
  EXPECT_EQ(test.goals->reads, reads);
  // No session: no action count.
  add(goal("counted", 4));
  EXPECT_EQ(goal_facts(context_of(test, request_with(R"({"goal_id":"counted"})"))),
            R"({"allowed_intent_categories":["research","custom:triage"],"goal_max_actions":4})");
}

// A number, a text of 129 characters and an empty text are all ignored before the store is asked.
// A text of 128 characters is the longest that leads to a read, though no such goal exists here.
TEST_F(ExecutionFacts, AContextGoalIdMustBeAShortText) {
  for (const std::string& goal_id : {std::string("7"), "\"" + std::string(129, 'g') + "\"", std::string("\"\"")}) {
    (void)context_of(test, request_with(R"({"goal_id":)" + goal_id + "}"));
  }
  EXPECT_EQ(test.goals->reads, 0);
  (void)context_of(test, request_with(R"({"goal_id":")" + std::string(128, 'g') + "\"}"));
  EXPECT_EQ(test.goals->reads, 1);
  test.goals->failing = true;
  // A goal store that fails costs the facts and not the decision: the helper still expects a
  // response.
  EXPECT_EQ(goal_facts(context_of(test, request_with(R"({"goal_id":"g"})"))), "{}");
}

// --- Enrichment ---------------------------------------------------------------------

TEST(ContextEnrichment, WritesTheServersKeysInTheirOrder) {
  TestService test;
  // The tenant, authority class and mode come from this record. The stored mode 1 shows up in the
  // context as "greenfield", in the top level and again inside "agent".
  Agent agent{.id = std::string(kAgentId), .name = "scout", .tenant_id = "default",
              .trust_state = AgentTrustState::Trusted, .authority_class = "Delegated"};
  agent.intent_enforcement_mode = 1;
  test.add_agent(agent);
  // A non-empty parent execution gives depth 1. Session s9 was never created, so its id is passed
  // on but no goal facts appear between it and the authority class.
  const json::Value context = context_of(
      test, request_with(R"({"tenant_id":"t1","intent_category":"x","a":1})",
                         R"(,"parent_execution_id":"pe","session_id":"s9",)"
                         R"("intent":{"objective":"look up","category":"research"})"));
  // The caller's "intent_category" is removed like every server key (its
  // hole taking the last entry); the declared intent's is written in order.
  EXPECT_EQ(text_of(context),
            R"({"tenant_id":"t1","a":1,"execution_id":"exec-1",)"
            R"("parent_execution_id":"pe","execution_depth":1,"session_id":"s9","authority_class":"Delegated",)"
            R"("intent_enforcement_mode":"greenfield","agent":{"anomaly_score":0,"quarantined":false,)"
            R"("last_anomaly_at":"1970-01-01T00:00:00+00:00","anomaly_override":false,)"
            R"("authority_class":"Delegated","intent_enforcement_mode":"greenfield"},"execution":)"
            R"({"intent_objective":"look up","intent_provenance":"declared","intent_declared":true},)"
            R"("intent_category":"research","intent_aligned":true,"context_enriched_by":"ve-dera"})");
}

// Regression: a caller's "intent_category" reached the policies when no
// intent was declared; only the server's, from the declared intent, may.
TEST(ContextEnrichment, TheIntentCategoryIsTheDeclaredIntentsOnly) {
  struct Case {
    const char* name;
    const char* intent;  // appended to the request
    const char* category;  // in the evaluation context; null: absent
    const char* decision;  // with a permit that reads it
  };
  // The caller claims "research" in each row. An Allow in the first row would therefore mean that
  // the claim itself had reached the policy.
  const std::vector<Case> cases = {
      {"NoIntent", "", nullptr, "Deny"},
      {"DeclaredResearch", R"(,"intent":{"objective":"look up","category":"research"})", "research", "Allow"},
      {"DeclaredOther", R"(,"intent":{"objective":"look up","category":"data_analysis"})", "data_analysis", "Deny"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new service for each row lets the counters start at zero.
    TestService test;
    const AuthorizationRequest request = request_with(R"({"intent_category":"research","a":1})", c.intent);
    // The context is taken while no policy is loaded, as the helper requires. The policy is added
    // only afterwards.
    const json::Value context = context_of(test, request);
    const json::Value* category = context.find("intent_category");
    if (c.category == nullptr) {
      EXPECT_EQ(category, nullptr) << text_of(context);
    } else {
      ASSERT_NE(category, nullptr);
      EXPECT_EQ(category->as_string(), c.category);
    }
    // Checked before the second authorization below, which strips the caller's key once more and
    // would raise the count.
    EXPECT_EQ(test.metrics->count(kContextKeyStrippedCounter, {{"key", "intent_category"}}), 1u);
    EXPECT_EQ(test.metrics->total(kContextKeyStrippedCounter), 1u);

    // The "has" test makes the condition plainly false when the key is absent, where reading it
    // directly would be an evaluation error.
    test.add_policy("research", R"(permit(principal, action, resource)
        when { context has intent_category && context.intent_category == "research" };)");
    const auto response = test.authorize(request);
    ASSERT_TRUE(response) << response.error().message();
    EXPECT_EQ(response->decision, c.decision);
  }
}

struct StripCase {
  const char* context;
  // Only the beginning of the expected text. It ends inside the name "execution_id", the first key
  // the server writes, which shows that no key of the caller follows the ones listed.
  const char* kept;  // the caller's keys left, in the order they end up
  std::vector<const char*> stripped;
};

TEST(ContextEnrichment, RemovesTheCallersServerKeysAndCountsThem) {
  // Removed in table order (execution_id, then agent, then app), each hole
  // taking the last entry.
  const std::vector<StripCase> cases = {
      // execution_id's hole takes c; agent and app then go from the end.
      {R"({"execution_id":"x","a":1,"b":2,"app":{},"agent":[],"c":3})", R"({"c":3,"a":1,"b":2,"ex)",
       {"execution_id", "app", "agent"}},
      // execution_id's hole takes c, then agent's takes b: removing agent
      // first, or in the caller's order, would leave c, a, b.
      {R"({"agent":0,"a":1,"execution_id":2,"b":3,"c":4})", R"({"b":3,"a":1,"c":4,"ex)", {"execution_id", "agent"}},
  };
  // In the first row the entries run execution_id, a, b, app, agent, c. Taking out execution_id
  // gives c, a, b, app, agent, and the other two then leave from the end without moving anything.
  for (const StripCase& c : cases) {
    SCOPED_TRACE(c.context);
    TestService test;
    const json::Value context = context_of(test, request_with(c.context));
    EXPECT_EQ(text_of(context).substr(0, std::string_view(c.kept).size()), c.kept);
    // The key is back, now with the id of the request itself instead of the caller's "x" or 2.
    EXPECT_EQ(context.find("execution_id")->as_string(), "exec-1");
    // The total together with a count of one for each listed key rules out that some other key was
    // counted as stripped.
    EXPECT_EQ(test.metrics->total(kContextKeyStrippedCounter), c.stripped.size());
    for (const char* key : c.stripped) {
      EXPECT_EQ(test.metrics->count(kContextKeyStrippedCounter, {{"key", key}}), 1u) << key;
    }
  }
}

// Neither a missing context nor an array is turned into an object. The array holds a server key's
// name as an element, which is no key and so is neither removed nor counted.
TEST(ContextEnrichment, LeavesAContextThatIsNotAnObjectAlone) {
  TestService test;
  EXPECT_EQ(text_of(context_of(test, request_from(R"({"principal":"p","action":"a","resource":"r"})"))), "null");
  EXPECT_EQ(text_of(context_of(test, request_with(R"(["execution_id"])"))), R"(["execution_id"])");
  EXPECT_EQ(test.metrics->total(kContextKeyStrippedCounter), 0u);
}

// A user has no agent record, so class and mode fall back to "Constrained" and "brownfield". The
// class then stands only inside "agent". An empty parent execution is passed on but gives depth 0.
TEST(ContextEnrichment, DescribesOtherPrincipalsWithTheDefaults) {
  TestService test;
  AuthorizationRequest request = request_with("{}", R"(,"parent_execution_id":"")");
  request.principal = R"(User::"u1")";
  const json::Value context = context_of(test, request);
  EXPECT_EQ(text_of(context),
            R"({"execution_id":"exec-1","parent_execution_id":"","execution_depth":0,)"
            R"("intent_enforcement_mode":"brownfield","agent":{"anomaly_score":0,"quarantined":false,)"
            R"("last_anomaly_at":"1970-01-01T00:00:00+00:00","anomaly_override":false,)"
            R"("authority_class":"Constrained","intent_enforcement_mode":"brownfield"},"execution":)"
            R"({"intent_objective":"","intent_provenance":"absent","intent_declared":false},)"
            R"("context_enriched_by":"ve-dera"})");
}

// The agent's tenant is named "default" while the anomaly entry is filed under a UUID. The entry
// is found because the name stands for that tenant.
TEST(ContextEnrichment, ShowsTheAgentsAnomalyState) {
  TestService test(ServiceOptions{.anomaly_cache = true});
  test.add_agent(Agent{.id = std::string(kAgentId), .name = "scout", .tenant_id = "default",
                       .trust_state = AgentTrustState::Trusted});
  // 0.734 becomes 73 percent. The seconds are the start of 2026 in UTC, and the 500,000,000
  // nanoseconds appear as the fraction .500.
  AnomalyEntry entry{.tenant_id = Uuid::parse("00000000-0000-0000-0000-000000000001").value(),
                     .agent_id = Uuid::parse(kAgentId).value(),
                     .anomaly_score = 0.734,
                     .last_anomaly_at = UtcTime{1'767'225'600, 500'000'000}};
  ASSERT_TRUE(test.anomaly_cache->put(entry));
  // Unlike the default state, an entry that was found also brings its tenant id into "agent".
  EXPECT_EQ(text_of(*context_of(test, request_with("{}")).find("agent")),
            R"({"anomaly_score":73,"quarantined":false,"last_anomaly_at":"2026-01-01T00:00:00.500+00:00",)"
            R"("anomaly_override":false,"tenant_id":"00000000-0000-0000-0000-000000000001",)"
            R"("authority_class":"Constrained","intent_enforcement_mode":"brownfield"})");
}

// --- A request given up by its caller ----------------------------------------------

// Contexts whose entries the owned overload takes: none or several server
// keys (first, inside, last), a key a server fact replaces in place, more
// entries than an object keeps unindexed, and contexts that are not objects.
std::vector<std::string> owned_contexts() {
  std::string wide = R"({"trust_level":0)";
  // 40 numbered keys between the first and the last make 42 entries, with names of the request's
  // own facts at both ends.
  for (int i = 0; i < 40; ++i) wide += R"(,"k)" + std::to_string(i) + R"(":)" + std::to_string(i);
  wide += R"(,"session_id":"s"})";
  return {
      R"({"run_handle_id":"0b0b0b0b-0000-4000-8000-000000000001","root_execution_id":"r","a":[1,{"b":2}]})",
      R"({"agent":{"x":1},"a":1,"execution_id":"mine","b":"two","app":null})",
      R"({"intent_category":"mine","tenant_id":"t1","context_enriched_by":"me"})",
      R"({"subject":"s"})",
      "{}",
      wide,
      R"(["execution_id"])",
      "null",
  };
}

// Only the context varies, so a difference between the two services can be traced to how its
// entries were taken over.
std::string owned_request_text(const std::string& context) {
  return R"({"principal":"Agent::\"11111111-1111-4111-8111-111111111111\"","action":"Action::\"invoke\"",)"
         R"("resource":"Tool::\"search\"","execution_id":"exec-1","request_id":"req-1","session_id":"s1",)"
         R"("intent":{"objective":"look up","category":"research"},"context":)" +
         context + "}";
}

TEST(OwnedRequest, IsDecidedAsOneTheCallerKeeps) {
  // The Deny's sever effect acts, after the evaluation, on the run handle
  // the caller's context presents.
  for (const char* policy : {"permit(principal, action, resource);",
                             R"(@enforcement_effect("sever_subtree") forbid(principal, action, resource);)"}) {
    for (const std::string& context : owned_contexts()) {
      SCOPED_TRACE(std::string(policy) + " " + context);
      // Two separate services, because a decision leaves events, counts and cached records behind
      // that the second one would otherwise see.
      TestService kept;
      TestService owned;
      kept.add_policy("p", policy);
      owned.add_policy("p", policy);
      // A named request stays with the caller, so it is passed as one to be read. The temporary
      // two lines below selects the overload that may take its contents.
      const AuthorizationRequest request = request_from(owned_request_text(context));
      const auto kept_response = kept.service->authorize(request);
      const auto owned_response = owned.service->authorize(request_from(owned_request_text(context)));
      // Fatal, because the branches below read the response or the error of both results on the
      // strength of one check.
      ASSERT_EQ(owned_response.has_value(), kept_response.has_value());
      if (kept_response) {
        EXPECT_EQ(testing_support::response_text(*owned_response), testing_support::response_text(*kept_response));
      } else {
        EXPECT_EQ(owned_response.error().message(), kept_response.error().message());
      }
      // Alike but for the fresh id and the wall-clock instant of each event.
      EXPECT_EQ(owned.events_without_fresh_ids(), kept.events_without_fresh_ids());
      // Moving entries out must not change how many server keys are found, even where the text of
      // the response would not show it.
      EXPECT_EQ(owned.metrics->total(kContextKeyStrippedCounter), kept.metrics->total(kContextKeyStrippedCounter));
    }
  }
}

// Scores are scaled to percent, with halves going up: 0.735 gives 74 and 0.005 gives 1. Results
// outside 0 to 100 are held at the nearer end. NaN has no nearer end and counts as 0, and 1e308
// gives 100 although scaling it exceeds a double.
TEST(ContextEnrichment, AnomalyScoresArePercentsHeldToTheirRange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<std::pair<double, std::int64_t>> cases = {
      {0.734, 73}, {0.735, 74}, {1.2, 100}, {-0.5, 0}, {0.005, 1}, {nan, 0}, {inf, 100}, {-inf, 0}, {1e308, 100}};
  for (const auto& [score, percent] : cases) EXPECT_EQ(anomaly_score_percent(score), percent) << score;
}

// --- Principal attributes ------------------------------------------------------------

TEST(PrincipalAttributes, ATrustedAgentBringsItsRecord) {
  TestService test;
  Agent agent{.id = std::string(kAgentId), .name = "scout", .provider = "acme", .capabilities = {"search"},
              .trust_level = 3, .tenant_id = "default", .max_tokens = 1000, .allowed_tools = {"read", "list"},
              .trust_state = AgentTrustState::Trusted};
  const PrincipalAgent resolved{PrincipalAgentKind::Trusted, agent};
  // The agent record sets no authority class, so the "Delegated" in the result can come only from
  // this context.
  const json::Value context(json::Object::from_entries({{"authority_class", json::Value("Delegated")}}));
  const UserLookup users = authz::internal::user_lookup(*test.service);
  // Called directly, with the agent already resolved, so the outcome depends on the arguments
  // alone and the agent store is not set up.
  EXPECT_EQ(text_of(principal_attributes(users, request_with("{}"), read_principal(request_with("{}").principal), resolved, std::nullopt, context)),
            R"({"authority_class":"Delegated","agent_name":"scout","provider":"acme","trust_level":3,)"
            R"("trust_state":"trusted","max_tokens":1000,"capabilities":["search"],"allowed_tools":["read","list"],)"
            R"("tenant_id":"default"})");
  // An unregistered agent has no attributes of its own.
  EXPECT_EQ(text_of(principal_attributes(users, request_with("{}"), read_principal(request_with("{}").principal), {PrincipalAgentKind::Unregistered, {}},
                                         std::nullopt, json::Value())),
            "{}");
}

class UserAttributes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test.users->inner.create(User{.id = "u1", .email = "u1@example.com", .department = "ops",
                                              .tenant_id = "default"}));
  }
  // No agent and a null context are passed, so what comes out stems from the user record and the
  // request's tenant. Leaving out the tenant is different from naming one.
  std::string attributes(std::optional<std::string> tenant, std::string principal = R"(User::"u1")") {
    AuthorizationRequest request = request_with("{}");
    request.principal = std::move(principal);
    request.request_tenant = std::move(tenant);
    return text_of(
        principal_attributes(authz::internal::user_lookup(*test.service), request, read_principal(request.principal),
                             {}, std::nullopt, json::Value()));
  }
  TestService test;
};

TEST_F(UserAttributes, AUserOfTheRequestsTenantBringsItsRecordThroughTheCache) {
  EXPECT_EQ(attributes("default"), R"({"email":"u1@example.com","department":"ops","tenant_id":"default"})");
  // The UUID names the same tenant as "default", so the user is found again. The attribute repeats
  // the request's spelling and not the one in the record.
  EXPECT_EQ(attributes("00000000-0000-0000-0000-000000000001"),
            R"({"email":"u1@example.com","department":"ops","tenant_id":"00000000-0000-0000-0000-000000000001"})");
  // Taken after both spellings were looked up, so the repeated call for "default" has an earlier
  // answer to use.
  const int reads = test.users->reads;
  EXPECT_EQ(attributes("default"), R"({"email":"u1@example.com","department":"ops","tenant_id":"default"})");
  EXPECT_EQ(test.users->reads, reads);  // from the cache
  // Another tenant, no tenant, or another form of principal: no user.
  EXPECT_EQ(attributes("other"), R"({"tenant_id":"other"})");
  EXPECT_EQ(attributes(std::nullopt), "{}");
  // The tenant attribute does not depend on finding a user. A bare "u1" has no User type, so no
  // record is looked up for it even though the id exists.
  EXPECT_EQ(attributes("default", "u1"), R"({"tenant_id":"default"})");
}

// The second call succeeds as soon as the store does. Had the failure been cached as "not found",
// the user would have stayed missing until that answer expired.
TEST_F(UserAttributes, AFailingStoreGivesNoAttributesAndCachesNothing) {
  test.users->failing = true;
  EXPECT_EQ(attributes("default"), R"({"tenant_id":"default"})");
  test.users->failing = false;
  EXPECT_EQ(attributes("default"), R"({"email":"u1@example.com","department":"ops","tenant_id":"default"})");
}

TEST(PrincipalAttributesEndToEnd, PoliciesSeeTheUsersRecord) {
  TestService test;
  ASSERT_TRUE(test.users->inner.create(User{.id = "u1", .email = "u1@example.com", .tenant_id = "default"}));
  // The condition reads the email without a "has" test. When the record is missing, evaluating it
  // is an error, the permit does not apply, and the default Deny stands.
  test.add_policy("by-mail", R"(permit(principal, action, resource) when { principal.email == "u1@example.com" };)");
  AuthorizationRequest request = request_from(R"({"principal":"User::\"u1\"","action":"Action::\"invoke\"",)"
                                              R"("resource":"Document::\"d1\"","context":{}})");
  EXPECT_EQ(test.decide(request).decision, "Deny");  // no tenant, no user record
  // The tenant is the only thing that changes between the two decisions, which shows that it is
  // what lets the user's record in.
  request.request_tenant = "default";
  EXPECT_EQ(test.decide(request).decision, "Allow");
}

}  // namespace
}  // namespace halvern
