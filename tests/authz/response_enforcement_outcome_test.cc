// How an enforcement outcome settles the decision and shows in the response:
// the precedence of its parts, the approval and granting-permit steps of the
// completion, and the "quarantine" and "enforcement" details.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "authorize_fixture.h"
#include "authz/effects/enforcement_stage.h"
#include "authz/response/decision_completion.h"
#include "authz/response/decision_details.h"
#include "authz/response/enforcement_details.h"
#include "authz/service_parts.h"

namespace halvern {
namespace {

using testing_support::request_from;
using testing_support::TestService;
using authz::internal::completion_parts;
using testing_support::text_of;

EffectNotice notice(std::string id, EnforcementEffect effect, std::string reason) {
  // The notice's reason is passed in whole, because the code under test shows it word for word as
  // the decision's reason and in the details.
  return EffectNotice{.policy_id = std::move(id), .reason = std::move(reason), .effect = effect};
}

TerminalEffectOutcome terminate(std::string id) {
  // The id is copied and not moved, since the reason below still reads it and designated
  // initializers are evaluated in order.
  return TerminalEffectOutcome{.policy_id = id, .decision = Decision::Terminate,
                               .reason = "Execution terminated by policy " + id,
                               .deny_code = "policy_terminate", .effect = EnforcementEffect::Terminate};
}

DowngradeRefusal refusal(std::string id) {
  // The id is copied here too, as the reason is built from it afterwards. The code ends up in
  // parentheses in the decision's reason, and in the details it is the enforcement reason, with
  // this long text as detail.
  return DowngradeRefusal{.policy_id = id,
                          .reason = "no permit grants this request, so policy " + id +
                                    " is not the sole reason for the Cedar Deny; downgrade to Allow refused "
                                    "(fail-closed)",
                          .code = kNoGrantingPermit,
                          .effect = EnforcementEffect::Observe};
}

// The golden texts below spell these reasons out in full, so a change to one of the three notices
// needs the same change there.
const EffectNotice kGate =
    notice("gate", EnforcementEffect::RequireApproval,
           "Action gated for human approval by policy gate (enforcement_effect=require_approval)");
const EffectNotice kDowngrade =
    notice("watch", EnforcementEffect::Observe,
           "Cedar Deny downgraded to Allow (monitor mode) by policy watch (enforcement_effect=observe)");
const EffectNotice kEscalation =
    notice("esc", EnforcementEffect::Escalate,
           "Agent action escalated to SOC/HITL by policy esc (enforcement_effect=escalate)");

// intent_failed chooses both the flag and the reason that the evaluation starts with; decision and
// reason are what must stand after settling.
struct PrecedenceCase {
  const char* name;
  EnforcementOutcome outcome;
  bool intent_failed;
  Decision decision;
  std::string reason;
};

TEST(FinalDecision, FollowsTheOutcomeByPrecedence) {
  // This is the evaluation's own reason. It survives when the outcome holds nothing that decides,
  // as with the escalation notice alone.
  const std::string evaluated = "Policy evaluation completed";
  const std::string intent_failed = "Intent validation failed: Intent objective cannot be empty";
  // A terminal effect or an approval gate wins over a refused downgrade. A downgrade turns the
  // Deny into Allow, while a refusal keeps the Deny but replaces its reason, putting the code
  // first: "Downgrade to Allow refused (no_granting_permit): ...".
  const std::vector<PrecedenceCase> cases = {
      {"nothing", {}, false, Decision::Deny, evaluated},
      {"notices only", {.escalations = {kEscalation}}, false, Decision::Deny, evaluated},
      {"terminal over refusal", {.terminal = terminate("t"), .downgrade_refused = refusal("w")}, false,
       Decision::Terminate,
       "Execution terminated by policy t"},
      {"gate over refusal", {.approval_gate = kGate, .downgrade_refused = refusal("w")}, false, Decision::Deny,
       kGate.reason},
      {"downgrade", {.downgrade = kDowngrade, .granting_permits = {"p"}}, false, Decision::Allow, kDowngrade.reason},
      {"refusal", {.downgrade_refused = refusal("w")}, false, Decision::Deny,
       "Downgrade to Allow refused (no_granting_permit): " + refusal("w").reason},
      // A failed intent's Deny is never downgraded; stricter outcomes stand.
      {"failed intent, downgrade", {.downgrade = kDowngrade, .granting_permits = {"p"}}, true, Decision::Deny,
       intent_failed},
      {"failed intent, terminal", {.terminal = terminate("t")}, true, Decision::Terminate,
       "Execution terminated by policy t"},
  };
  for (const PrecedenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    PipelineRecord record;
    // Each case starts from a Deny of the evaluation, so an Allow at the end can only come from
    // the downgrade.
    record.evaluation.decision = Decision::Deny;
    record.evaluation.reason = c.intent_failed ? intent_failed : evaluated;
    record.evaluation.intent_failed = c.intent_failed;
    record.outcome = c.outcome;
    // Settling reads the evaluation and the outcome, writes the record's decision and reason, and
    // may also change the outcome itself, as checked below.
    settle_final_decision(record);
    EXPECT_EQ(record.decision, c.decision);
    EXPECT_EQ(record.reason, c.reason);
    // After a failed intent the downgrade and its granting permits must be gone from the record.
    // Completion reads the same outcome later, and would otherwise describe an Allow and add the
    // permits' obligations to a Deny.
    if (c.intent_failed) {
      EXPECT_FALSE(record.outcome.downgrade);
      EXPECT_TRUE(record.outcome.granting_permits.empty());
    }
  }
}

TEST(FinalDecision, AnAllowOfTheEvaluationNeverReachesTheEffects) {
  TestService test;
  // The terminate effect stands on a permit. As the evaluation already allows the request, the
  // annotation changes nothing and no enforcement details are written.
  test.add_policy("allow", R"j(@enforcement_effect("terminate") permit(principal, action, resource);)j");
  const auto response = test.decide(request_from(R"j({"principal":"User::\"u1\"","action":"Action::\"read\"",)j"
                                                 R"j("resource":"Document::\"d1\"","context":{}})j"));
  EXPECT_EQ(response.decision, "Allow");
  EXPECT_EQ(response.reason, "Policy evaluation completed");
  EXPECT_FALSE(response.details.find("enforcement"));
}

// An empty enforcement text stands for no value at all, not for an empty object.
struct EnforcementCase {
  const char* name;
  EnforcementOutcome outcome;
  const char* enforcement;  // empty: no "enforcement" key
};

TEST(EnforcementDetails, GoldenTexts) {
  // The deny code, not the long reason, is what the enforcement object shows as its reason:
  // "sever_subtree" here.
  TerminalEffectOutcome severed{.policy_id = "cut", .decision = Decision::SeverSubtree,
                                .reason = "Sub-agent spawn tree severed by policy cut",
                                .sever = SeverDetail{.descendants_severed = 2,
                                                     .root_run_handle_id =
                                                         Uuid::parse("aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa").value(),
                                                     .severed = true},
                                .deny_code = "sever_subtree", .effect = EnforcementEffect::SeverSubtree};
  // The copy differs only in its sever detail, which is replaced as a whole. The handle id is
  // therefore gone, severed and the count fall back to false and 0, and sever_failure is written
  // in their company.
  TerminalEffectOutcome unsevered = severed;
  unsevered.sever = SeverDetail{.failure = kNoRunHandleStore};
  // lift_required is set here so that the combined case below can show which part of the object it
  // came from.
  TerminalEffectOutcome revoked{.policy_id = "rv", .decision = Decision::Revoke, .reason = "r", .deny_code = "revoke",
                                .lift_required = true, .effect = EnforcementEffect::Revoke};
  // When terminal and refusal meet, the refusal overwrites effect, severity, reason and policy_id
  // in their places, so revoke gives way to observe with severity 0. It does not write
  // lift_required, so the true from the revoke stays, and its class and detail follow at the end.
  // Granting permits alone produce nothing. Escalations are listed twice, as side_effects with
  // effect and class, and again as escalations with only id and reason.
  const std::vector<EnforcementCase> cases = {
      {"empty", {}, ""},
      {"granting permits alone", {.granting_permits = {"p"}}, ""},
      {"escalation",
       {.escalations = {kEscalation}},
       R"j({"side_effects":[{"effect":"escalate","class":"side_effect","policy_id":"esc","reason":"Agent action )j"
       R"j(escalated to SOC/HITL by policy esc (enforcement_effect=escalate)"}],"escalations":[{"policy_id":"esc",)j"
       R"j("reason":"Agent action escalated to SOC/HITL by policy esc (enforcement_effect=escalate)"}]})j"},
      {"terminate", {.terminal = terminate("t")},
       R"j({"effect":"terminate","severity":1,"reason":"policy_terminate","lift_required":false,"policy_id":"t"})j"},
      {"severed", {.terminal = severed},
       R"j({"effect":"sever_subtree","severity":3,"reason":"sever_subtree","lift_required":false,"policy_id":"cut",)j"
       R"j("severed":true,"descendants_severed":2,"root_run_handle_id":"aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa"})j"},
      {"sever failed", {.terminal = unsevered},
       R"j({"effect":"sever_subtree","severity":3,"reason":"sever_subtree","lift_required":false,"policy_id":"cut",)j"
       R"j("severed":false,"descendants_severed":0,"sever_failure":"no_run_handle_store"})j"},
      {"terminal and refusal: the refusal takes the terminal part's places",
       {.terminal = revoked, .downgrade_refused = refusal("w")},
       R"j({"effect":"observe","severity":0,"reason":"no_granting_permit","lift_required":true,"policy_id":"w",)j"
       R"j("class":"downgrade_refused","detail":"no permit grants this request, so policy w is not the sole reason )j"
       R"j(for the Cedar Deny; downgrade to Allow refused (fail-closed)"})j"},
      {"gate", {.approval_gate = kGate},
       R"j({"effect":"require_approval","class":"gate","severity":0,"policy_id":"gate","reason":"Action gated for )j"
       R"j(human approval by policy gate (enforcement_effect=require_approval)"})j"},
      {"downgrade with observations and attenuations",
       {.downgrade = kDowngrade,
        .granting_permits = {"p"},
        .observations = {kDowngrade},
        .attenuations = {AttenuationOutcome{.policy_id = "narrow", .reason = "Run scope narrowed",
                                            .descendants_affected = 1, .narrowed = true}}},
       R"j({"effect":"observe","class":"allow_downgrade","severity":0,"policy_id":"watch","reason":"Cedar Deny )j"
       R"j(downgraded to Allow (monitor mode) by policy watch (enforcement_effect=observe)","observations":)j"
       R"j([{"effect":"observe","class":"allow_downgrade","policy_id":"watch","reason":"Cedar Deny downgraded to )j"
       R"j(Allow (monitor mode) by policy watch (enforcement_effect=observe)"}],"attenuations":[{"effect":)j"
       R"j("attenuate","class":"allow_downgrade","policy_id":"narrow","reason":"Run scope narrowed","narrowed":true,)j"
       R"j("descendants_affected":1}]})j"},
  };
  for (const EnforcementCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The result is optional; an absent one is mapped to the empty string so that it can be
    // compared with the case's text.
    const auto value = enforcement_value(c.outcome);
    EXPECT_EQ(value ? text_of(*value) : std::string(), c.enforcement);
  }
}

TEST(EnforcementDetails, AQuarantineWritesItsDetailWithNullsForWhatIsNotANumber) {
  // JSON has no way to write NaN, so a score or feature value that is not a number must come out
  // as null and leave the document parseable.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Each feature is given by position: name, value, baseline median, baseline p95 and
  // contribution. The whole numbers of the second one are still written as 0.0, since the fields
  // are floating point.
  QuarantineDetail detail{.reason = "Quarantine forbid policy q fired",
                          .contributing_features = {{"rate", 2.5, 1.0, 2.0, 0.25}, {"odd", nan, 0, 0, 0}},
                          .policy_id = "q",
                          .anomaly_score = nan};
  EXPECT_EQ(text_of(quarantine_value(detail)),
            R"j({"reason":"Quarantine forbid policy q fired","anomaly_score":null,"contributing_features":[{"name":)j"
            R"j("rate","value":2.5,"baseline_median":1.0,"baseline_p95":2.0,"contribution":0.25},{"name":"odd",)j"
            R"j("value":null,"baseline_median":0.0,"baseline_p95":0.0,"contribution":0.0}],"model_version":null,)j"
            R"j("policy_id":"q"})j");
  // With an id set, model_version changes from null to its text; a finite score is likewise
  // written as a number.
  detail.model_version = Uuid::parse("bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb").value();
  detail.anomaly_score = 0.9;
  EXPECT_NE(text_of(quarantine_value(detail)).find(R"j("anomaly_score":0.9,)j"), std::string::npos);
  EXPECT_NE(text_of(quarantine_value(detail)).find(R"j("model_version":"bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb")j"),
            std::string::npos);
  // Quarantine ranks between terminate, shown with severity 1 above, and sever_subtree with 3.
  EXPECT_EQ(effect_severity(EnforcementEffect::Quarantine), 2u);
}

// A record as the stages leave it before completion, with one listed result.
PipelineRecord decided_record(EnforcementOutcome outcome) {
  // The policies member is left unset; a test that needs the stored policies fills it in after
  // this returns.
  PipelineRecord record;
  // A fixed execution id lets a test tell the record's id from one carried by the request.
  record.execution_id = "exec_fixed";
  record.context = json::Value(json::Object{});
  record.evaluation.decision = Decision::Deny;
  record.evaluation.reason = "Policy evaluation completed";
  // The one listed policy appears both here and in policy_results, so a test can see whether
  // completion extends either list.
  record.evaluation.evaluation.policies_evaluated = {"listed"};
  record.evaluation.evaluation.policy_results = {
      PolicyResult{.label = PolicyLabel::of("listed", std::nullopt),
                   .applicable = true,
                   .decision = Decision::Deny,
                   .reason = "Policy evaluated"}};
  record.outcome = std::move(outcome);
  // The outcome must be in the record before it is settled; settling first would leave the
  // evaluation's Deny and reason in place whatever the outcome says.
  settle_final_decision(record);
  return record;
}

AuthorizationRequest plain_request() {
  // The request has a request id but no execution id, which the approval test relies on.
  return request_from(R"j({"principal":"Agent::\"a1\"","action":"Action::\"read\"","resource":"Document::\"d1\"",)j"
                      R"j("request_id":"req-1","context":{}})j");
}

TEST(DecisionCompletion, AnApprovalGateFilesAnApprovalRequest) {
  TestService test;
  // The gate decides while the escalation only adds a notice, so the details must show both.
  PipelineRecord record = decided_record({.approval_gate = kGate, .escalations = {kEscalation}});
  const AuthorizationResponse response = complete_decision(completion_parts(*test.service), plain_request(), record);
  EXPECT_EQ(response.decision, "Deny");
  EXPECT_EQ(response.reason, kGate.reason);
  // The response takes its execution id from the record, whereas the filed approval below does
  // not.
  EXPECT_EQ(response.execution_id, "exec_fixed");
  // The approval's id is new on each run. It is read from the details, used to look up the filed
  // request, and later replaced by "ID" so that the rest can be compared as fixed text.
  const std::string id(response.details.find("approval_request_id")->as_string());
  const auto filed = test.service->approvals->get(id);
  ASSERT_TRUE(filed);
  EXPECT_EQ(filed->reason, kGate.reason);
  EXPECT_FALSE(filed->execution_id);  // the request's own, which it lacks
  EXPECT_TRUE(filed->intent.is_null());
  std::string text = text_of(response.details);
  text.replace(text.find(id), id.size(), "ID");
  // The comparison starts at the intent key, as this test is about what follows it. Inside
  // enforcement the escalation lists come before the gate's own keys.
  EXPECT_EQ(text.substr(text.find(R"j("intent":null)j")),
            R"j("intent":null,"escalation_required":true,"approval_request_id":"ID","enforcement":{"side_effects":)j"
            R"j([{"effect":"escalate","class":"side_effect","policy_id":"esc","reason":"Agent action escalated to )j"
            R"j(SOC/HITL by policy esc (enforcement_effect=escalate)"}],"escalations":[{"policy_id":"esc","reason":)j"
            R"j("Agent action escalated to SOC/HITL by policy esc (enforcement_effect=escalate)"}],"effect":)j"
            R"j("require_approval","class":"gate","severity":0,"policy_id":"gate","reason":"Action gated for human )j"
            R"j(approval by policy gate (enforcement_effect=require_approval)"}})j");

  // A terminal effect leaves the gate unfiled.
  PipelineRecord ended = decided_record({.terminal = terminate("t"), .approval_gate = kGate});
  // The same service is used again, so the count of 1 below is the first request alone: the second
  // record had a gate too, but added nothing.
  const AuthorizationResponse terminated = complete_decision(completion_parts(*test.service), plain_request(), ended);
  EXPECT_EQ(terminated.decision, "Terminate");
  EXPECT_FALSE(terminated.details.find("approval_request_id"));
  EXPECT_EQ(test.service->approvals->size(), 1u);
}

TEST(DecisionCompletion, ADowngradedAllowCarriesTheGrantingPermitsObligations) {
  TestService test;
  test.add_policy("listed", R"j(@obligate_redact("ssn") permit(principal, action, resource);)j", "Listed");
  test.add_policy("extra", R"j(@obligate_max_items("3") permit(principal, action, resource);)j", "Extra");
  // The three ids cover three situations: "listed" already has a result in the record, "extra" is
  // stored but has none, and "gone" is not stored at all.
  PipelineRecord record =
      decided_record({.downgrade = kDowngrade, .granting_permits = {"listed", "extra", "gone"}});
  // The snapshot is taken after both policies were added, so that it holds them; completion finds
  // the permits' names and obligations there.
  record.policies.emplace(test.service->policy_evaluator->snapshot());
  const AuthorizationResponse response = complete_decision(completion_parts(*test.service), plain_request(), record);
  EXPECT_EQ(response.decision, "Allow");
  // The listed result keeps its decision Deny and only gains its obligations, with no second
  // entry. The other two are appended as Allow with applicable false. Only "extra" has a name and
  // obligations, as "gone" cannot be found in the snapshot and is written with its id alone.
  EXPECT_EQ(text_of(*response.details.find("policy_results")),
            R"j([{"policy_id":"listed","applicable":true,"decision":"Deny","reason":"Policy evaluated",)j"
            R"j("evaluation_time_ms":0,"obligations":{"redact":["ssn"]}},{"policy_id":"extra","policy_name":"Extra",)j"
            R"j("applicable":false,"decision":"Allow","reason":"Permit satisfied; Cedar Deny downgraded to Allow )j"
            R"j(by a monitor-mode forbid","evaluation_time_ms":0,"obligations":{"max_items":3}},)j"
            R"j({"policy_id":"gone",)j"
            R"j("applicable":false,"decision":"Allow","reason":"Permit satisfied; Cedar Deny downgraded to Allow )j"
            R"j(by a monitor-mode forbid","evaluation_time_ms":0}])j");
  // The top level joins the obligations of the granting permits: redact from "listed" and
  // max_items from "extra", the latter turned from the text "3" into a number.
  EXPECT_EQ(text_of(*response.details.find("obligations")), R"j({"redact":["ssn"],"max_items":3})j");
  // The lineage event keeps to the policies the evaluation reported; permits appended to the
  // results for the downgrade do not enter it.
  EXPECT_EQ(testing_support::decision_payload(test.events().at(0)).policies_evaluated,
            std::vector<std::string>{"listed"});
}

TEST(DecisionCompletion, AQuarantineShowsBeforeTheEnforcement) {
  TestService test;
  // The three reasons differ on purpose: the detail's goes into the quarantine object and the deny
  // code into enforcement, while "Agent quarantined" appears in neither.
  TerminalEffectOutcome quarantine{.policy_id = "q", .decision = Decision::Quarantine, .reason = "Agent quarantined",
                                   .quarantine = QuarantineDetail{.reason = "Quarantine forbid policy q fired",
                                                                  .policy_id = "q", .anomaly_score = 0.5},
                                   .deny_code = "quarantine", .lift_required = true,
                                   .effect = EnforcementEffect::Quarantine};
  PipelineRecord record = decided_record({.terminal = quarantine});
  const AuthorizationResponse response = complete_decision(completion_parts(*test.service), plain_request(), record);
  EXPECT_EQ(response.decision, "Quarantine");
  const std::string text = text_of(response.details);
  // The features list is written as [] and the model version as null when unset, so both keys are
  // present in either case. The quarantine object comes directly before enforcement.
  EXPECT_EQ(text.substr(text.find(R"j("intent":null)j")),
            R"j("intent":null,"quarantine":{"reason":"Quarantine forbid policy q fired","anomaly_score":0.5,)j"
            R"j("contributing_features":[],"model_version":null,"policy_id":"q"},"enforcement":{"effect":)j"
            R"j("quarantine","severity":2,"reason":"quarantine","lift_required":true,"policy_id":"q"}})j");
}

}  // namespace
}  // namespace halvern

namespace halvern {
namespace {

TEST(FailedIntentEndToEnd, AMonitorModeForbidCannotTurnAFailedIntentsDenyIntoAllow) {
  TestService test;
  // The permit is needed for the first half of the test: without a permit that grants the request,
  // the downgrade would be refused.
  test.add_policy("allow", "permit(principal, action, resource);");
  // In Cedar a matching forbid overrides a permit, so the evaluation denies even though "allow"
  // matches, and only the observe effect can lift that.
  test.add_policy("watch", R"(@enforcement_effect("observe") forbid(principal, action, resource);)");
  // The text stays open at the end so that one request can be closed as it is and again with an
  // intent added.
  const std::string request = R"({"principal":"User::\"u1\"","action":"Action::\"read\"",)"
                              R"("resource":"Document::\"d1\"","context":{})";

  // Without an intent the observe policy's forbid is downgraded: a permit grants alone.
  EXPECT_EQ(test.decide(request_from(request + "}")).decision, "Allow");

  // With an intent that fails validation the Deny stands; the notice remains.
  const auto response = test.decide(request_from(request + R"(,"intent":{"objective":"","category":"research"}})"));
  EXPECT_EQ(response.decision, "Deny");
  // The empty objective is what fails the validation, and its reason stands instead of the
  // downgrade's.
  EXPECT_EQ(response.reason, "Intent validation failed: Intent objective cannot be empty");
  EXPECT_FALSE(response.details.find("obligations"));
  const json::Value* enforcement = response.details.find("enforcement");
  ASSERT_TRUE(enforcement);
  // The observation says "observed" and not "downgraded to Allow", and no top-level effect is
  // written: the forbid is still reported, but as something that did not change the decision.
  EXPECT_EQ(text_of(*enforcement),
            R"j({"observations":[{"effect":"observe","class":"allow_downgrade","policy_id":"watch","reason":)j"
            R"j("Agent action observed (monitor mode) by policy watch (enforcement_effect=observe)"}]})j");
}

}  // namespace
}  // namespace halvern
