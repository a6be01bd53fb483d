// Deny responses of early refusals and their policy_decision_made events.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "authz/gates/request_checks.h"
#include "authz/internal/evaluation_time.h"
#include "authz/internal/lineage_emission.h"
#include "authz/internal/refusal.h"
#include "authz/response/enforcement_details.h"
#include "lineage/capturing_publisher.h"
#include "platform/json_reader.h"
#include "platform/json_writer.h"

namespace halvern {
namespace {

// The facts the pipeline reads of the request, its principal included.
RequestFacts facts_of(const AuthorizationRequest& request) {
  // The check's result is tested with EXPECT_TRUE, which records a failure and carries on, so the
  // facts are returned either way.
  RequestFacts facts;
  EXPECT_TRUE(check_request(request, MetricsSink(), facts));
  return facts;
}

// A ManualClock started here gives a known time, so a response's timestamp can be compared for
// equality.
constexpr UtcTime kNow{1'700'000'000, 0};

// The context text must be valid JSON, since value() is taken from the parse without a test. The
// principal is in the quoted Agent form, so its actor id reads as a1.
AuthorizationRequest request_with(const char* context) {
  return AuthorizationRequest{.principal = R"(Agent::"a1")", .action = R"(Action::"read")",
                              .resource = R"(Document::"d1")", .context = json::parse(context).value()};
}

TEST(DenyResponse, CarriesTheRefusalInItsDetails) {
  ManualClock clock(kNow);
  // The start is taken before the clock moves on. The 1,999,600,000 ns in between are 1999.6 ms,
  // and the details show 1999: the fraction is cut off, not rounded up.
  const std::int64_t started = clock.monotonic_nanos();
  clock.advance_nanos(1'999'600'000);  // 1.9996 s
  AuthorizationRequest request = request_with(R"({"tenant_id":"t1"})");
  request.request_id = "req-7";
  request.execution_id = "exec_1";

  // The three texts land in different places: the first becomes response.reason, the second
  // agent_trust_state in the details and the third denial_reason.
  const AuthorizationResponse response = build_deny_response(
      clock, request, started, std::string(kAgentNotResolvedReason), std::string(kNotTrusted), kAgentNotResolved);
  EXPECT_EQ(response.decision, "Deny");
  EXPECT_EQ(response.reason, kAgentNotResolvedReason);
  EXPECT_EQ(response.request_id, "req-7");
  EXPECT_EQ(response.timestamp, clock.now());
  EXPECT_EQ(json::to_string(response.details),
            R"({"principal":"Agent::\"a1\"","action":"Action::\"read\"","resource":"Document::\"d1\"",)"
            R"("agent_trust_state":"not_trusted","evaluation_time_ms":1999,"denial_reason":"agent_not_resolved"})");
  // The request does carry exec_1, yet the deny response leaves its execution id unset.
  EXPECT_FALSE(response.error || response.intent_validation || response.execution_id);
}

TEST(DenyResponse, RequestIdsAndElapsedTime) {
  ManualClock clock(kNow);
  AuthorizationRequest request = request_with("null");
  request.request_id = "";
  EXPECT_EQ(build_deny_response(clock, request, 0, "r", "s", "c").request_id, "");  // an empty id is kept

  // With no id at all each response gets a fresh UUID; 36 characters is the hyphenated form. Only
  // an absent id is replaced, unlike the empty one above.
  request.request_id.reset();
  const std::string first = build_deny_response(clock, request, 0, "r", "s", "c").request_id;
  const std::string second = build_deny_response(clock, request, 0, "r", "s", "c").request_id;
  EXPECT_EQ(first.size(), 36u);
  EXPECT_TRUE(Uuid::parse(first));
  EXPECT_NE(first, second);

  // A start after now reads as no time at all.
  EXPECT_EQ(evaluation_time_ms(clock, clock.monotonic_nanos() + 5'000'000), 0u);
}

TEST(DenyResponse, TheNotTrustedReasonNamesTheAgentAndItsState) {
  // The state goes into the sentence in its display form, so Revoked reads as 'revoked'.
  EXPECT_EQ(agent_not_trusted_reason("a1", AgentTrustState::Revoked),
            "Agent 'a1' has trust state 'revoked' \u2014 only trusted agents may be authorized");
}

TEST(DenialEvent, CopiesTheRequestAndTheContextTextsIntoTheEvent) {
  AuthorizationRequest request = request_with(R"({"tenant_id":"t1","root_execution_id":"r1"})");
  request.parent_execution_id = "pe1";
  // The execution id is passed in and not read from the request. Tenant and root execution come
  // from the context, the parent from the request's own field, and the agent from the principal's
  // reading.
  const lineage::LineageEvent event =
      denial_event(request, facts_of(request), "exec_9", kGovernanceStateUnavailableReason);

  EXPECT_EQ(event.event_type(), lineage::LineageEventType::PolicyDecisionMade);
  // Only the prefix is checked, because the test does not fix the rest of the id.
  EXPECT_TRUE(event.event_id.starts_with("evt_"));
  EXPECT_EQ(event.execution_id, "exec_9");
  EXPECT_EQ(event.agent_id, "a1");
  EXPECT_EQ(event.tenant_id, "t1");
  EXPECT_EQ(event.root_execution_id, "r1");
  EXPECT_EQ(event.parent_execution_id, "pe1");
  EXPECT_FALSE(event.session_id);
  ASSERT_TRUE(event.details);
  EXPECT_EQ(json::to_string(json::Value(*event.details)), R"({"source":"ve-dera.authz"})");
  // The whole payload is compared, so a field not named here must still hold its default. An early
  // refusal reports an evaluation time of 0.
  EXPECT_EQ(std::get<lineage::PolicyDecisionMade>(event.payload),
            (lineage::PolicyDecisionMade{.principal = R"(Agent::"a1")",
                                         .action = R"(Action::"read")",
                                         .resource = R"(Document::"d1")",
                                         .decision = "Deny",
                                         .reason = std::string(kGovernanceStateUnavailableReason),
                                         .evaluation_ms = 0}));
}

TEST(DenialEvent, LeavesOutWhatTheRequestDoesNotCarryAsText) {
  // Both keys are present but hold a number and a null; neither is turned into text, so the event
  // has no tenant and no root execution.
  AuthorizationRequest request = request_with(R"({"tenant_id":7,"root_execution_id":null})");
  request.principal = R"(User::"u1")";
  request.session_id = "s1";
  request.server_enforcement_point = EnforcementPoint::SecretsBroker;
  // facts_of must run after the principal is changed, since the event's agent id user:u1 comes
  // from those facts.
  const lineage::LineageEvent event = denial_event(request, facts_of(request), "exec_9", "why");
  EXPECT_FALSE(event.tenant_id);
  EXPECT_FALSE(event.root_execution_id);
  EXPECT_EQ(event.session_id, "s1");
  EXPECT_EQ(event.agent_id, "user:u1");
  EXPECT_EQ(std::get<lineage::PolicyDecisionMade>(event.payload).enforcement_point, "secrets_broker");

  // Here tenant_id is an element of an array and not a key, so a context that is not an object
  // yields no tenant.
  request.context = json::parse(R"(["tenant_id"])").value();
  EXPECT_FALSE(denial_event(request, facts_of(request), "e", "why").tenant_id);
}

TEST(DenialEvent, IsPublishedBestEffort) {
  lineage::CapturingPublisher publisher;
  // Default facts are enough here, as the test looks only at the count and the reason.
  record_denial_event(publisher, request_with("{}"), RequestFacts{}, "exec_1", "why");
  ASSERT_EQ(publisher.size(), 1u);
  EXPECT_EQ(std::get<lineage::PolicyDecisionMade>(publisher.events().front().payload).reason, "why");

  publisher.fail_try_publish_with("publisher down");  // the failure goes nowhere
  // The capturing publisher keeps the event even when told to fail, so a size of 2 shows that the
  // second event did reach it.
  record_denial_event(publisher, request_with("{}"), RequestFacts{}, "exec_2", "why");
  EXPECT_EQ(publisher.size(), 2u);

  lineage::LogPublisher log;
  emit_lineage_event(log, denial_event(request_with("{}"), RequestFacts{}, "exec_3", "why"));
  EXPECT_EQ(log.published(), 1u);
}

TEST(DenialEvent, APublisherThatThrowsLosesOnlyTheEvent) {
  // The exception thrown by publish must not leave record_denial_event: losing an event may not
  // disturb the refusal it reports.
  class ThrowingPublisher final : public lineage::LineagePublisher {
   public:
    void publish(const lineage::LineageEvent&) override { throw std::bad_alloc(); }
    std::string_view name() const override { return "throwing"; }
  } publisher;
  EXPECT_NO_THROW(record_denial_event(publisher, request_with("{}"), RequestFacts{}, "exec_1", "why"));
}

TEST(PolicyReasonEntries, ListsTheEscalateNoticesInOrder) {
  // The Observe notice sits between two Escalate ones, so the expected a, c shows both the filter
  // and the kept order.
  const EffectNotice notices[] = {
      {"a", "escalated by a", EnforcementEffect::Escalate},
      {"b", "observed by b", EnforcementEffect::Observe},
      {"c", "escalated by c", EnforcementEffect::Escalate},
  };
  EXPECT_EQ(json::to_string(json::Value(policy_reason_entries(notices))),
            R"([{"policy_id":"a","reason":"escalated by a"},{"policy_id":"c","reason":"escalated by c"}])");
  EXPECT_TRUE(policy_reason_entries({}).empty());
}

}  // namespace
}  // namespace halvern
