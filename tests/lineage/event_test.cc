// LineageEvent construction: identifiers, time, type names, typed payloads.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "lineage/event.h"
#include "platform/clock.h"

namespace halvern::lineage {
namespace {

// Checks how lineage events are built: the generated id and time, the fields left empty, and the
// payload each constructor or factory puts in place. An event reports its type through
// event_type(), and the tests compare that with the type asked for, then read the payload back
// directly or as rendered JSON. The helper here lists the event types by casting 0 up to the
// count, which relies on the enumerators being numbered without gaps from zero. Each test creates
// its own events, so their order does not matter.
std::vector<LineageEventType> all_types() {
  std::vector<LineageEventType> types;
  for (std::size_t i = 0; i < kLineageEventTypeCount; ++i) types.push_back(static_cast<LineageEventType>(i));
  return types;
}

TEST(LineageEvent, IdIsEvtAndAFreshVersion4Uuid) {
  const LineageEvent first(LineageEventType::ExecutionStarted, "exec_1", "a1");
  const LineageEvent second(LineageEventType::ExecutionStarted, "exec_1", "a1");
  // Both events were built from identical arguments, so the ids can differ only through what the
  // constructor generates.
  EXPECT_NE(first.event_id, second.event_id);
  for (const std::string& id : {first.event_id, second.event_id}) {
    SCOPED_TRACE(id);
    // The length is 4 characters of prefix plus 36 of UUID text. It is asserted first because the
    // checks below index fixed positions.
    ASSERT_EQ(id.size(), 40u);
    EXPECT_TRUE(id.starts_with("evt_"));
    const std::string uuid = id.substr(4);
    EXPECT_EQ(uuid[8], '-');
    EXPECT_EQ(uuid[13], '-');
    EXPECT_EQ(uuid[14], '4');  // version
    EXPECT_EQ(uuid[18], '-');
    EXPECT_NE(std::string("89ab").find(uuid[19]), std::string::npos);  // RFC 4122 variant
    // Upper-case hex digits would fail here: the text must be lower case throughout.
    EXPECT_EQ(uuid.find_first_not_of("0123456789abcdef-"), std::string::npos);
  }
}

TEST(LineageEvent, EnvelopeStartsWithTheGivenTextsAndNothingElse) {
  // Read before the event is built, so the event's time may equal it but not precede it; equality
  // is allowed because two readings can return the same instant.
  const UtcTime before = utc_now();
  const LineageEvent event(LineageEventType::PlanObserved, "exec_1", "");
  EXPECT_GE(event.occurred_at, before);
  EXPECT_EQ(event.execution_id, "exec_1");
  EXPECT_EQ(event.agent_id, "");
  EXPECT_FALSE(event.parent_execution_id || event.root_execution_id || event.session_id || event.tenant_id);
  EXPECT_FALSE(event.details.has_value());
}

TEST(LineageEvent, EveryTypeGetsItsOwnPayloadAndName) {
  std::set<std::string_view> names;
  for (LineageEventType type : all_types()) {
    const LineageEvent event(type, "e", "a");
    EXPECT_EQ(event.event_type(), type);
    // The set drops repeats, so two types sharing a name would leave it smaller than the type
    // count checked below.
    names.insert(event_type_name(type));
  }
  EXPECT_EQ(names.size(), kLineageEventTypeCount);
  EXPECT_FALSE(names.contains(""));
  EXPECT_EQ(event_type_name(LineageEventType::ExecutionStarted), "execution_started");
  EXPECT_EQ(event_type_name(LineageEventType::ScopeViolationObserved), "scope_violation_observed");
  EXPECT_EQ(event_type_name(LineageEventType::ExternalIngestGapObserved), "external_ingest_gap_observed");
}

TEST(LineageEvent, PolicyDecisionMadeSetsOnlyTheFourTexts) {
  const LineageEvent event = LineageEvent::policy_decision_made("exec_1", "a1", R"(Agent::"a1")", "read", "doc", "Deny");
  EXPECT_EQ(event.event_type(), LineageEventType::PolicyDecisionMade);
  // Members not named here keep their defaults, so the whole-record comparison also proves that
  // the factory filled in nothing else.
  EXPECT_EQ(std::get<PolicyDecisionMade>(event.payload),
            (PolicyDecisionMade{.principal = R"(Agent::"a1")", .action = "read", .resource = "doc", .decision = "Deny"}));

  // Empty texts are still written as members, because these four are required; the optional ones
  // stay out.
  const LineageEvent empty = LineageEvent::policy_decision_made("", "", "", "", "", "");
  EXPECT_EQ(render_lineage_payload(empty.payload).value(),
            R"({"principal":"","action":"","resource":"","decision":""})");
}

TEST(LineageEvent, GovernanceConstructorsKeepThePayloadAsGiven) {
  // The tool names are deliberately out of alphabetical order: the event must keep the order given
  // and not sort them.
  const GovernanceScopeAttenuated attenuated{
      .tenant_id = "t", .agent_id = "a", .policy_id = "p", .run_handle_id = "rh", .narrowed_tools = {"b", "a"}};
  const LineageEvent attenuation = LineageEvent::governance_scope_attenuated("e", "a", attenuated);
  EXPECT_EQ(attenuation.event_type(), LineageEventType::GovernanceScopeAttenuated);
  EXPECT_EQ(std::get<GovernanceScopeAttenuated>(attenuation.payload), attenuated);

  // A failed severing: the flag is false, the failure text says why, and the root run handle was
  // never set, so it must stay absent.
  const GovernanceSubtreeSevered severed{.policy_id = "p", .severed = false, .failure = "store unavailable"};
  const LineageEvent severing = LineageEvent::governance_subtree_severed("e", "a", severed);
  EXPECT_EQ(severing.event_type(), LineageEventType::GovernanceSubtreeSevered);
  EXPECT_EQ(std::get<GovernanceSubtreeSevered>(severing.payload), severed);
  EXPECT_FALSE(std::get<GovernanceSubtreeSevered>(severing.payload).root_run_handle_id.has_value());
}

// The same notice goes in for each kind, so the kind alone has to choose the event type while the
// rendered payload stays the same.
TEST(LineageEvent, GovernanceNoticeKindsSelectTheirTypes) {
  const GovernanceNotice notice{.tenant_id = "t", .agent_id = "a", .policy_id = "p", .reason = "r"};
  const std::vector<std::pair<GovernanceNoticeKind, LineageEventType>> cases = {
      {GovernanceNoticeKind::TrustRevokeRequested, LineageEventType::AgentTrustRevokeRequested},
      {GovernanceNoticeKind::EscalationRaised, LineageEventType::GovernanceEscalationRaised},
      {GovernanceNoticeKind::PolicyObserved, LineageEventType::GovernancePolicyObserved},
  };
  for (const auto& [kind, type] : cases) {
    SCOPED_TRACE(event_type_name(type));
    const LineageEvent event = LineageEvent::governance_notice(kind, "e", "a", notice);
    EXPECT_EQ(event.event_type(), type);
    EXPECT_EQ(render_lineage_payload(event.payload).value(),
              R"({"tenant_id":"t","agent_id":"a","policy_id":"p","reason":"r"})");
  }
}

TEST(LineageEvent, SetSourceReplacesDetailsWithTheSourceText) {
  const std::vector<std::pair<EventSource, std::string>> cases = {
      {EventSource::Authz, "ve-dera.authz"},
      {EventSource::Escalate, "ve-dera.authz.escalate"},
      {EventSource::Observe, "ve-dera.authz.observe"},
      {EventSource::Attenuate, "ve-dera.authz.attenuate"},
      {EventSource::SeverSubtree, "ve-dera.authz.sever_subtree"},
      {EventSource::Revoke, "ve-dera.authz.revoke"},
      {EventSource::SpawnHandler, "ve-dera.spawn_handler"},
  };
  // One event is reused for every source. If setting a source added to the details or kept the
  // earlier text, the size or text check would fail from the second row on.
  LineageEvent event(LineageEventType::PolicyDecisionMade, "e", "a");
  for (const auto& [source, text] : cases) {
    SCOPED_TRACE(text);
    event.set_source(source);
    ASSERT_TRUE(event.details.has_value());
    ASSERT_EQ(event.details->size(), 1u);
    const json::Value* value = event.details->find("source");
    // Stops before the dereference below when the member is missing.
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->as_string(), text);
  }
}

}  // namespace
}  // namespace halvern::lineage
