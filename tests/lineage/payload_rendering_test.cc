// Golden texts of every payload type, the value forms (doubles, times, text
// escapes) and the times that cannot be written.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "lineage/payload.h"
#include "platform/time.h"

namespace halvern::lineage {
namespace {

// Compares rendered payloads with the exact JSON text expected, byte for byte, including member
// order and which members are left out. One table holds a sample of each event type in enum order,
// and smaller tables cover default records, doubles, times and text escapes. Valid cases mostly go
// through render_lineage_payload, which returns the text or an error; the failure and append tests
// call serialize_lineage_payload to see what happens to a buffer that already has content. The
// small helpers first build times, ids and nested JSON for those tables. This one parses RFC 3339
// text and expects it to be valid.
UtcTime at(std::string_view rfc3339) { return parse_rfc3339(rfc3339).value(); }

// The two arguments are the high and low 64 bits, so this one is written as
// 123e4567-e89b-12d3-a456-426614174000.
constexpr Uuid kAgentUuid = Uuid::from_u128(0x123E4567E89B12D3, 0xA456426614174000);
// Mostly zero digits, to show that each group is padded to full width: it must come out as
// 00000000-0000-4000-8000-0000000000ff.
constexpr Uuid kOtherUuid = Uuid::from_u128(0x0000000000004000, 0x80000000000000FF);

// Builds a payload by the position of its variant alternative. The notice events need this because
// one record type serves three of them, so the record alone cannot say which event is meant.
template <std::size_t Index, class Record>
LineagePayload at_index(Record record) {
  return LineagePayload(std::in_place_index<Index>, std::move(record));
}

GovernanceNotice notice() { return {.tenant_id = "t1", .agent_id = "a1", .policy_id = "p1", .reason = "r"}; }

json::Value delegation_scope() {
  json::Object object;
  object.set("tools", json::Array{json::Value("a")});
  return object;
}

// Holds a boolean, a negative integer and a double, in an order that is not alphabetical; the
// expected text keeps the order in which they were set.
json::Value audit_row() {
  json::Object object;
  object.set("ok", true);
  object.set("n", -3);
  object.set("x", 1.5);
  return object;
}

// One row of the golden table: the event type's name, a sample payload and the exact text it must
// render to.
struct GoldenCase {
  std::string name;
  LineagePayload payload;
  std::string expected;
};

// Builds the rows in the order of the event types, since the test compares each row's position
// with its payload's variant index. A new type needs its row at the matching place. Fields a row
// leaves unset are part of the check too: the expected text shows whether their defaults are
// written or dropped.
std::vector<GoldenCase> golden_cases() {
  using T = LineageEventType;
  std::vector<GoldenCase> cases;
  // The principal's role and name are set here and appear; a default record drops both but keeps
  // the type and id even when they are empty.
  cases.push_back({"execution_started",
                   ExecutionStarted{.principal = {.principal_type = "agent", .id = "a1", .role = "planner", .name = "P"},
                                    .intent_category = "research",
                                    .intent_provenance = IntentProvenance::PluginDerived,
                                    .depth = 2},
                   R"({"principal":{"principal_type":"agent","id":"a1","role":"planner","name":"P"},)"
                   R"("intent_category":"research","intent_provenance":"plugin_derived","depth":2})"});
  // A duration of 0 that has been set is still written, so zero is not taken to mean absent here.
  cases.push_back({"tool_call_observed",
                   ToolCallObserved{.tool = {.resource_type = "tool", .identifier = "search", .endpoint = "https://x/y"},
                                    .action = {.action = "invoke"},
                                    .decision = "Allow",
                                    .duration_ms = 0},
                   R"({"tool":{"resource_type":"tool","identifier":"search","endpoint":"https://x/y"},)"
                   R"("action":{"action":"invoke"},"decision":"Allow","duration_ms":0})"});
  // The resource has no endpoint, so that member is missing, whereas pii_redacted was not set
  // either and still appears as 0.
  cases.push_back({"api_request_observed",
                   ApiRequestObserved{.resource = {.resource_type = "api", .identifier = "payments"},
                                      .method = "POST",
                                      .path = "/v1/charges",
                                      .response_status = 404,
                                      .credential = LineageCredential{.secret_ref = "kv/stripe", .backend = "vault"},
                                      .fields_scrubbed = 3},
                   R"({"resource":{"resource_type":"api","identifier":"payments"},"method":"POST",)"
                   R"("path":"/v1/charges","response_status":404,)"
                   R"("credential":{"secret_ref":"kv/stripe","backend":"vault"},"fields_scrubbed":3,"pii_redacted":0})"});
  // The alignment flag and evaluation time are set to false and 0 and must appear. A default
  // record of this type leaves them out, so presence decides, not the value. The quotes inside the
  // entity texts come out escaped.
  cases.push_back({"policy_decision_made",
                   PolicyDecisionMade{.principal = R"(Agent::"a1")",
                                      .action = R"(Action::"read")",
                                      .resource = R"(Doc::"d1")",
                                      .decision = "Allow",
                                      .reason = "ok",
                                      .policies_evaluated = {"p1", "p2"},
                                      .determining_policy = "p1",
                                      .intent_aligned = false,
                                      .evaluation_ms = 0,
                                      .enforcement_point = "gateway"},
                   R"({"principal":"Agent::\"a1\"","action":"Action::\"read\"","resource":"Doc::\"d1\"",)"
                   R"("decision":"Allow","reason":"ok","policies_evaluated":["p1","p2"],"determining_policy":"p1",)"
                   R"("intent_aligned":false,"evaluation_ms":0,"enforcement_point":"gateway"})"});
  // The granted scope sets neither intents nor a parent run handle: the empty list is written as
  // [], the missing handle is dropped. Each allowed resource becomes an object with a matcher
  // member, not a bare string.
  cases.push_back({"agent_spawn_observed",
                   AgentSpawnObserved{.spawned_agent = {.principal_type = "agent", .id = "c1"},
                                      .spawner = {.principal_type = "agent", .id = "p1"},
                                      .child_execution_id = "exec_2",
                                      .delegation_scope = delegation_scope(),
                                      .granted_scope = GrantedScope{.allowed_tools = {"search"},
                                                                    .allowed_resources = {{"doc/*"}},
                                                                    .max_depth = 2,
                                                                    .time_budget_seconds = 60,
                                                                    .deadline = at("2025-01-02T03:04:05Z"),
                                                                    .depth = 1}},
                   R"({"spawned_agent":{"principal_type":"agent","id":"c1"},)"
                   R"("spawner":{"principal_type":"agent","id":"p1"},"child_execution_id":"exec_2",)"
                   R"("delegation_scope":{"tools":["a"]},"granted_scope":{"allowed_tools":["search"],)"
                   R"("allowed_resources":[{"matcher":"doc/*"}],"allowed_intents":[],"max_depth":2,)"
                   R"("time_budget_seconds":60,"deadline":"2025-01-02T03:04:05Z","depth":1}})"});
  // The outcome and the list of removed fields appear because they are filled; the default record
  // further down shows both dropped when empty, while the three numbers stay.
  cases.push_back({"execution_completed",
                   ExecutionCompleted{.duration_ms = 1500,
                                      .actions_taken = 4,
                                      .actions_denied = 1,
                                      .outcome = "success",
                                      .scrubbing_fields_removed = {"ssn"}},
                   R"({"duration_ms":1500,"actions_taken":4,"actions_denied":1,"outcome":"success",)"
                   R"("scrubbing_fields_removed":["ssn"]})"});
  cases.push_back({"execution_failed",
                   ExecutionFailed{.error = "boom",
                                   .policy_denied = true,
                                   .determining_policy = "p9",
                                   .pii_patterns_redacted = {"email"}},
                   R"({"error":"boom","policy_denied":true,"determining_policy":"p9",)"
                   R"("pii_patterns_redacted":["email"]})"});
  // The empty tool list is written, unlike some other lists that are dropped when empty. The plan
  // kind is set to something other than its default, which is "upfront".
  cases.push_back({"plan_observed", PlanObserved{.plan_kind = PlanKind::Incremental},
                   R"({"intended_tools":[],"plan_kind":"incremental"})"});
  // Every member in the expected text has a value set in the record, so this row fixes the names
  // and order of the full form.
  cases.push_back({"tls_terminate_observed",
                   TlsTerminateObserved{.sni = "api.example.com",
                                        .port = 443,
                                        .backend_label = "vault",
                                        .outcome = "terminated",
                                        .cache_hit = true,
                                        .vault_sign_latency_ms = 12,
                                        .client_to_upstream_bytes = 100,
                                        .upstream_to_client_bytes = 2048,
                                        .duration_ms = 30},
                   R"({"sni":"api.example.com","port":443,"backend_label":"vault","outcome":"terminated",)"
                   R"("cache_hit":true,"vault_sign_latency_ms":12,"client_to_upstream_bytes":100,)"
                   R"("upstream_to_client_bytes":2048,"duration_ms":30})"});
  // The server name is unset and dropped. The port is the largest a 16-bit number can hold, so a
  // signed 16-bit conversion would show up as a negative number.
  cases.push_back({"tls_handling_unavailable", TlsHandlingUnavailable{.port = 65535, .outcome = "unavailable"},
                   R"({"port":65535,"outcome":"unavailable"})"});
  // The largest unsigned 64-bit value must be written in full; going through a signed type would
  // turn it into -1, and through a double it would lose digits.
  cases.push_back({"ca_chain_rotated",
                   CaChainRotated{.backend_label = "vault",
                                  .new_chain_fingerprint = "sha256:ab",
                                  .leaf_cache_entries_purged = std::numeric_limits<std::uint64_t>::max()},
                   R"({"backend_label":"vault","new_chain_fingerprint":"sha256:ab",)"
                   R"("leaf_cache_entries_purged":18446744073709551615})"});
  // JSON has no form for NaN, so the score becomes null and the member stays. The feature numbers
  // run through the plain and exponent forms inside a nested list: 0.1 stays plain, 1e16 and 1e-7
  // do not.
  cases.push_back({"execution_quarantined",
                   ExecutionQuarantined{.policy_id = "q1",
                                        .anomaly_score = std::nan(""),
                                        .threshold = 2.0,
                                        .model_version = kAgentUuid,
                                        .contributing_features = {{.name = "rate",
                                                                   .value = 0.1,
                                                                   .baseline_median = 1e16,
                                                                   .baseline_p95 = 1e-7,
                                                                   .contribution = -2.5}},
                                        .reason = "anomalous"},
                   R"({"policy_id":"q1","anomaly_score":null,"threshold":2.0,)"
                   R"("model_version":"123e4567-e89b-12d3-a456-426614174000",)"
                   R"("contributing_features":[{"name":"rate","value":0.1,"baseline_median":1e16,)"
                   R"("baseline_p95":1e-7,"contribution":-2.5}],"reason":"anomalous"})"});
  // An all-zero id is still a value and is written out in full; it is not treated as an absent
  // member.
  cases.push_back({"execution_resumed",
                   ExecutionResumed{.quarantined_event_id = kOtherUuid, .lifted_by = Uuid{}, .lift_reason = "reviewed"},
                   R"({"quarantined_event_id":"00000000-0000-4000-8000-0000000000ff",)"
                   R"("lifted_by":"00000000-0000-0000-0000-000000000000","lift_reason":"reviewed"})"});
  // The received byte count is left unset and must still appear as 0 between its neighbours.
  cases.push_back({"llm_call_interrupted",
                   LlmCallInterrupted{.method = "POST",
                                      .host = "api.openai.com",
                                      .path = "/v1/chat",
                                      .bytes_sent = 10,
                                      .duration_ms = 5,
                                      .reason = "client gone",
                                      .disposition = InterruptDisposition::ProxyHardKill},
                   R"({"method":"POST","host":"api.openai.com","path":"/v1/chat","bytes_sent":10,)"
                   R"("bytes_received":0,"duration_ms":5,"reason":"client gone","disposition":"proxy_hard_kill"})"});
  // Neither killed_by nor was_active is set, so the text shows their defaults: "kill_signal" and
  // false.
  cases.push_back({"connect_tunnel_killed", ConnectTunnelKilled{.session_id = "s1", .reason = "kill"},
                   R"({"session_id":"s1","reason":"kill","killed_by":"kill_signal","was_active":false})"});
  // The provenance is not set here, yet it appears as "proxy_inferred", which is the record's
  // default.
  cases.push_back({"intent_inferred_observed",
                   IntentInferredObserved{.intent_objective = "summarize",
                                          .provider = LlmProvider::Anthropic,
                                          .extraction_path = "messages[0]",
                                          .body_bytes_inspected = 4096,
                                          .pii_scrubbed = true},
                   R"({"intent_objective":"summarize","intent_provenance":"proxy_inferred",)"
                   R"("provider":"anthropic","extraction_path":"messages[0]","body_bytes_inspected":4096,)"
                   R"("pii_scrubbed":true})"});
  // The two scopes have different shapes: the parent's effective scope ends with a depth, written
  // even when 0, and the attempted scope has none. The reason code is written in upper case,
  // unlike the violation kinds beside it.
  cases.push_back({"scope_violation_observed",
                   ScopeViolationObserved{
                       .parent_agent_id = kAgentUuid,
                       .attempted_scope = {.allowed_tools = {"shell"}, .allowed_intents = {"x"}},
                       .parent_effective_scope = {.allowed_tools = {"search"},
                                                  .allowed_resources = {{"doc/*"}},
                                                  .max_depth = 1,
                                                  .time_budget_seconds = 30,
                                                  .parent_run_handle_id = "rh_1"},
                       .violations = {ScopeViolationKind::AllowedTools, ScopeViolationKind::CrossTenant},
                       .reason = "tool not granted",
                       .reason_code = ScopeViolationReasonCode::UnsatisfiableScope,
                       .max_delegation_depth = 3},
                   R"({"parent_agent_id":"123e4567-e89b-12d3-a456-426614174000",)"
                   R"("attempted_scope":{"allowed_tools":["shell"],"allowed_resources":[],"allowed_intents":["x"],)"
                   R"("max_depth":0,"time_budget_seconds":0},)"
                   R"("parent_effective_scope":{"allowed_tools":["search"],"allowed_resources":[{"matcher":"doc/*"}],)"
                   R"("allowed_intents":[],"max_depth":1,"time_budget_seconds":30,"parent_run_handle_id":"rh_1",)"
                   R"("depth":0},"violations":["allowed_tools","cross_tenant"],"reason":"tool not granted",)"
                   R"("reason_code":"UNSATISFIABLE_SCOPE","max_delegation_depth":3})"});
  // The scrubbed headers are unset but appear as null, where most unset optional members in this
  // table are dropped. Readers can count on the key being there.
  cases.push_back({"ungoverned_request_observed",
                   UngovernedRequestObserved{
                       .source = "proxy", .source_ip = "10.0.0.1", .reason = "no agent", .details = "raw"},
                   R"({"source":"proxy","source_ip":"10.0.0.1","scrubbed_headers":null,"reason":"no agent",)"
                   R"("details":"raw"})"});
  // The row's own payload is free-form JSON placed inside the record, with its members in the
  // order they were set. The time has a 120 millisecond fraction and keeps three digits, trailing
  // zero included.
  cases.push_back({"audit_record_observed",
                   AuditRecordObserved{.event_type = "user.login",
                                       .tenant_id = "t1",
                                       .actor_kind = "user",
                                       .actor_label = "alice",
                                       .source_schema = "public",
                                       .source_table = "logins",
                                       .source_row_id = kOtherUuid,
                                       .retention_class = "standard",
                                       .occurred_at = at("2025-01-02T03:04:05.120Z"),
                                       .payload = audit_row()},
                   R"({"event_type":"user.login","tenant_id":"t1","actor_kind":"user","actor_label":"alice",)"
                   R"("source_schema":"public","source_table":"logins",)"
                   R"("source_row_id":"00000000-0000-4000-8000-0000000000ff","retention_class":"standard",)"
                   R"("occurred_at":"2025-01-02T03:04:05.120Z","payload":{"ok":true,"n":-3,"x":1.5}})"});
  // Shared by the next three rows, whose texts are identical; the test tells them apart by variant
  // index and type name.
  const std::string notice_text = R"({"tenant_id":"t1","agent_id":"a1","policy_id":"p1","reason":"r"})";
  // The enum value doubles as the variant index, which holds only while the alternatives are
  // declared in the same order as the event types.
  cases.push_back({"agent_trust_revoke_requested",
                   at_index<std::to_underlying(T::AgentTrustRevokeRequested)>(notice()), notice_text});
  cases.push_back({"governance_escalation_raised",
                   at_index<std::to_underlying(T::GovernanceEscalationRaised)>(notice()), notice_text});
  cases.push_back({"governance_policy_observed",
                   at_index<std::to_underlying(T::GovernancePolicyObserved)>(notice()), notice_text});
  // No tools are given, so the list comes out as [] instead of being dropped.
  cases.push_back({"governance_scope_attenuated",
                   GovernanceScopeAttenuated{
                       .tenant_id = "t1", .agent_id = "a1", .policy_id = "p1", .run_handle_id = "rh", .reason = "r"},
                   R"({"tenant_id":"t1","agent_id":"a1","policy_id":"p1","run_handle_id":"rh",)"
                   R"("narrowed_tools":[],"reason":"r"})"});
  // A successful severing: the descendant count is present, and the run handle and failure
  // members, which are not set, leave no trace in the text.
  cases.push_back({"governance_subtree_severed",
                   GovernanceSubtreeSevered{.tenant_id = "t1",
                                            .agent_id = "a1",
                                            .policy_id = "p1",
                                            .severed = true,
                                            .descendants_severed = 3,
                                            .reason = "r"},
                   R"({"tenant_id":"t1","agent_id":"a1","policy_id":"p1","severed":true,)"
                   R"("descendants_severed":3,"reason":"r"})"});
  // The application list and the subject flag are not set and are still written, as [] and false.
  cases.push_back({"run_unattributed_observed",
                   RunUnattributedObserved{.tenant_id = "t1",
                                           .agent_id = "a1",
                                           .mode = UnattributedRunHandling::Refused,
                                           .reason = "no app"},
                   R"({"tenant_id":"t1","agent_id":"a1","application_ids":[],"subject_bound":false,)"
                   R"("mode":"refused","reason":"no app"})"});
  // The labels and the target are present but empty, so they appear as {} rather than
  // disappearing. The source's kind and the ocsf object are not set here and come from defaults.
  // One time has microseconds and the other no fraction, so both widths occur in one record.
  cases.push_back(
      {"external_enforcement_observed",
       ExternalEnforcementObserved{
           .source = {.source_id = "src", .display_name_at_ingest = "Prod", .workload_kind = "k8s"},
           .correlation = {.mode = CorrelationMode::Direct, .labels_seen = LabelsSeen{}},
           .normalized = {.category = EnforcementCategory::L7Http,
                          .verdict = EnforcementVerdict::FailedClosed,
                          .policy_name = "block",
                          .target = EnforcementTarget{}},
           .evidence = {.format = EvidenceFormat::VantrelShorthand01,
                        .raw_sha256 = "ab12",
                        .source_signature = SourceSignature{.alg = "ed25519", .kid = "k1", .sig = "s"},
                        .source_event_id = "e1",
                        .observed_at = at("2025-01-02T03:04:05.000001Z"),
                        .received_at = at("2025-01-02T03:04:06Z")},
           .ingest = {.ingest_version = 1, .quota_state = QuotaState::Sampled}},
       R"({"source":{"source_id":"src","kind":"vantrel","display_name_at_ingest":"Prod","workload_kind":"k8s"},)"
       R"("correlation":{"mode":"direct","labels_seen":{}},"ocsf":{},)"
       R"("normalized":{"category":"l7_http","verdict":"failed_closed","policy_name":"block","target":{}},)"
       R"("evidence":{"format":"vantrel-shorthand-0.1","raw_sha256":"ab12",)"
       R"("source_signature":{"alg":"ed25519","kid":"k1","sig":"s"},"source_event_id":"e1",)"
       R"("observed_at":"2025-01-02T03:04:05.000001Z","received_at":"2025-01-02T03:04:06Z"},)"
       R"("ingest":{"ingest_version":1,"quota_state":"sampled"}})"});
  // Five of the drop counters are written even when 0. The dead letter count appears here because
  // it is 1; the default record below shows that it is dropped at zero.
  cases.push_back({"external_ingest_gap_observed",
                   ExternalIngestGapObserved{
                       .source_id = "src",
                       .window = {.start = at("2025-01-02T03:04:05Z"), .end = at("2025-01-02T03:05:05Z")},
                       .dropped_by_reason = {.dead_letter = 1},
                       .last_source_event_id = "e9",
                       .ingest_version = 2},
                   R"({"source_id":"src","window":{"start":"2025-01-02T03:04:05Z","end":"2025-01-02T03:05:05Z"},)"
                   R"("dropped_by_reason":{"quota":0,"queue_full":0,"validation":0,"source_reported_loss":0,)"
                   R"("stream_out_of_range":0,"dead_letter":1},"last_source_event_id":"e9","ingest_version":2})"});
  return cases;
}

TEST(PayloadRendering, EveryTypeRendersItsGoldenText) {
  const std::vector<GoldenCase> cases = golden_cases();
  // Stops when a type has no row or a row too many; the index check below then proves that the
  // rows are the right ones and in order.
  ASSERT_EQ(cases.size(), kLineageEventTypeCount);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const GoldenCase& c = cases[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.payload.index(), i) << "rows follow the event types";
    // Goes from payload to type to name, so the mapping in both steps is checked along with the
    // text.
    EXPECT_EQ(event_type_name(payload_event_type(c.payload)), c.name);
    const auto text = render_lineage_payload(c.payload);
    // Asserted because the next line reads the text, which exists only on success; the message
    // says why rendering failed.
    ASSERT_TRUE(text.has_value()) << text.error().message;
    EXPECT_EQ(*text, c.expected);
  }
}

// What "if not empty", "if not zero" and "if present" leave behind when every
// optional member is absent and every list and count is empty or zero.
TEST(PayloadRendering, DefaultRecordsKeepOnlyTheirAlwaysMembers) {
  struct Case {
    LineageEventType type;
    std::string expected;
  };
  // Shows which members survive when nothing is filled in. Required texts appear as "", required
  // numbers as 0 and required times as the epoch, while the port of the unavailable record and the
  // dead letter counter vanish.
  const std::vector<Case> cases = {
      {LineageEventType::PolicyDecisionMade, R"({"principal":"","action":"","resource":"","decision":""})"},
      {LineageEventType::ExecutionStarted, R"({"principal":{"principal_type":"","id":""},"depth":0})"},
      {LineageEventType::ExecutionCompleted, R"({"duration_ms":0,"actions_taken":0,"actions_denied":0})"},
      {LineageEventType::TlsHandlingUnavailable, R"({"outcome":""})"},
      {LineageEventType::ExternalIngestGapObserved,
       R"({"source_id":"","window":{"start":"1970-01-01T00:00:00Z","end":"1970-01-01T00:00:00Z"},)"
       R"("dropped_by_reason":{"quota":0,"queue_full":0,"validation":0,"source_reported_loss":0,)"
       R"("stream_out_of_range":0},"ingest_version":0})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(event_type_name(c.type));
    EXPECT_EQ(render_lineage_payload(default_payload(c.type)).value(), c.expected);
  }
}

// Each number is placed in the score of a quarantine record, so the cases also go through the real
// payload path and not just a number formatter.
TEST(PayloadRendering, DoubleForms) {
  struct Case {
    std::string name;
    double value;
    std::string expected;
  };
  // Plain notation covers magnitudes from 1e-5 up to but not including 1e16. Doubles just below
  // 1e16 are 2 apart, so 9999999999999998.0 is the last plain one. Whole numbers keep ".0" in
  // plain form, while 1e16 has no fraction; NaN and infinity both become null.
  const std::vector<Case> cases = {
      {"shortest round trip", 0.1, "0.1"},
      {"integral keeps .0", 2.0, "2.0"},
      {"zero", 0.0, "0.0"},
      {"negative", -2.5, "-2.5"},
      {"lower plain bound", 1e-5, "0.00001"},
      {"below plain range", 1e-7, "1e-7"},
      {"exponent with fraction", 1.5e-7, "1.5e-7"},
      {"largest plain", 9999999999999998.0, "9999999999999998.0"},
      {"upper bound is exponent", 1e16, "1e16"},
      {"nan", std::nan(""), "null"},
      {"infinity", std::numeric_limits<double>::infinity(), "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The model version and feature list stay unset and are dropped, so the expected text can be
    // joined from two fixed parts around the number.
    const ExecutionQuarantined record{.policy_id = "q", .anomaly_score = c.value, .threshold = 1.0, .reason = "r"};
    EXPECT_EQ(render_lineage_payload(record).value(),
              R"({"policy_id":"q","anomaly_score":)" + c.expected + R"(,"threshold":1.0,"reason":"r"})");
  }
}

// Times go through the audit record's own occurred_at.
std::string rendered_time(UtcTime time) {
  const auto text = render_lineage_payload(AuditRecordObserved{.occurred_at = time});
  // Returns the failure as text, so an unexpected error shows up in the comparison with its
  // message instead of ending the test.
  if (!text) return "error: " + text.error().message;
  const std::string_view key = R"("occurred_at":")";
  // The key includes the opening quote of the value, so start is the time's first character and
  // the next quote marks its end.
  const std::size_t start = text->find(key) + key.size();
  return text->substr(start, text->find('"', start) - start);
}

TEST(PayloadRendering, TimeForms) {
  // Supplies the seconds for the rows that differ only in their nanoseconds.
  const UtcTime base = at("2025-01-02T03:04:05Z");
  // The leap second row needs a time whose second is 59, since only there may the nanoseconds
  // reach a full extra second.
  const UtcTime before_midnight = at("2016-12-31T23:59:59Z");
  struct Case {
    std::string name;
    UtcTime time;
    std::string expected;
  };
  // The fraction takes the shortest of 0, 3, 6 or 9 digits that loses nothing: 1,000 nanoseconds
  // give .000001. On second 59, 1,500,000,000 nanoseconds are written as second 60 plus .500.
  // Years outside 0000 to 9999 get a sign; 23:00 at -05:00 on the last day of 9999 is 04:00 UTC on
  // the first day of year 10000, hence "+10000".
  const std::vector<Case> cases = {
      {"no fraction", base, "2025-01-02T03:04:05Z"},
      {"whole milliseconds", {base.seconds, 120'000'000}, "2025-01-02T03:04:05.120Z"},
      {"whole microseconds", {base.seconds, 1'000}, "2025-01-02T03:04:05.000001Z"},
      {"nanoseconds", {base.seconds, 1}, "2025-01-02T03:04:05.000000001Z"},
      {"leap second", {before_midnight.seconds, 1'500'000'000}, "2016-12-31T23:59:60.500Z"},
      {"epoch", {0, 0}, "1970-01-01T00:00:00Z"},
      {"year zero", at("0000-01-01T00:00:00Z"), "0000-01-01T00:00:00Z"},
      {"year before zero", {at("0000-01-01T00:00:00Z").seconds - 1, 0}, "-0001-12-31T23:59:59Z"},
      {"five-digit year", at("9999-12-31T23:00:00-05:00"), "+10000-01-01T04:00:00Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rendered_time(c.time), c.expected);
  }
}

// The failing time sits inside a nested record, after other members.
LineagePayload gap_ending_at(UtcTime end) {
  return ExternalIngestGapObserved{.source_id = "src", .window = {.start = at("2025-01-02T03:04:05Z"), .end = end}};
}

// Builds a spawn record whose only doubtful part is the deadline. The granted scope is created
// first because the deadline is set through the optional, which must hold a value by then.
LineagePayload spawn_with_deadline(UtcTime deadline) {
  AgentSpawnObserved record{.child_execution_id = "exec_2", .granted_scope = GrantedScope{}};
  record.granted_scope->deadline = deadline;
  return record;
}

TEST(PayloadRendering, UnwritableTimesFailAndLeaveTheBufferAsItWas) {
  // A time with second 5, where a leap second cannot occur, so a full extra second of nanoseconds
  // is invalid.
  const std::int64_t second_5 = at("2025-01-02T03:04:05Z").seconds;
  struct Case {
    std::string name;
    LineagePayload payload;
  };
  // Two billion nanoseconds are out of range on any second; one billion would be the start of a
  // leap second and is refused because the second is 5. The extreme second counts lie too far from
  // the epoch to be written as a date. The last row reaches the same failure through an optional
  // scope in another record type.
  const std::vector<Case> cases = {
      {"nanoseconds beyond a leap second", gap_ending_at({second_5, 2'000'000'000})},
      {"leap second not after second 59", gap_ending_at({second_5, 1'000'000'000})},
      {"latest second", gap_ending_at({std::numeric_limits<std::int64_t>::max(), 0})},
      {"earliest second", gap_ending_at({std::numeric_limits<std::int64_t>::min(), 0})},
      {"granted scope deadline", spawn_with_deadline({second_5, 1'000'000'000})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Stands for output already collected by the caller. Members written before the bad time must
    // be taken back, so that exactly this text remains.
    std::string buffer = "kept;";
    const auto written = serialize_lineage_payload(c.payload, buffer);
    ASSERT_FALSE(written.has_value());
    // Checks only the common start of the message, which leaves the rest free to differ by cause.
    EXPECT_TRUE(written.error().message.starts_with("cannot write time: ")) << written.error().message;
    EXPECT_EQ(buffer, "kept;");
  }
}

// On success the payload is added after what the buffer holds, with no separator and without
// clearing it. The plan kind is not set, so the text also shows its default, "upfront".
TEST(PayloadRendering, AppendsAfterExistingBytes) {
  std::string buffer = "[";
  ASSERT_TRUE(serialize_lineage_payload(PlanObserved{.intended_tools = {"a"}}, buffer).has_value());
  EXPECT_EQ(buffer, R"([{"intended_tools":["a"],"plan_kind":"upfront"})");
}

TEST(PayloadRendering, TextEscapes) {
  // The literal is split after \x01 because a hex escape takes in every hex digit that follows,
  // and "d" is one: joined, it would be the single byte 0x1d.
  const PolicyDecisionMade record{.principal = "q\"b\\t\tc\x01" "d\x7f" "\xc3\xa9/",
                                  .action = std::string("nul\0", 4),
                                  .resource = "\b\f\n\r\x1f",
                                  .decision = "Deny"};
  EXPECT_EQ(render_lineage_payload(record).value(),
            "{\"principal\":\"q\\\"b\\\\t\\tc\\u0001d\x7f\xc3\xa9/\",\"action\":\"nul\\u0000\","
            "\"resource\":\"\\b\\f\\n\\r\\u001f\",\"decision\":\"Deny\"}");
}

}  // namespace
}  // namespace halvern::lineage
