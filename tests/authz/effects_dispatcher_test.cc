// The enforcement-effect dispatcher, driven with real policy evaluations: a
// table of policy combinations, with and without a run-handle store and an
// anomaly cache, checked by outcome and published events; then the messages,
// the refusal of an undeterminable permit check and the state the effects
// leave behind.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "authz/response/enforcement_details.h"
#include "effects_test_support.h"

namespace halvern {
namespace {

using namespace effects_test;
using Texts = std::vector<std::string>;

// One row of the table, used by two tests: the first applies the effects directly, the second
// sends the same policies through the whole pipeline. Fields are filled by position, so their
// order here must match the rows.
struct DispatchCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::vector<std::pair<std::string, std::string>> policies;  // id, code
  // Rows give two flags by position: first the run-handle store, then the anomaly cache. So {true,
  // false} means a store without a cache, and {} means neither.
  WorldOptions world;
  // Set only in rows that also have a run-handle store, since the handles are registered in it.
  bool handles_registered;
  // Parts appear only when they apply, and an empty string means that no effect left a trace. In
  // "permits:[p] att:[a1+,a2-]" the permit p would have granted the request, a1 narrowed the run
  // and a2 did not.
  std::string outcome;   // summary()
  // The effects' events in the order they are published, without the decision event, which only
  // the pipeline adds.
  Texts events;          // event_summary()
  // A terminal effect puts its own name here, and a downgrade that holds gives Allow. All else is
  // Deny, including a request gated for approval.
  std::string decision;  // of the response
};

// These constants must stand above the table: objects at namespace scope are initialized in order
// of definition within a source file, and the rows copy the strings while the table is built.
const std::string kObserve = R"(@enforcement_effect("observe"))";
const std::string kEscalate = R"(@enforcement_effect("escalate"))";
const std::string kApproval = R"(@enforcement_effect("require_approval"))";
const std::string kTerminate = R"(@enforcement_effect("terminate"))";
const std::string kQuarantine = R"(@enforcement_effect("quarantine"))";
const std::string kSever = R"(@enforcement_effect("sever_subtree"))";
const std::string kRevoke = R"(@enforcement_effect("revoke"))";
const std::string kDropWrite = R"(@enforcement_effect("attenuate") @attenuate_drop_tools("write"))";
const std::string kDropDelete = R"(@enforcement_effect("attenuate") @attenuate_drop_tools("delete"))";
// Attenuate without a list of tools to drop: it fails even when the store and the handles are
// there, and so blocks a downgrade.
const std::string kAttenuateNoTarget = R"(@enforcement_effect("attenuate"))";
const std::string kPermit(kPermitAll);
const std::string kBroken(kBrokenForbid);
// A permit whose condition never holds for the test request.
const std::string kPermitElsewhere = R"(permit(principal, action, resource) when { context has nowhere };)";
// A forbid that fails to evaluate and declares observe.
const std::string kBrokenObserve = kObserve + " " + kBroken;

// With an empty string this gives a plain forbid without an effect, which the rows use to block
// downgrades and gates.
std::string forbid(const std::string& annotations) { return forbid_with(annotations); }

// A forbid that fires on every request but that the selection pre-filter
// leaves out: it reads the comment's "principal::x" as a reference that no
// request matches.
std::string hidden_forbid(const std::string& annotations, const std::string& condition = "") {
  // The line break ends the Cedar comment. Without it the semicolon would belong to the comment
  // and the policy would have no end.
  return annotations + " forbid(principal, action, resource) " + condition + " // principal::x\n;";
}
// The same, failing to evaluate (agents have no "department").
const std::string kHiddenBroken = hidden_forbid("", R"(when { principal["department"] == "x" })");

// The rows vary one rule at a time. A downgrade needs a permit that holds and deciding forbids
// that all agree to it: o1 with p gives Allow, o1 alone is refused, and adding the plain forbid f
// keeps "permits:[p]" but ends in Deny. An attenuate agrees only if it really removed something. A
// forbid that errors counts as a deciding policy without an effect, though an observe on it is
// still recorded. Among terminal effects the gravest wins, and t1 beats t2 on a tie although t2
// was added first.
const DispatchCase kCases[] = {
    {"NoPolicyAtAll", {}, {}, false, "", {}, "Deny"},
    {"PlainForbidAlone", {{"f", forbid("")}}, {}, false, "", {}, "Deny"},
    {"EscalateAlone", {{"e1", forbid(kEscalate)}}, {}, false, "esc:[e1]", {"governance_escalation_raised:e1"}, "Deny"},
    {"TwoEscalatesSortedButPublishedInResultOrder",
     {{"e2", forbid(kEscalate)}, {"e1", forbid(kEscalate)}}, {}, false, "esc:[e1,e2]",
     {"governance_escalation_raised:e1", "governance_escalation_raised:e2"}, "Deny"},
    {"ObserveWithGrantingPermitDowngrades",
     {{"o1", forbid(kObserve)}, {"p", kPermit}}, {}, false, "downgrade:observe:o1 permits:[p] obs:[o1]",
     {"governance_policy_observed:o1"}, "Allow"},
    {"ObserveWithoutPermitIsRefused", {{"o1", forbid(kObserve)}}, {}, false,
     "refused:no_granting_permit:o1 obs:[o1]", {"governance_policy_observed:o1"}, "Deny"},
    {"ObserveWithPermitThatDoesNotHoldIsRefused",
     {{"o1", forbid(kObserve)}, {"p", kPermitElsewhere}}, {}, false, "refused:no_granting_permit:o1 obs:[o1]",
     {"governance_policy_observed:o1"}, "Deny"},
    {"RequireApprovalAloneGatesWithoutPermitCheck", {{"r1", forbid(kApproval)}}, {}, false, "gate:r1", {}, "Deny"},
    {"RequireApprovalBesideObserveGatesAndStillChecksPermits",
     {{"r1", forbid(kApproval)}, {"o1", forbid(kObserve)}, {"p", kPermit}}, {}, false,
     "gate:r1 permits:[p] obs:[o1]", {"governance_policy_observed:o1"}, "Deny"},
    {"RequireApprovalGatesEvenWhenTheDowngradeIsRefused",
     {{"r1", forbid(kApproval)}, {"o1", forbid(kObserve)}}, {}, false,
     "gate:r1 refused:no_granting_permit:o1 obs:[o1]", {"governance_policy_observed:o1"}, "Deny"},
    {"TerminateAlone", {{"t1", forbid(kTerminate)}}, {}, false, "terminal:Terminate:t1", {}, "Terminate"},
    {"QuarantineBeatsTerminate", {{"t1", forbid(kTerminate)}, {"q1", forbid(kQuarantine)}}, {}, false,
     "terminal:Quarantine:q1", {}, "Quarantine"},
    {"RevokeBeatsEveryOtherTerminal",
     {{"t1", forbid(kTerminate)}, {"q1", forbid(kQuarantine)}, {"s1", forbid(kSever)}, {"v1", forbid(kRevoke)}},
     {}, false, "terminal:Revoke:v1", {"agent_trust_revoke_requested:v1"}, "Revoke"},
    {"TieGoesToTheSmallestId", {{"t2", forbid(kTerminate)}, {"t1", forbid(kTerminate)}}, {}, false,
     "terminal:Terminate:t1", {}, "Terminate"},
    {"TerminalClearsGateAndDowngrade",
     {{"r1", forbid(kApproval)}, {"o1", forbid(kObserve)}, {"t1", forbid(kTerminate)}, {"p", kPermit}}, {}, false,
     "terminal:Terminate:t1 permits:[p] obs:[o1]", {"governance_policy_observed:o1"}, "Terminate"},
    {"TerminalKeepsTheRefusal", {{"o1", forbid(kObserve)}, {"t1", forbid(kTerminate)}}, {}, false,
     "terminal:Terminate:t1 refused:no_granting_permit:o1 obs:[o1]", {"governance_policy_observed:o1"}, "Terminate"},
    {"EscalateBlocksTheDowngrade",
     {{"e1", forbid(kEscalate)}, {"o1", forbid(kObserve)}, {"p", kPermit}}, {}, false,
     "permits:[p] esc:[e1] obs:[o1]", {"governance_escalation_raised:e1", "governance_policy_observed:o1"}, "Deny"},
    {"EscalateBesideObserveWithoutPermitIsRefused", {{"e1", forbid(kEscalate)}, {"o1", forbid(kObserve)}}, {},
     false, "refused:no_granting_permit:o1 esc:[e1] obs:[o1]",
     {"governance_escalation_raised:e1", "governance_policy_observed:o1"}, "Deny"},
    {"PlainForbidBlocksTheDowngrade", {{"f", forbid("")}, {"o1", forbid(kObserve)}, {"p", kPermit}}, {}, false,
     "permits:[p] obs:[o1]", {"governance_policy_observed:o1"}, "Deny"},
    {"PlainForbidBlocksTheGate", {{"f", forbid("")}, {"r1", forbid(kApproval)}}, {}, false, "", {}, "Deny"},
    // Erroring forbids: each counts as a deciding policy without an effect.
    {"ErroringForbidBesideObserveIsNeverDowngraded",
     {{"broken", kBroken}, {"o1", forbid(kObserve)}, {"p", kPermit}}, {}, false, "permits:[p] obs:[o1]",
     {"governance_policy_observed:o1"}, "Deny"},
    {"ErroringObserveForbidThatDecidedTheDenyIsNeverDowngraded", {{"bo", kBrokenObserve}, {"p", kPermit}}, {},
     false, "permits:[p] obs:[bo]", {"governance_policy_observed:bo"}, "Deny"},
    {"ErroringForbidBesideAttenuateNarrowsButDoesNotDowngrade",
     {{"broken", kBroken}, {"a1", forbid(kDropWrite)}, {"p", kPermit}}, {true, false}, true,
     "permits:[p] att:[a1+]", {"governance_scope_attenuated:a1"}, "Deny"},
    {"ErroringForbidBlocksTheGate", {{"broken", kBroken}, {"r1", forbid(kApproval)}}, {}, false, "", {}, "Deny"},
    {"ErroringForbidLeavesTheTerminalEffect", {{"broken", kBroken}, {"t1", forbid(kTerminate)}}, {}, false,
     "terminal:Terminate:t1", {}, "Terminate"},
    // Forbids the pre-filter did not select decide like any other.
    {"HiddenForbidBlocksTheDowngrade", {{"o1", forbid(kObserve)}, {"hidden", hidden_forbid("")}, {"p", kPermit}},
     {}, false, "permits:[p] obs:[o1]", {"governance_policy_observed:o1"}, "Deny"},
    {"ForbidHiddenByAStringBlocksTheDowngrade",
     {{"o1", forbid(kObserve)},
      {"hidden", R"(forbid(principal, action, resource) when { "resource::prod" != "action::none" };)"},
      {"p", kPermit}},
     {}, false, "permits:[p] obs:[o1]", {"governance_policy_observed:o1"}, "Deny"},
    {"HiddenForbidBlocksTheGate", {{"hidden", hidden_forbid("")}, {"r1", forbid(kApproval)}}, {}, false, "", {},
     "Deny"},
    {"HiddenObserveForbidDowngrades", {{"hidden", hidden_forbid(kObserve)}, {"p", kPermit}}, {}, false,
     "downgrade:observe:hidden permits:[p] obs:[hidden]", {"governance_policy_observed:hidden"}, "Allow"},
    {"HiddenTerminateActs", {{"o1", forbid(kObserve)}, {"hidden", hidden_forbid(kTerminate)}, {"p", kPermit}}, {},
     false, "terminal:Terminate:hidden permits:[p] obs:[o1]", {"governance_policy_observed:o1"}, "Terminate"},
    {"HiddenQuarantineActs", {{"o1", forbid(kObserve)}, {"hidden", hidden_forbid(kQuarantine)}, {"p", kPermit}},
     {false, true}, false, "terminal:Quarantine:hidden permits:[p] obs:[o1]", {"governance_policy_observed:o1"},
     "Quarantine"},
    {"HiddenRevokeActs", {{"o1", forbid(kObserve)}, {"hidden", hidden_forbid(kRevoke)}, {"p", kPermit}},
     {true, false}, true, "terminal:Revoke:hidden permits:[p] obs:[o1]",
     {"governance_policy_observed:o1", "agent_trust_revoke_requested:hidden"}, "Revoke"},
    {"HiddenErroringForbidBlocksTheDowngrade", {{"o1", forbid(kObserve)}, {"hidden", kHiddenBroken}, {"p", kPermit}},
     {}, false, "permits:[p] obs:[o1]", {"governance_policy_observed:o1"}, "Deny"},
    // The permit's Allow turned into Deny by a broken forbid that declares observe.
    {"HiddenErroringObserveForbidIsNeverDowngraded",
     {{"hidden", hidden_forbid(kObserve, R"(when { principal["department"] == "x" })")}, {"p", kPermit}}, {}, false,
     "permits:[p] obs:[hidden]", {"governance_policy_observed:hidden"}, "Deny"},
    // Attenuate.
    {"AttenuateWithoutStoreFailsAndBlocks", {{"a1", forbid(kDropWrite)}, {"p", kPermit}}, {}, false,
     "permits:[p] att:[a1-]", {}, "Deny"},
    {"AttenuateRefusedDowngradeSkipsTheEffect", {{"a1", forbid(kDropWrite)}}, {true, false}, true,
     "refused:no_granting_permit:a1", {}, "Deny"},
    {"AttenuateNarrowsAndDowngrades", {{"a1", forbid(kDropWrite)}, {"p", kPermit}}, {true, false}, true,
     "downgrade:attenuate:a1 permits:[p] att:[a1+]", {"governance_scope_attenuated:a1"}, "Allow"},
    {"AttenuateWithoutTargetFailsAndBlocks",
     {{"a1", forbid(kAttenuateNoTarget)}, {"a2", forbid(kDropWrite)}, {"p", kPermit}}, {true, false}, true,
     "permits:[p] att:[a1-,a2+]", {"governance_scope_attenuated:a2"}, "Deny"},
    {"TwoAttenuatesThatNarrowDowngradeByTheFirst",
     {{"a2", forbid(kDropDelete)}, {"a1", forbid(kDropWrite)}, {"p", kPermit}}, {true, false}, true,
     "downgrade:attenuate:a1 permits:[p] att:[a1+,a2+]",
     {"governance_scope_attenuated:a1", "governance_scope_attenuated:a2"}, "Allow"},
    {"SecondAttenuateThatRemovesNothingBlocks",
     {{"a1", forbid(kDropWrite)}, {"a2", forbid(kDropWrite)}, {"p", kPermit}}, {true, false}, true,
     "permits:[p] att:[a1+,a2-]", {"governance_scope_attenuated:a1"}, "Deny"},
    {"AttenuatePreferredOverObserveForDowngrade",
     {{"a-observe", forbid(kObserve)}, {"b-attenuate", forbid(kDropWrite)}, {"p", kPermit}}, {true, false}, true,
     "downgrade:attenuate:b-attenuate permits:[p] obs:[a-observe] att:[b-attenuate+]",
     {"governance_policy_observed:a-observe", "governance_scope_attenuated:b-attenuate"}, "Allow"},
    {"RefusalNamesTheAttenuateCandidate", {{"a-observe", forbid(kObserve)}, {"b-attenuate", forbid(kDropWrite)}},
     {true, false}, true, "refused:no_granting_permit:b-attenuate obs:[a-observe]",
     {"governance_policy_observed:a-observe"}, "Deny"},
    {"FailedAttenuateFallsBackToNoDowngrade",
     {{"a-observe", forbid(kObserve)}, {"b-attenuate", forbid(kDropWrite)}, {"p", kPermit}}, {}, false,
     "permits:[p] obs:[a-observe] att:[b-attenuate-]", {"governance_policy_observed:a-observe"}, "Deny"},
    // Terminal effects with the optional components; events in the dispatcher's order.
    {"AttenuateRunsBeforeTheTerminalEffect",
     {{"e1", forbid(kEscalate)}, {"o1", forbid(kObserve)}, {"a1", forbid(kDropWrite)}, {"s1", forbid(kSever)},
      {"p", kPermit}},
     {true, false}, true, "terminal:SeverSubtree:s1 permits:[p] esc:[e1] obs:[o1] att:[a1+]",
     {"governance_escalation_raised:e1", "governance_policy_observed:o1", "governance_scope_attenuated:a1",
      "governance_subtree_severed:s1"}, "SeverSubtree"},
    {"SeverWithoutStore", {{"s1", forbid(kSever)}}, {}, false, "terminal:SeverSubtree:s1",
     {"governance_subtree_severed:s1"}, "SeverSubtree"},
    {"QuarantineWithCache", {{"q1", forbid(kQuarantine)}}, {false, true}, false, "terminal:Quarantine:q1", {}, "Quarantine"},
    {"RevokeWithStore", {{"v1", forbid(kRevoke)}}, {true, false}, true, "terminal:Revoke:v1",
     {"agent_trust_revoke_requested:v1"}, "Revoke"},
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// DispatchCase. A failure then prints the row's name instead of the raw bytes of the struct.
void PrintTo(const DispatchCase& test, std::ostream* out) { *out << test.name; }

// The fixture holds no state. Every test builds its own worlds, because effects change the stores
// they act on.
class DispatchTable : public testing::TestWithParam<DispatchCase> {};

TEST_P(DispatchTable, OutcomeAndEvents) {
  const DispatchCase& test = GetParam();
  EffectsWorld world(test.world);
  for (const auto& [id, code] : test.policies) world.add(id, code);
  // This has to come before the effects run: attenuate narrows the handle held in the store.
  if (test.handles_registered) world.register_handles();

  // The effects are applied once per world, as a second call would meet changed state. After a
  // first attenuate has dropped "write", for instance, the same policy would remove nothing and
  // its "+" would turn into "-".
  const EnforcementOutcome outcome = world.apply();
  EXPECT_EQ(summary(outcome), test.outcome);
  EXPECT_EQ(event_summary(*world.publisher), test.events);

  // The invariants every outcome keeps.
  EXPECT_LE(outcome.terminal.has_value() + outcome.approval_gate.has_value() + outcome.downgrade.has_value(), 1);
  // Both may be absent together: the permit check succeeded, but another deciding forbid, such as
  // a plain one or an escalate, kept the Deny.
  EXPECT_FALSE(outcome.downgrade && outcome.downgrade_refused);
  // A refusal means that no granting permit was found or that the check failed, so there is no
  // permit to list beside it.
  EXPECT_TRUE(outcome.granting_permits.empty() || !outcome.downgrade_refused);
  // Attenuate runs only once the permit check has passed. A refused downgrade therefore leaves the
  // run's scope alone, as in the row AttenuateRefusedDowngradeSkipsTheEffect.
  EXPECT_TRUE(!outcome.downgrade_refused || outcome.attenuations.empty());
}

// The reason the response carries for an outcome, by the pipeline's precedence.
std::string expected_reason(const EnforcementOutcome& outcome) {
  // An outcome can hold a terminal effect and a refusal at once, as in the row
  // TerminalKeepsTheRefusal. The terminal effect speaks for the response then.
  if (outcome.terminal) return outcome.terminal->reason;
  // The gate also comes before the refusal: r1 beside o1 without a permit has both, and the
  // response tells of the approval.
  if (outcome.approval_gate) return outcome.approval_gate->reason;
  if (outcome.downgrade) return outcome.downgrade->reason;
  if (outcome.downgrade_refused) {
    // The dispatcher stores code and text apart, and the response joins them. For
    // no_granting_permit this gives "Downgrade to Allow refused (no_granting_permit): no permit
    // grants this request, ...".
    return "Downgrade to Allow refused (" + std::string(outcome.downgrade_refused->code) +
           "): " + outcome.downgrade_refused->reason;
  }
  // Reached when no effect settled the result, for example with an escalate alone or with a
  // downgrade blocked by a plain forbid.
  return "Policy evaluation completed";
}

// The same case end to end: the outcome of a twin world (checked above)
// settles the decision, the reason and the details, and the effects' events
// come before the decision event.
TEST_P(DispatchTable, ThroughAuthorize) {
  const DispatchCase& test = GetParam();
  EffectsWorld twin(test.world);
  EffectsWorld world(test.world);
  // Both worlds get the same policies in the same order and the same handles. A difference between
  // them would show up below as a false mismatch.
  for (EffectsWorld* w : {&twin, &world}) {
    for (const auto& [id, code] : test.policies) w->add(id, code);
    if (test.handles_registered) w->register_handles();
  }
  const EnforcementOutcome outcome = twin.apply();
  // Stops here if the twin is off, because everything after this takes its outcome as the expected
  // value.
  ASSERT_EQ(summary(outcome), test.outcome);

  const AuthorizationResponse response = world.authorize();
  EXPECT_EQ(response.decision, test.decision);
  EXPECT_EQ(response.reason, expected_reason(outcome));
  const json::Value* enforcement = response.details.find("enforcement");
  const std::optional<json::Value> expected_enforcement = enforcement_value(outcome);
  // Presence must agree on both sides before the values are compared. Once this holds, a non-null
  // pointer guarantees that the optional dereferenced below has a value.
  ASSERT_EQ(enforcement != nullptr, expected_enforcement.has_value());
  if (enforcement != nullptr) {
    EXPECT_EQ(*enforcement, *expected_enforcement);
  }
  // The terminal effect carries quarantine data only in some outcomes, so both levels are tested
  // before the data is used.
  const bool quarantined = outcome.terminal && outcome.terminal->quarantine;
  EXPECT_EQ(response.details.find("quarantine") != nullptr, quarantined);
  if (quarantined) {
    EXPECT_EQ(*response.details.find("quarantine"), quarantine_value(*outcome.terminal->quarantine));
  }

  const json::Value* approval_id = response.details.find("approval_request_id");
  // An approval is filed only for an outcome that is still waiting for a human. A terminal effect
  // has already decided, so no id may appear beside one.
  EXPECT_EQ(approval_id != nullptr, outcome.approval_gate.has_value() && !outcome.terminal);
  if (approval_id != nullptr) {
    // The id is not known in advance, so the test looks it up in the approvals map. This shows
    // that the id handed to the caller leads to a request really on file.
    const auto filed = world.service->approvals->get(approval_id->as_string());
    ASSERT_TRUE(filed);
    EXPECT_EQ(filed->reason, outcome.approval_gate->reason);
    const json::Value* escalation_required = response.details.find("escalation_required");
    ASSERT_NE(escalation_required, nullptr);
    EXPECT_EQ(*escalation_required, json::Value(true));
  }

  Texts events = test.events;
  // Appended last, which checks that the effects announce themselves before the decision does.
  events.push_back("policy_decision_made:");
  EXPECT_EQ(event_summary(*world.publisher), events);
  // Held by value in a local variable, because the reference taken next points into this vector.
  const auto published = world.publisher->events();
  // Throws if the last event holds another payload type, which fails the test.
  const auto& decision = std::get<lineage::PolicyDecisionMade>(published.back().payload);
  EXPECT_EQ(decision.decision, test.decision);
  // The event must repeat the response's reason word for word, so that the published record and
  // the caller's answer agree.
  EXPECT_EQ(decision.reason, response.reason);
}

// The row's name replaces the numeric suffix, giving names such as
// Cases/DispatchTable.OutcomeAndEvents/EscalateAlone. Each row is run by both parameterized tests
// above.
INSTANTIATE_TEST_SUITE_P(Cases, DispatchTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DispatchCase>& info) { return info.param.name; });

TEST(EnforcementDispatcher, MessagesNameThePolicyAndTheEffect) {
  EffectsWorld world;
  world.add("o1", forbid(kObserve));
  world.add("p", kPermit);
  EnforcementOutcome outcome = world.apply();
  ASSERT_TRUE(outcome.downgrade);
  EXPECT_EQ(*outcome.downgrade, (EffectNotice{"o1",
                                              "Cedar Deny downgraded to Allow (monitor mode) by policy o1 "
                                              "(enforcement_effect=observe)",
                                              EnforcementEffect::Observe}));
  // The same policy leaves two notices with different texts: one for the downgrade and one for the
  // observation, which is recorded whether or not the downgrade holds.
  EXPECT_EQ(outcome.observations, (std::vector<EffectNotice>{
                                      {"o1", "Agent action observed (monitor mode) by policy o1 "
                                             "(enforcement_effect=observe)",
                                       EnforcementEffect::Observe}}));

  // A fresh world without the permit, so the same observe policy now meets the refusal.
  EffectsWorld refusing;
  refusing.add("o1", forbid(kObserve));
  outcome = refusing.apply();
  // The reason here lacks the "Downgrade to Allow refused (...)" opening, which belongs to the
  // response. The code is a field of its own, so callers need not parse the text.
  EXPECT_EQ(outcome.downgrade_refused,
            (DowngradeRefusal{"o1",
                              "no permit grants this request, so policy o1 is not the sole reason for the Cedar "
                              "Deny; downgrade to Allow refused (fail-closed)",
                              kNoGrantingPermit, EnforcementEffect::Observe}));
}

TEST(EnforcementDispatcher, GateAndAttenuateDowngradeMessages) {
  EffectsWorld gating;
  gating.add("r1", forbid(kApproval));
  // This world has no permit, yet the gate stands: asking for approval grants nothing, so the
  // permit check is not needed for it.
  EXPECT_EQ(gating.apply().approval_gate,
            (EffectNotice{"r1", "Action gated for human approval by policy r1 (enforcement_effect=require_approval)",
                          EnforcementEffect::RequireApproval}));

  // Attenuate needs the store and a registered handle to narrow. Without them it would fail, and
  // there would be no downgrade whose message could be checked.
  EffectsWorld narrowing({.run_handles = true});
  narrowing.register_handles();
  narrowing.add("a1", forbid(kDropWrite));
  narrowing.add("p", kPermit);
  EXPECT_EQ(narrowing.apply().downgrade,
            (EffectNotice{"a1",
                          "Cedar Deny downgraded to Allow (run scope narrowed) by policy a1 "
                          "(enforcement_effect=attenuate)",
                          EnforcementEffect::Attenuate}));
}

TEST(EnforcementDispatcher, UndeterminablePermitsRefuseWithTheErrorAndSkipAttenuate) {
  EffectsWorld world({.run_handles = true});
  world.register_handles();
  world.add("a1", forbid(kDropWrite));
  world.add("p", kPermit);
  const AuthorizationRequest request = world.request();
  // The evaluation uses the intact request, so a1 has really decided the Deny. Only the later
  // permit check gets the context that cannot be taken, which isolates the failure to that step.
  const PolicyEvaluation evaluation = world.evaluate(request);
  // A context Cedar cannot take (an escape form it refuses) makes the
  // permit-only evaluation fail.
  const json::Value bad_context = parse_json(R"({"tenant_id": "default", "x": {"__expr": "1 + 1"}})");
  // The dispatcher is called directly because the evaluation and the context must come from
  // different inputs here. The temporary EffectTarget lives until the call returns.
  const EnforcementOutcome outcome =
      apply_enforcement_effects(world.parts(), world.service->policy_evaluator->snapshot(),
                                EffectTarget(request, world).on(), evaluation, bad_context,
                                world.principal_attributes, request.principal);

  ASSERT_TRUE(outcome.downgrade_refused);
  // A failed check has its own code, distinct from the one for a check that ran and found no
  // permit. Both keep the Deny.
  EXPECT_EQ(outcome.downgrade_refused->code, kPermitsUndetermined);
  // The refusal names attenuate as the candidate although the narrowing was never tried.
  EXPECT_EQ(outcome.downgrade_refused->effect, EnforcementEffect::Attenuate);
  const std::string& reason = outcome.downgrade_refused->reason;
  // Only the beginning and the end of the reason are compared, as the middle is Cedar's own error
  // text.
  EXPECT_TRUE(reason.starts_with("the permits that would have allowed could not be determined (Cedar policy "
                                 "evaluation error: Context creation error: "))
      << reason;
  EXPECT_TRUE(reason.ends_with("), so their obligations cannot be attached; downgrade to Allow by policy a1 "
                               "refused (fail-closed)"))
      << reason;
  // An effect that did not run leaves no entry, unlike one that ran and failed, which would be
  // listed as not narrowed.
  EXPECT_TRUE(outcome.attenuations.empty());
  EXPECT_FALSE(outcome.downgrade);
  EXPECT_EQ(world.tools_of(kHandleId), (Texts{"search", "write", "delete"}));  // not narrowed
}

// The permit p passes the check, so a1 runs and narrows the run; the plain forbid f then keeps the
// Deny. The narrowing is not rolled back, so a denied request can still leave the run with fewer
// tools.
TEST(EnforcementDispatcher, NarrowingStandsWhenTheDenyStands) {
  EffectsWorld world({.run_handles = true});
  world.register_handles();
  world.add("a1", forbid(kDropWrite));
  world.add("f", forbid(""));
  world.add("p", kPermit);
  const EnforcementOutcome outcome = world.apply();
  EXPECT_FALSE(outcome.downgrade);
  // Must stop the test on a mismatch, because the next line indexes the first element.
  ASSERT_EQ(outcome.attenuations.size(), 1U);
  EXPECT_TRUE(outcome.attenuations[0].narrowed);
  EXPECT_EQ(world.tools_of(kHandleId), (Texts{"search", "delete"}));
}

TEST(EnforcementDispatcher, PoliciesThatDecidedNothingAreNotCandidates) {
  // An observe policy that did not fire, and an effect on a permit, do nothing.
  EffectsWorld world;
  // The condition is false, so this forbid is no part of the Deny. If it counted, the summary
  // would hold "obs:[o1]".
  world.add("o1", R"(@enforcement_effect("observe") forbid(principal, action, resource) when { false };)");
  // An effect annotation on a permit that does not apply must not end the run, so no terminal
  // effect may show up.
  world.add("t1", R"(@enforcement_effect("terminate") permit(principal, action, resource) when { false };)");
  // Supplies the Deny. Without it the test would not show that the two policies above are passed
  // over while a forbid really decides.
  world.add("f", forbid(""));
  EXPECT_EQ(summary(world.apply()), "");
  // Policies that decided nothing are not announced either, so the publisher stays empty.
  EXPECT_EQ(world.publisher->size(), 0U);
}

}  // namespace
}  // namespace halvern
