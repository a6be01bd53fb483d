// The refusal of a caller-set enforcement point, and how decision events
// name the server's enforcement point; whether the request checks note a
// server key in the context.
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "authz/gates/request_checks.h"
#include "authz/internal/principal_text.h"
#include "authz/internal/refusal.h"
#include "platform/json_reader.h"

namespace halvern {
namespace {

// Calls the request-check functions directly, without a service, so that each rule can be seen
// apart from the gates behind it. A request and a metrics sink go in; the result, the recorded
// counters and the facts noted about the context come out. Every table row gets a recorder of its
// own, so its counts start from zero. The last test covers the server's own enforcement point,
// which is written into the payload of a decision event.
json::Value parse(std::string_view text) { return json::parse(text).value(); }

TEST(EnforcementPointGuard, RefusesWhatTheCallerSetsAndCountsTheField) {
  struct Case {
    const char* name;
    // The optional tells an absent field from one set to JSON null: the former passes, the latter
    // is refused as "BodyNull".
    std::optional<json::Value> body;
    const char* context;
    const char* refused_field;  // null: passes
  };
  // Only a top-level key of an object context counts. The same name inside a nested object, as an
  // array element or as a plain string passes.
  const Case cases[] = {
      {"NothingSet", std::nullopt, R"({"a":1})", nullptr},
      {"BodyNull", json::Value(nullptr), "null", "body"},
      {"BodyString", json::Value("gateway"), "{}", "body"},
      {"ContextKeyNull", std::nullopt, R"({"enforcement_point":null})", "context"},
      {"BothCountedOnceAsBody", json::Value("x"), R"({"enforcement_point":"y"})", "body"},
      {"NestedKeyPasses", std::nullopt, R"({"inner":{"enforcement_point":1}})", nullptr},
      {"ArrayContextPasses", std::nullopt, R"(["enforcement_point"])", nullptr},
      {"StringContextPasses", std::nullopt, R"("enforcement_point")", nullptr},
  };
  for (const Case& c : cases) {
    auto recorder = std::make_shared<metrics::CountingRecorder>();
    const MetricsSink metrics(recorder);
    AuthorizationRequest request{.principal = "p", .action = "a", .resource = "r", .context = parse(c.context)};
    request.enforcement_point = c.body;

    const auto result = refuse_caller_enforcement_point(request, metrics);
    if (c.refused_field == nullptr) {
      EXPECT_TRUE(result) << c.name;
      EXPECT_EQ(recorder->total(kEnforcementPointRefusedCounter), 0u) << c.name;
      continue;
    }
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error().kind(), AuthzErrorKind::Forbidden) << c.name;
    EXPECT_EQ(result.error().message(), "Forbidden: enforcement_point_not_caller_settable") << c.name;
    // The total and the labelled count must both be 1. Together they rule out a second count under
    // another label, which matters for the row that sets both fields.
    EXPECT_EQ(recorder->total(kEnforcementPointRefusedCounter), 1u) << c.name;
    EXPECT_EQ(recorder->count(kEnforcementPointRefusedCounter, {{"field", c.refused_field}}), 1u) << c.name;
    EXPECT_EQ(recorder->targets(kEnforcementPointRefusedCounter), std::set<std::string>{"hv_apdp::authz"}) << c.name;
  }
}

TEST(EnforcementPointGuard, CountsThroughTheProcessFacadeWithoutARecorderOfItsOwn) {
  auto recorder = std::make_shared<metrics::CountingRecorder>();
  // The recorder is installed for the whole process, so the previous one is kept and put back. The
  // check in between must not be an ASSERT, which would return early and leave this recorder in
  // place for later tests.
  const auto previous = metrics::install(recorder);
  AuthorizationRequest request{.principal = "p", .action = "a", .resource = "r"};
  request.enforcement_point = json::Value(nullptr);
  // A default sink has no recorder of its own, so the count has to arrive at the installed one.
  EXPECT_FALSE(refuse_caller_enforcement_point(request, MetricsSink{}));
  metrics::install(previous);
  // Can be read after the switch back, because the test still holds its own pointer to the
  // recorder.
  EXPECT_EQ(recorder->count(kEnforcementPointRefusedCounter, {{"field", "body"}}), 1u);
  EXPECT_EQ(recorder->targets(kEnforcementPointRefusedCounter), std::set<std::string>{"hv_apdp::authz"});
}

// The enrichment looks through a context for server keys only when the
// request checks noted one at the top level of an object context.
TEST(RequestFacts, NoteWhetherTheContextHoldsAServerKey) {
  struct Case {
    const char* name;
    const char* context;
    bool holds;
  };
  // The near misses matter most: `trust_levels` is `trust_level` plus one letter, so a match on
  // the beginning of a key would wrongly report it.
  const Case cases[] = {
      {"NoServerKey", R"({"tool_name":"search","tenant_id":"t","goal_id":"g"})", false},
      {"FirstServerKey", R"({"a":1,"trust_level":9})", true},
      {"LastServerKey", R"({"intent_category":"x"})", true},
      {"AmongReadMembers", R"({"tenant_id":"t","agent":{},"root_execution_id":"r"})", true},
      {"SameLengthAndFirstByteOnly", R"({"trust_levels":1,"agentx":2,"sessionid":3})", false},
      {"NestedServerKeyIsNotTopLevel", R"({"inner":{"trust_level":9}})", false},
      {"ArrayContext", R"(["trust_level"])", false},
      {"NullContext", "null", false},
  };
  for (const Case& c : cases) {
    const json::Value context = parse(c.context);
    // The facts are read twice, once directly and once through the full request check, and both
    // must agree. A server key is only noted: the check still succeeds for the rows that hold one.
    EXPECT_EQ(read_request_facts(context).holds_server_keys, c.holds) << c.name;
    RequestFacts facts;
    const MetricsSink metrics(std::make_shared<metrics::CountingRecorder>());
    ASSERT_TRUE(check_request(AuthorizationRequest{.principal = "p", .action = "a", .resource = "r", .context = context},
                              metrics, facts))
        << c.name;
    EXPECT_EQ(facts.holds_server_keys, c.holds) << c.name;
  }
}

TEST(EnforcementPointName, WrittenIntoTheDecisionPayloadOnlyWhenPresent) {
  // One payload is reused through all the steps on purpose, since the last step depends on the
  // value left by the one before.
  lineage::PolicyDecisionMade payload;
  set_enforcement_point(payload, EnforcementPoint::None);
  EXPECT_FALSE(payload.enforcement_point);
  set_enforcement_point(payload, EnforcementPoint::Gateway);
  EXPECT_EQ(payload.enforcement_point, "gateway");
  set_enforcement_point(payload, EnforcementPoint::SecretsBroker);
  EXPECT_EQ(payload.enforcement_point, "secrets_broker");
  // None means "write nothing", not "clear": the name set earlier stays.
  set_enforcement_point(payload, EnforcementPoint::None);
  EXPECT_EQ(payload.enforcement_point, "secrets_broker");
}

}  // namespace
}  // namespace halvern
