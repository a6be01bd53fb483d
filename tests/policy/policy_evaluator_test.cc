/*
 * Loads Cedar policy texts into an evaluator, sends it requests and checks the decision together
 * with the result reported for a policy. A request passes a pre-filter that selects and ranks
 * candidate policies, then Cedar decides over the whole active set, so a policy the pre-filter
 * missed can still decide and is appended to the results. Forbids that fail to evaluate turn an
 * Allow into a Deny. The permit-only query runs beside this path and lists the permits that would
 * grant if no forbid existed. Tests share nothing but the constants and helpers below; order of
 * loading matters wherever ids are compared as lists.
 */
#include "policy/policy_evaluator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "policy_test_support.h"

namespace halvern {
namespace {

using policy_test::make_policy;
using policy_test::parse_json;
using Texts = std::vector<std::string>;

// The default request spells out its entity types, so its outcome does not hang on the type a bare
// id would be given. Tests about bare ids pass texts such as "bob" instead.
constexpr std::string_view kAgent = R"(Agent::"a1")";
constexpr std::string_view kInvoke = R"(Action::"invoke")";
constexpr std::string_view kTool = R"(Tool::"t1")";

// Adds request shorthands to the shared fixture, which supplies `evaluator` and add(). A test
// names just the parts of a request that matter to it.
class PolicyEvaluatorTest : public policy_test::EvaluatorFixture {
 protected:
  // The context comes first because it varies most, and the resource comes before the action. The
  // evaluator takes principal, action, resource; as all are string views, a swapped pair would
  // compile and ask a different question.
  AuthzResult<PolicyEvaluation> evaluate(std::string_view context = "{}", std::string_view principal = kAgent,
                                         std::string_view resource = kTool, std::string_view action = kInvoke) {
    return evaluator->evaluate(principal, action, resource, parse_json(context), principal_attributes);
  }
  // Same default request as evaluate(), answered with the ids of the granting permits. Principal,
  // action and resource are fixed here, so tests that vary them call the evaluator directly.
  AuthzResult<Texts> granting(std::string_view context = "{}") {
    return evaluator->permit_only_policy_set(kAgent, kInvoke, kTool, parse_json(context), principal_attributes);
  }
  // Returns the message of a request that must fail. If it succeeds instead, the failure is
  // recorded and an empty text returned, so the caller's prefix check fails as well and the error
  // is not read from a value.
  std::string error_of(std::string_view context, std::string_view principal = kAgent,
                       std::string_view resource = kTool, std::string_view action = kInvoke) {
    const auto evaluation = evaluate(context, principal, resource, action);
    EXPECT_FALSE(evaluation.has_value());
    return evaluation ? std::string() : evaluation.error().message();
  }

  // Sent with requests whatever their principal is. The 3 is what the trust_level conditions below
  // are measured against: `>= 3` holds and `>= 9` does not.
  json::Value principal_attributes = parse_json(R"({"trust_level": 3, "owner": "alice"})");
};

TEST_F(PolicyEvaluatorTest, NewEvaluatorHoldsNothingAndDeniesWithoutCedar) {
  EXPECT_TRUE(evaluator->policy_set_ids().empty());
  // JSON null would fail Cedar's context conversion: Cedar does not run.
  const auto evaluation = evaluate("null");
  // With no policy loaded the answer is a plain Deny, not an error. The same null context is
  // refused as soon as one active policy makes Cedar run.
  ASSERT_TRUE(evaluation.has_value());
  EXPECT_EQ(evaluation->decision, Decision::Deny);
  EXPECT_TRUE(evaluation->policy_results.empty());
  EXPECT_TRUE(evaluation->policies_evaluated.empty());
  const auto permits = granting("null");
  ASSERT_TRUE(permits.has_value());
  EXPECT_TRUE(permits->empty());
}

TEST_F(PolicyEvaluatorTest, TwoEvaluatorsShareNothing) {
  auto other = PolicyEvaluator::create();
  ASSERT_TRUE(other.has_value());
  add("p", "permit(principal, action, resource);");
  EXPECT_EQ(evaluator->policy_set_ids(), Texts{"p"});
  EXPECT_TRUE((*other)->policy_set_ids().empty());
  // The stored record is looked up too, since an id could be absent from the Cedar set and still
  // be known as a record.
  EXPECT_FALSE((*other)->get_policy("p").has_value());
}

TEST_F(PolicyEvaluatorTest, PermitAllowsWithItsResult) {
  // The condition reads resource.name while the request below carries just the context key
  // tool_name, so the Allow also shows that the Tool's name is filled in from the context.
  add("allow-search", R"(@enforcement_effect("observe") @obligate_redact("ssn")
      permit(principal, action == Action::"invoke", resource) when { resource.name == "search" };)");
  const auto evaluation = evaluate(R"({"tool_name": "search"})");
  ASSERT_TRUE(evaluation.has_value()) << evaluation.error().message();
  EXPECT_EQ(evaluation->decision, Decision::Allow);
  EXPECT_EQ(evaluation->policies_evaluated, Texts{"allow-search"});
  ASSERT_EQ(evaluation->policy_results.size(), 1U);
  const PolicyResult& result = evaluation->policy_results[0];
  EXPECT_EQ(result.policy_id(), "allow-search");
  // The fixture's add() names a policy "name of " followed by its id, which lets a test tell the
  // two fields apart.
  EXPECT_EQ(result.policy_name(), "name of allow-search");
  EXPECT_TRUE(result.applicable);
  EXPECT_EQ(result.decision, Decision::Allow);
  EXPECT_EQ(result.reason, "Policy evaluated");
  EXPECT_EQ(result.enforcement_effect, EnforcementEffect::Observe);
  // Obligations are reported here because the permit is applicable and the decision is Allow.
  // Tests further down show them withheld when either is not so.
  EXPECT_EQ(result.obligations, Obligations{.redact = {"ssn"}});
  EXPECT_TRUE(evaluation->erroring_forbids.empty());
}

// --- fail-closed ------------------------------------------------------------------------

constexpr const char* kPermitAll = "permit(principal, action, resource);";
// Agents have no `department`: reading it is an evaluation error.
constexpr const char* kErroringForbid = R"(forbid(principal, action, resource) when { principal.department == "x" };)";
// Same failing condition as the forbid above, but on a permit. A permit that cannot be evaluated
// grants nothing, so it needs no fail-closed handling.
constexpr const char* kErroringPermit = R"(permit(principal, action, resource) when { principal.department == "x" };)";

// Results point at the analysis' label (id and name) and at static texts:
// reporting a policy copies no text, and results still compare by what they say.
TEST_F(PolicyEvaluatorTest, ResultsShareTheLabelAndViewStaticTexts) {
  add("allow-search", kPermitAll);
  const auto first = evaluate();
  const auto second = evaluate();
  ASSERT_TRUE(first && second);
  const PolicyResult& result = first->policy_results.at(0);
  // Compares addresses, not texts: both evaluations must hold the very block made for the loaded
  // policy. A label built per request would have equal text and fail here.
  EXPECT_EQ(result.label.block(), second->policy_results.at(0).label.block());
  // The same static text in both answers (not its address in this file:
  // identical literals of two files need not be merged).
  EXPECT_EQ(result.reason, kPolicyEvaluatedReason);
  // data() is compared so that two equal but separately stored texts would not pass.
  EXPECT_EQ(result.reason.data(), second->policy_results.at(0).reason.data());
  PolicyResult copy = result;
  // The new label has its own block with the same id and name, so equality here can come only from
  // comparing contents. The next three labels differ in one part at a time: the name, the presence
  // of a name, and the id.
  copy.label = PolicyLabel::of(result.policy_id(), result.policy_name());
  EXPECT_EQ(copy, result);
  copy.label = PolicyLabel::of(result.policy_id(), "another name");
  EXPECT_NE(copy, result);
  copy.label = PolicyLabel::of(result.policy_id(), std::nullopt);
  EXPECT_NE(copy, result);
  copy.label = PolicyLabel::of("another id", result.policy_name());
  EXPECT_NE(copy, result);
  // Ids and names of any length, the empty ones included, read back whole;
  // an empty name is a name, not none.
  for (const std::string& text : {std::string(), std::string(1000, 'n')}) {
    // For the empty text this gives id "id" and name "", for the long one an id of 1002 bytes and
    // a name of 1000. Bytes of the id leaking into the name, or the reverse, would show up in
    // both.
    const PolicyLabel label = PolicyLabel::of(text + "id", text);
    EXPECT_EQ(label.id(), text + "id");
    EXPECT_EQ(label.name(), text);
    EXPECT_EQ(PolicyLabel::of(text, std::nullopt).id(), text);
    EXPECT_EQ(PolicyLabel::of(text, std::nullopt).name(), std::nullopt);
  }
  // A default label is usable and reads as an empty id without a name, the same as one made from
  // an empty id and nullopt.
  EXPECT_EQ(PolicyLabel().id(), "");
  EXPECT_EQ(PolicyLabel().name(), std::nullopt);
}

// Cedar leaves a policy that errors out of its decision, so the permit alone would give Allow. The
// evaluator overrides that, because a forbid that could not be evaluated might have applied.
TEST_F(PolicyEvaluatorTest, ErroringForbidTurnsAllowIntoDeny) {
  add("permit", kPermitAll);
  add("forbid", kErroringForbid);
  const auto evaluation = evaluate();
  ASSERT_TRUE(evaluation.has_value()) << evaluation.error().message();
  EXPECT_EQ(evaluation->decision, Decision::Deny);
  EXPECT_EQ(evaluation->erroring_forbids, Texts{"forbid"});
  // The forbid is the determining policy: applicable, and no obligations.
  ASSERT_EQ(evaluation->policies_evaluated, (Texts{"permit", "forbid"}));
  // The permit held, but it did not bring about this Deny, so it is not marked applicable.
  EXPECT_FALSE(evaluation->policy_results[0].applicable);
  EXPECT_TRUE(evaluation->policy_results[1].applicable);
  EXPECT_EQ(evaluation->policy_results[1].decision, Decision::Deny);
}

// No permit is loaded, so Cedar denies by default and there is no Allow to override. The erroring
// forbid is then reported in its own list without being marked as the cause.
TEST_F(PolicyEvaluatorTest, ErroringForbidAloneIsTheEnginesDenyAndIsReported) {
  add("forbid", kErroringForbid);
  const auto evaluation = evaluate();
  ASSERT_TRUE(evaluation.has_value());
  EXPECT_EQ(evaluation->decision, Decision::Deny);
  ASSERT_EQ(evaluation->policy_results.size(), 1U);
  EXPECT_FALSE(evaluation->policy_results[0].applicable);  // no determining policy
  EXPECT_EQ(evaluation->erroring_forbids, Texts{"forbid"});
}

TEST_F(PolicyEvaluatorTest, ErroringPermitDoesNotDeny) {
  add("permit", kPermitAll);
  add("broken-permit", kErroringPermit);
  const auto evaluation = evaluate();
  ASSERT_TRUE(evaluation.has_value());
  EXPECT_EQ(evaluation->decision, Decision::Allow);
  // The list is for forbids. An erroring permit shows up merely as a result that is not
  // applicable.
  EXPECT_TRUE(evaluation->erroring_forbids.empty());
  for (const PolicyResult& result : evaluation->policy_results) {
    EXPECT_EQ(result.applicable, result.policy_id() == "permit") << result.policy_id();
  }
}

TEST_F(PolicyEvaluatorTest, ErroringForbidsInInsertionOrder) {
  add("permit", kPermitAll);
  // The ids are loaded against alphabetical order, so a list sorted by id would put "a-forbid"
  // first and fail the check.
  add("z-forbid", kErroringForbid);
  add("a-forbid", kErroringForbid);
  const auto evaluation = evaluate();
  ASSERT_TRUE(evaluation.has_value());
  EXPECT_EQ(evaluation->decision, Decision::Deny);
  EXPECT_EQ(evaluation->erroring_forbids, (Texts{"z-forbid", "a-forbid"}));
}

// --- errors --------------------------------------------------------------------------------

TEST_F(PolicyEvaluatorTest, ContextMustBeAnObjectOnceAPolicyIsLoaded) {
  add("permit", kPermitAll);
  // JSON null, an array and a string each fail to become a Cedar record. The permit reads nothing
  // from the context, so the refusal comes from the conversion and not from a condition.
  for (const char* context : {"null", "[1]", "\"text\""}) {
    const std::string message = error_of(context);
    EXPECT_TRUE(message.starts_with("Cedar policy evaluation error: Context creation error: ")) << message;
  }
}

TEST_F(PolicyEvaluatorTest, UnsupportedExtensionFunctionInContextIsRefused) {
  // An `unknown` value could make a forbid's condition neither true nor false.
  add("forbid", R"(forbid(principal, action, resource) when { context.risk == "high" };)");
  add("permit", kPermitAll);
  // One function name Cedar knows from partial evaluation and one that does not exist; both must
  // stop the request before a decision is made.
  for (const char* context : {R"({"risk": {"__extn": {"fn": "unknown", "arg": "r"}}})",
                              R"({"risk": {"__extn": {"fn": "nosuch", "arg": "r"}}})"}) {
    const std::string message = error_of(context);
    EXPECT_TRUE(message.starts_with("Cedar policy evaluation error: Context creation error: ")) << message;
  }
  // A decimal is a supported extension value. Cedar finds a decimal and a string unequal without
  // an error, so the forbid does not hold and the permit decides.
  const auto decimal = evaluate(R"({"risk": {"__extn": {"fn": "decimal", "arg": "1.5"}}})");
  ASSERT_TRUE(decimal.has_value()) << decimal.error().message();
  EXPECT_EQ(decimal->decision, Decision::Allow);
}

TEST_F(PolicyEvaluatorTest, ContextValuesNoPolicyReadsAreStillChecked) {
  add("permit", R"(permit(principal, action, resource) when { context.risk == 1 };)");
  // `risk` is 1 in all three, which satisfies the permit, so the refusal can come only from
  // `other`: an extension call, a null inside a list, and a fraction, for which Cedar has no plain
  // JSON form. Leaving unread keys out of the Cedar context must not skip their check.
  for (const char* context : {R"({"risk": 1, "other": {"__extn": {"fn": "unknown", "arg": "r"}}})",
                              R"({"risk": 1, "other": [1, null]})", R"({"risk": 1, "other": {"k": 1.5}})"}) {
    const std::string message = error_of(context);
    EXPECT_TRUE(message.starts_with("Cedar policy evaluation error: Context creation error: ")) << message;
  }
}

// The Cedar context holds what each loaded policy reads: the named
// attributes, or all of them once a policy reads the record as a whole.
TEST_F(PolicyEvaluatorTest, CedarContextHoldsWhatThePoliciesRead) {
  add("permit", R"(permit(principal, action, resource) when { context.a == 1 };)");
  add("whole", R"(forbid(principal, action, resource) when { context == {"a": 1} };)");
  // The permit reads just `a`. Were the context cut down to that, it would equal {"a": 1}, the
  // forbid would hold and this would be Deny; `b` has to be kept because "whole" compares the
  // entire record.
  EXPECT_EQ(evaluate(R"({"a": 1, "b": 2})")->decision, Decision::Allow);
  EXPECT_EQ(evaluate(R"({"a": 1})")->decision, Decision::Deny);
  // Once the policy that reads the whole record is gone, the context may shrink to named
  // attributes again. The next policy then has to bring `b` back.
  ASSERT_TRUE(evaluator->remove_policy("whole").has_value());
  add("named", R"(forbid(principal, action, resource) when { context has b && context.b == 2 };)");
  // The `has` guard makes a dropped `b` look like a forbid that does not hold, with no error to
  // give it away. Deny for 2 and Allow for 3 show that the value really reaches Cedar.
  EXPECT_EQ(evaluate(R"({"a": 1, "b": 2})")->decision, Decision::Deny);
  EXPECT_EQ(evaluate(R"({"a": 1, "b": 3})")->decision, Decision::Allow);
}

TEST_F(PolicyEvaluatorTest, NestedEntityErrorTexts) {
  add("permit", kPermitAll);
  // A blank cannot occur in a Cedar type name. The message wraps an entity error in one that names
  // the role, so the same prefix appears twice.
  EXPECT_TRUE(error_of("{}", R"(Us er::"x")").starts_with(
      "Cedar entity creation error: Principal entity creation failed: Cedar entity creation error: "
      "Invalid entity type 'Us er': "));
  // The text before `::` is empty, so the quoted type in the message is empty as well.
  EXPECT_TRUE(error_of("{}", kAgent, R"(::"x")").starts_with(
      "Cedar entity creation error: Resource entity creation failed: Cedar entity creation error: "
      "Invalid entity type '': "));
  // An action has no role wrapper: its message says "action type" directly after the single
  // prefix.
  EXPECT_TRUE(error_of("{}", kAgent, kTool, R"(Act ion::"read")")
                  .starts_with("Cedar entity creation error: Invalid action type 'Act ion': "));
  // A type the vocabulary does not declare.
  EXPECT_TRUE(error_of("{}", kAgent, R"(Toolbox::"x")")
                  .starts_with("Cedar entity creation error: Failed to create entities collection: "));
  // A value of the wrong type for a declared attribute cannot come from the
  // table, so the principal type decides: an undeclared principal type.
  EXPECT_TRUE(error_of("{}", R"(Team::"x")")
                  .starts_with("Cedar entity creation error: Failed to create entities collection: "));
}

TEST_F(PolicyEvaluatorTest, EntitiesTheTableSuppliesConform) {
  // A permit on everything leaves entity creation as the step that can go wrong for the type pairs
  // below.
  add("permit", kPermitAll);
  struct Request {
    const char* principal;
    const char* resource;
  };
  // Pairs principal types with resource types so that one loop goes through both lists. Agent is
  // used again for the last resource types, as there are more of those than of principals.
  for (const Request& request : {Request{R"(Bot::"b")", R"(API::"a")"}, Request{R"(Service::"s")", R"(File::"f")"},
                                 Request{R"(User::"u")", R"(Model::"m")"}, Request{R"(Group::"g")", R"(Photo::"p")"},
                                 Request{R"(Role::"r")", R"(Album::"a")"}, Request{R"(Agent::"a")", R"(Intent::"i")"},
                                 Request{R"(Agent::"a")", R"(IntentCategory::"c")"},
                                 Request{R"(Agent::"a")", R"(Connect::"gw:443")"}}) {
    // One context carries the keys for the various types together, so keys that a given resource
    // has no use for must not make its request fail.
    const auto evaluation = evaluate(R"({"tenant_id": "t", "name": "n", "owner": "o", "trust_level": 2,
        "api_name": "x", "api_version": "v", "resource_name": "r", "classification": "c", "model_max_tokens": 5})",
                                     request.principal, request.resource);
    ASSERT_TRUE(evaluation.has_value()) << request.principal << " " << request.resource << ": "
                                        << evaluation.error().message();
    EXPECT_EQ(evaluation->decision, Decision::Allow);
  }
}

// --- types and resource attributes ---------------------------------------------------------

TEST_F(PolicyEvaluatorTest, BareIdsTakeTheFirstSelectedPolicysTypes) {
  // The literal Agent::"bob" gives the bare principal "bob" the type Agent, and `resource is Tool`
  // gives "t1" the type Tool. With other types the permit would not match.
  add("agent-bob", R"(permit(principal == Agent::"bob", action, resource is Tool);)");
  const auto bare = evaluate("{}", "bob", "t1", "invoke");
  ASSERT_TRUE(bare.has_value()) << bare.error().message();
  EXPECT_EQ(bare->decision, Decision::Allow);
  // A type written in the request wins over the one the policy suggests. User::"bob" and
  // Agent::"bob" are different entities, so no permit applies.
  const auto as_user = evaluate("{}", R"(User::"bob")", "t1", "invoke");
  ASSERT_TRUE(as_user.has_value());
  EXPECT_EQ(as_user->decision, Decision::Deny);
}

// Regression: a forbid naming an agent by its UUID missed the same agent
// whose request spelled the UUID another way (Cedar compares ids byte for
// byte), so the permit beside it allowed.
TEST_F(PolicyEvaluatorTest, AnAgentIsOneAgentHoweverItsUuidIsSpelled) {
  // The permit on everything means that a forbid which fails to match shows as Allow, not as a
  // Deny by default.
  add("all", "permit(principal, action, resource);");
  add("bar", R"(forbid(principal == Agent::"0a6e1700-0000-4000-8000-00000000abcd", action, resource);)");
  struct Case {
    std::string_view name;
    std::string_view principal;
    Decision decision;
  };
  // The spellings expected to be denied all name the forbid's UUID. The Allow rows mark the
  // limits: a last digit of e instead of d is another agent, "0a6e1700" is no UUID, and the type
  // User makes a different entity even with the same id.
  const Case cases[] = {
      {"canonical", R"(Agent::"0a6e1700-0000-4000-8000-00000000abcd")", Decision::Deny},
      {"upper case", R"(Agent::"0A6E1700-0000-4000-8000-00000000ABCD")", Decision::Deny},
      {"braces", R"(Agent::"{0a6e1700-0000-4000-8000-00000000abcd}")", Decision::Deny},
      {"urn", R"(Agent::"urn:uuid:0a6e1700-0000-4000-8000-00000000abcd")", Decision::Deny},
      {"blanks", R"(Agent::" 0a6e1700-0000-4000-8000-00000000abcd ")", Decision::Deny},
      {"another agent", R"(Agent::"0a6e1700-0000-4000-8000-00000000abce")", Decision::Allow},
      {"not a uuid", R"(Agent::"0a6e1700")", Decision::Allow},
      {"a user of that id", R"(User::"0A6E1700-0000-4000-8000-00000000ABCD")", Decision::Allow},
  };
  for (const Case& c : cases) {
    const auto evaluation = evaluate("{}", c.principal);
    ASSERT_TRUE(evaluation.has_value()) << c.name << ": " << evaluation.error().message();
    EXPECT_EQ(evaluation->decision, c.decision) << c.name;
    // Called directly because granting() fixes the principal. Forbids are ignored here, so the
    // answer is "all" for denied spellings too, and none of them may be an error.
    const auto permits = evaluator->permit_only_policy_set(c.principal, kInvoke, kTool, parse_json("{}"),
                                                           principal_attributes);
    ASSERT_TRUE(permits.has_value()) << c.name;
    EXPECT_EQ(*permits, Texts{"all"}) << c.name;
  }
}

// Request entities hold the attributes the loaded policies read, whichever
// policies come and go.
TEST_F(PolicyEvaluatorTest, EntitiesHoldWhatThePoliciesRead) {
  add("trusted", R"(permit(principal, action, resource) when { principal.trust_level == 3 };)");
  EXPECT_EQ(evaluate()->decision, Decision::Allow);
  ASSERT_TRUE(evaluator->remove_policy("trusted").has_value());
  // With "trusted" gone, this policy reads a different attribute of a different entity. The
  // request gives no risk_level, so the 1 is a value the evaluator supplies for the Tool.
  add("low_risk", R"(permit(principal, action, resource) when { resource.risk_level == 1 };)");
  EXPECT_EQ(evaluate()->decision, Decision::Allow);
  // If trust_level were still left out after the earlier removal, `has` would be false and the
  // forbid would quietly not hold. The Deny shows that the attribute is back.
  add("owned", R"(forbid(principal, action, resource) when { principal has trust_level && principal.trust_level == 3 };)");
  EXPECT_EQ(evaluate()->decision, Decision::Deny);
}

TEST_F(PolicyEvaluatorTest, ResourceAttributesComeFromTheContext) {
  add("tunnel", R"(permit(principal, action == Action::"tunnel", resource)
      when { resource.host == "gw" && resource.port == 443 && context.tool_name == "x" };)");
  // The id "gw:443" is the sole source of the host and port: it is split into the text "gw" and
  // the number 443. The policy also reads tool_name from the context, so both paths are used in
  // one condition.
  const auto evaluation = evaluate(R"({"tool_name": "x"})", kAgent, R"(Connect::"gw:443")", R"(Action::"tunnel")");
  ASSERT_TRUE(evaluation.has_value()) << evaluation.error().message();
  EXPECT_EQ(evaluation->decision, Decision::Allow);
}

// --- policy results -------------------------------------------------------------------------

TEST_F(PolicyEvaluatorTest, GrantingPermitOutsideThePreFilterIsAppended) {
  // Gives the pre-filter something to select, so that the appended permit has a result to come
  // after. Its own condition is false for this request.
  add("forbid-other", R"(forbid(principal, action, resource) when { resource.name == "other" };)");
  // Needs context key "flag" to be selected, but grants without it.
  add("flagless", R"(@obligate_max_items("3") permit(principal, action, resource) unless { context has flag && context.flag };)");
  const auto evaluation = evaluate();
  ASSERT_TRUE(evaluation.has_value()) << evaluation.error().message();
  EXPECT_EQ(evaluation->decision, Decision::Allow);
  ASSERT_EQ(evaluation->policies_evaluated, (Texts{"forbid-other", "flagless"}));
  const PolicyResult& outside = evaluation->policy_results[1];
  EXPECT_TRUE(outside.applicable);
  EXPECT_EQ(outside.reason, "Policy evaluated (matched outside the selection pre-filter)");
  // The measured time is shared among the selected policies, so one found outside the selection
  // gets zero.
  EXPECT_EQ(outside.evaluation_time_ms, 0U);
  // Obligations are taken from the policy itself, so a grant the pre-filter missed must still
  // carry them.
  EXPECT_EQ(outside.obligations, Obligations{.max_items = 3});
  EXPECT_EQ(outside.policy_name(), "name of flagless");
}

TEST_F(PolicyEvaluatorTest, ManyGrantingPermitsInAndOutsideThePreFilter) {
  // More granting permits than the evaluator checks by id: the selected ones
  // are marked applicable, the others appended in insertion order.
  for (int i = 0; i < 5; ++i) {
    // The two kinds are loaded in turn, in-0, out-0, in-1 and so on, so results in plain loading
    // order would differ from the grouped list expected below.
    add("in-" + std::to_string(i), "permit(principal, action, resource);");
    add("out-" + std::to_string(i), R"(permit(principal, action, resource) unless { context has flag && context.flag };)");
  }
  const auto evaluation = evaluate();
  ASSERT_TRUE(evaluation.has_value()) << evaluation.error().message();
  EXPECT_EQ(evaluation->decision, Decision::Allow);
  EXPECT_EQ(evaluation->policies_evaluated,
            (Texts{"in-0", "in-1", "in-2", "in-3", "in-4", "out-0", "out-1", "out-2", "out-3", "out-4"}));
  for (const PolicyResult& result : evaluation->policy_results) {
    EXPECT_TRUE(result.applicable) << result.policy_id();
    // The reason is the field that tells a selected grant from an appended one; both are
    // applicable.
    EXPECT_EQ(result.reason, result.policy_id().starts_with("in") ? kPolicyEvaluatedReason : kOutsidePreFilterReason);
  }
}

// The fail-closed Deny's determining policies are the erroring forbids, not
// the engine's reasons: more of them than are searched in turn, one of them
// removed and loaded again (a new Cedar policy under the old id).
TEST_F(PolicyEvaluatorTest, ManyErroringForbidsAreTheDenysApplicablePolicies) {
  add("permit", kPermitAll);
  for (int i = 0; i < 10; ++i) {
    add("erring-" + std::to_string(i), R"(forbid(principal, action, resource) when { principal["missing"] == 1 };)");
  }
  // Loading "erring-3" again puts it last in the set under an id that was seen before. A leftover
  // link from that id to the old Cedar policy would leave its error unmatched, and the result
  // would not be applicable.
  ASSERT_TRUE(evaluator->remove_policy("erring-3").has_value());
  add("erring-3", R"(forbid(principal, action, resource) when { principal["also missing"] == 1 };)");
  const auto evaluation = evaluate();
  ASSERT_TRUE(evaluation.has_value()) << evaluation.error().message();
  EXPECT_EQ(evaluation->decision, Decision::Deny);
  // One permit and ten forbids, with "erring-3" counted once although it was loaded twice.
  ASSERT_EQ(evaluation->policy_results.size(), 11u);
  for (const PolicyResult& result : evaluation->policy_results) {
    EXPECT_EQ(result.applicable, result.policy_id() != "permit") << result.policy_id();
    EXPECT_EQ(result.reason, kPolicyEvaluatedReason) << result.policy_id();
  }
}

// Regression: a forbid the pre-filter did not select went unreported on the
// Deny it caused (only an Allow's determining policies were added), so the
// enforcement effects never saw it. The text analysis takes a comment's or
// a string's "principal::x" for a reference that no request matches.
TEST_F(PolicyEvaluatorTest, ForbidOutsideThePreFilterIsReportedOnItsDeny) {
  struct Case {
    const char* name;
    std::string code;
    EnforcementEffect effect;
  };
  // A `//` comment runs to the end of its line, so the newline has to come before the closing
  // semicolon or the policy would not parse. In the string cases the conditions are settled by
  // constants: "resource::prod" differs from "" and "action::none" does not equal it, so both
  // forbids hold.
  const std::vector<Case> cases = {
      {"PrincipalInAComment", "forbid(principal, action, resource) // principal::x\n;", EnforcementEffect::None},
      {"ResourceInAString", R"(forbid(principal, action, resource) when { "resource::prod" != "" };)",
       EnforcementEffect::None},
      {"ActionInAString", R"(forbid(principal, action, resource) unless { "action::none" == "" };)",
       EnforcementEffect::None},
      {"Quarantine", "@enforcement_effect(\"quarantine\") forbid(principal, action, resource) // principal::x\n;",
       EnforcementEffect::Quarantine},
      // Errors (the principal has no attribute "missing"): the fail-closed
      // rule turns the permit's Allow into Deny because of it.
      {"Erroring", "forbid(principal, action, resource) when { principal[\"missing\"] == 1 } // principal::x\n;",
       EnforcementEffect::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Called by hand because one test body runs all the cases. On the old evaluator the ids
    // "permit" and "hidden" would be refused as already taken.
    SetUp();  // a fresh evaluator
    add("permit", kPermitAll);
    add("hidden", c.code);
    // Makes sure the pre-filter really misses the forbid. If its text analysis came to select
    // "hidden", the rest of the case would no longer test an appended result.
    ASSERT_EQ(evaluator->select_applicable_policies(kAgent, kInvoke, kTool, parse_json("{}")), Texts{"permit"});
    const auto evaluation = evaluate();
    ASSERT_TRUE(evaluation.has_value()) << evaluation.error().message();
    EXPECT_EQ(evaluation->decision, Decision::Deny);
    ASSERT_EQ(evaluation->policies_evaluated, (Texts{"permit", "hidden"}));
    // The whole result is compared, so fields not named here, such as obligations, must keep their
    // defaults. The erroring forbid is expected to look the same as those that hold.
    const PolicyResult reported{.label = PolicyLabel::of("hidden", "name of hidden"),
                                .applicable = true,
                                .decision = Decision::Deny,
                                .enforcement_effect = c.effect,
                                .reason = kOutsidePreFilterReason,
                                .evaluation_time_ms = 0};
    EXPECT_EQ(evaluation->policy_results[1], reported);
  }
}

TEST_F(PolicyEvaluatorTest, DenyListsNoPermitOutsideThePreFilterAndDropsObligations) {
  // This permit holds for the request but is not selected. On an Allow it would be appended; on a
  // Deny it decided nothing and is left out.
  add("flagless", R"(permit(principal, action, resource) unless { context has flag && context.flag };)");
  add("forbid-all", "forbid(principal, action, resource);");
  add("obliging", R"(@obligate_log_values("true") permit(principal, action, resource);)");
  const auto evaluation = evaluate();
  ASSERT_TRUE(evaluation.has_value());
  EXPECT_EQ(evaluation->decision, Decision::Deny);
  EXPECT_EQ(evaluation->policies_evaluated, (Texts{"forbid-all", "obliging"}));  // both complexity 2
  for (const PolicyResult& result : evaluation->policy_results) {
    EXPECT_EQ(result.obligations, std::nullopt) << result.policy_id();
    // A result carries the decision of the request, so the permit "obliging" also says Deny. Which
    // policy caused it is told by `applicable`.
    EXPECT_EQ(result.decision, Decision::Deny);
    EXPECT_EQ(result.applicable, result.policy_id() == "forbid-all");
  }
}

TEST_F(PolicyEvaluatorTest, NonApplicablePermitKeepsNoObligations) {
  add("grants", kPermitAll);
  // Selected but not satisfied. Its obligation must not leak into an Allow that another permit
  // gave.
  add("does-not-apply", R"(@obligate_redact("x") permit(principal, action, resource) when { resource.name == "no" };)");
  const auto evaluation = evaluate();
  ASSERT_TRUE(evaluation.has_value());
  EXPECT_EQ(evaluation->decision, Decision::Allow);
  for (const PolicyResult& result : evaluation->policy_results) EXPECT_EQ(result.obligations, std::nullopt);
  // Reads what the loaded policy declares, whatever a request decided. A policy without
  // obligations and an unknown id both give nullopt, so the answer cannot tell those two apart.
  EXPECT_EQ(evaluator->get_obligations("does-not-apply"), Obligations{.redact = {"x"}});
  EXPECT_EQ(evaluator->get_obligations("grants"), std::nullopt);
  EXPECT_EQ(evaluator->get_obligations("missing"), std::nullopt);
}

TEST_F(PolicyEvaluatorTest, AttenuationAndEffectAreCopied) {
  // Unlike obligations, which belong to permits, the effect and the attenuation are reported on a
  // forbid. A risk of 9 is over 5, so it holds.
  add("narrow", R"(@enforcement_effect("attenuate") @attenuate_drop_tools("shell")
      forbid(principal, action, resource) when { context.risk > 5 };)");
  const auto evaluation = evaluate(R"({"risk": 9})");
  ASSERT_TRUE(evaluation.has_value());
  ASSERT_EQ(evaluation->policy_results.size(), 1U);
  EXPECT_EQ(evaluation->policy_results[0].enforcement_effect, EnforcementEffect::Attenuate);
  EXPECT_EQ(evaluation->policy_results[0].attenuation,
            (ToolAttenuation{ToolAttenuationKind::DropTools, {"shell"}}));
  EXPECT_TRUE(evaluation->policy_results[0].applicable);
}

// Regression: an inactive permit granted. `active` false was carried but
// never read, and an inactive policy was evaluated like any other.
TEST_F(PolicyEvaluatorTest, InactivePolicyTakesNoPartInADecision) {
  struct Loaded {
    const char* id;
    std::string code;
    bool active;
  };
  // `evaluated` serves twice: as the ids in the evaluation and as the pre-filter's own answer,
  // since an inactive policy must be absent from both.
  struct Case {
    const char* name;
    std::vector<Loaded> policies;
    Decision decision;
    Texts evaluated;
    Texts granting;
  };
  // The effect is a strong one, so an inactive forbid that slipped into the results would carry it
  // along.
  const std::string terminate_forbid = R"(@enforcement_effect("terminate") forbid(principal, action, resource);)";
  const std::vector<Case> cases = {
      {"InactivePermitAlone", {{"off", kPermitAll, false}}, Decision::Deny, {}, {}},
      {"InactiveForbidBesideAPermit",
       {{"on", kPermitAll, true}, {"off", terminate_forbid, false}},
       Decision::Allow,
       {"on"},
       {"on"}},
      {"InactivePermitBesideAForbid",
       {{"off", kPermitAll, false}, {"on", "forbid(principal, action, resource);", true}},
       Decision::Deny,
       {"on"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();  // a fresh evaluator
    for (const Loaded& loaded : c.policies) {
      // Built by hand, as `active` has to be changed before the evaluator receives the policy.
      Policy policy = make_policy(loaded.id, loaded.code);
      policy.active = loaded.active;
      ASSERT_TRUE(evaluator->add_policy(policy).has_value());
    }
    const auto evaluation = evaluate();
    ASSERT_TRUE(evaluation.has_value()) << evaluation.error().message();
    EXPECT_EQ(evaluation->decision, c.decision);
    EXPECT_EQ(evaluation->policies_evaluated, c.evaluated);
    EXPECT_EQ(evaluator->select_applicable_policies(kAgent, kInvoke, kTool, parse_json("{}")), c.evaluated);
    const auto permits = granting();
    ASSERT_TRUE(permits.has_value()) << permits.error().message();
    EXPECT_EQ(*permits, c.granting);
  }
}

TEST_F(PolicyEvaluatorTest, OnlyInactivePoliciesDecideAsNoPolicy) {
  Policy policy = make_policy("off", kPermitAll);
  policy.active = false;
  ASSERT_TRUE(evaluator->add_policy(policy).has_value());
  // JSON null would fail Cedar's context conversion: Cedar does not run.
  const auto evaluation = evaluate("null");
  ASSERT_TRUE(evaluation.has_value()) << evaluation.error().message();
  EXPECT_EQ(evaluation->decision, Decision::Deny);
  EXPECT_TRUE(evaluation->policy_results.empty());
  const auto permits = granting("null");
  ASSERT_TRUE(permits.has_value()) << permits.error().message();
  EXPECT_TRUE(permits->empty());
  // The record stays readable and unchanged, `active` included, although the policy plays no part
  // in decisions.
  EXPECT_EQ(evaluator->get_policy("off"), policy);
}

TEST_F(PolicyEvaluatorTest, NothingPreSelectedStillRunsTheWholeSet) {
  // Needs the context key "flag" to be selected; when it is not, the bare id
  // "bob" keeps the default type User, so the Agent literal does not match.
  add("agent-bob", R"(permit(principal == Agent::"bob", action, resource) when { context.flag == false };)");
  // Nothing is selected, so no policy suggests a type for "bob". An empty selection is no shortcut
  // to Deny: Cedar still runs, as the Allow at the end of this test shows.
  const auto denied = evaluate("{}", "bob", "doc", "read");
  ASSERT_TRUE(denied.has_value()) << denied.error().message();
  EXPECT_EQ(denied->decision, Decision::Deny);
  EXPECT_TRUE(denied->policy_results.empty());
  // The key's presence gets the policy selected, and its value false satisfies the condition.
  // Being selected, the policy now gives "bob" the type Agent, and the literal matches.
  const auto selected = evaluate(R"({"flag": false})", "bob", "doc", "read");
  ASSERT_TRUE(selected.has_value()) << selected.error().message();
  EXPECT_EQ(selected->decision, Decision::Allow);
  EXPECT_EQ(selected->policies_evaluated, Texts{"agent-bob"});
  EXPECT_EQ(selected->policy_results[0].reason, "Policy evaluated");

  // An Allow lists only its granting permits, as found outside the pre-filter.
  add("any-user",
      R"(permit(principal is User, action, resource is Resource) unless { context has flag && context.flag };)");
  // The selection is empty again without "flag". The bare ids fall back to User and Resource,
  // which is what this permit asks for, and it grants from outside the selection.
  const auto allowed = evaluate("{}", "bob", "doc", "read");
  ASSERT_TRUE(allowed.has_value()) << allowed.error().message();
  EXPECT_EQ(allowed->decision, Decision::Allow);
  EXPECT_EQ(allowed->policies_evaluated, Texts{"any-user"});
  EXPECT_EQ(allowed->policy_results[0].reason, "Policy evaluated (matched outside the selection pre-filter)");
}

// "z" and "m" have the same text and so the same complexity; the id breaks the tie and "m" comes
// first although it was loaded later.
TEST_F(PolicyEvaluatorTest, DeterminingPoliciesInInsertionOrder) {
  add("z", kPermitAll);
  add("m", kPermitAll);
  add("a", R"(permit(principal, action, resource) unless { context has flag && context.flag };)");
  const auto evaluation = evaluate();
  ASSERT_TRUE(evaluation.has_value());
  // Selected m, z (rank order); then the outside grant a.
  EXPECT_EQ(evaluation->policies_evaluated, (Texts{"m", "z", "a"}));
}

// A clock whose monotonic reading moves 10 ms each time it is read.
class SteppingClock final : public Clock {
 public:
  [[nodiscard]] UtcTime now() const override { return UtcTime{}; }
  // fetch_add returns the count before the increase, so the readings are 0, 10'000'000 and
  // 20'000'000 nanoseconds, and two readings in a row lie 10 ms apart.
  [[nodiscard]] std::int64_t monotonic_nanos() const override { return reads_.fetch_add(1) * 10'000'000; }

 private:
  // Counting happens inside a const method, hence mutable; being atomic, it gives concurrent
  // readers different values.
  mutable std::atomic<std::int64_t> reads_{0};
};

class TimedEvaluatorTest : public PolicyEvaluatorTest {
 protected:
  // Hands the fixture the stepping clock, so the evaluator under test measures with it.
  const Clock& clock() const override { return stepping_; }
  SteppingClock stepping_;
};

TEST_F(TimedEvaluatorTest, OverallTimeIsSharedOutAmongTheSelected) {
  add("a", kPermitAll);
  add("b", kPermitAll);
  add("c", kPermitAll);
  const auto evaluation = evaluate();
  ASSERT_TRUE(evaluation.has_value());
  // One step of the clock between start and end. A further reading in between would make this 20.
  EXPECT_EQ(evaluation->evaluation_time_ms, 10U);
  // 10 ms over three policies is 3 by integer division. The remaining millisecond is dropped, so
  // the shares add up to 9 and not to the total.
  for (const PolicyResult& result : evaluation->policy_results) EXPECT_EQ(result.evaluation_time_ms, 3U);
}

// --- permit_only_policy_set ----------------------------------------------------------------

TEST_F(PolicyEvaluatorTest, PermitOnlyPolicySetIgnoresForbids) {
  add("forbid", R"(@enforcement_effect("observe") forbid(principal, action, resource);)");
  // trust_level is 3, so this condition just holds and the next one, asking for 9, does not.
  add("grants", R"(permit(principal, action, resource) when { principal.trust_level >= 3 };)");
  add("does-not", R"(permit(principal, action, resource) when { principal.trust_level >= 9 };)");
  const auto evaluation = evaluate();
  ASSERT_TRUE(evaluation.has_value());
  EXPECT_EQ(evaluation->decision, Decision::Deny);
  const auto permits = granting();
  ASSERT_TRUE(permits.has_value());
  // The forbid turned the full decision into Deny above, yet the permit that would have granted is
  // still listed.
  EXPECT_EQ(*permits, Texts{"grants"});
}

TEST_F(PolicyEvaluatorTest, PermitOnlyPolicySetEmptyWhenNoPermitApplies) {
  add("forbid", "forbid(principal, action, resource);");
  add("does-not", R"(permit(principal, action, resource) when { principal.trust_level >= 9 };)");
  const auto permits = granting();
  // No granting permit is an answer and not an error; callers have to look at the list.
  ASSERT_TRUE(permits.has_value());
  EXPECT_TRUE(permits->empty());
}

TEST_F(PolicyEvaluatorTest, PermitOnlyPolicySetFailsAsEvaluateFails) {
  add("grants", kPermitAll);
  // A permit is loaded, so Cedar runs and the null context is refused, where an evaluator without
  // active policies returned an empty list.
  const auto permits = granting("null");
  ASSERT_FALSE(permits.has_value());
  EXPECT_TRUE(permits.error().message().starts_with("Cedar policy evaluation error: Context creation error: "));
}

TEST_F(PolicyEvaluatorTest, PermitOnlyPolicySetFollowsAddsAndRemoves) {
  add("one", kPermitAll);
  add("two", kPermitAll);
  add("forbid", "forbid(principal, action, resource);");
  ASSERT_EQ(*granting(), (Texts{"one", "two"}));
  ASSERT_TRUE(evaluator->remove_policy("one").has_value());
  EXPECT_EQ(*granting(), Texts{"two"});
  // A policy loaded again joins at the end, so the order is that of the latest loads, not of the
  // first.
  add("one", kPermitAll);
  EXPECT_EQ(*granting(), (Texts{"two", "one"}));
}

}  // namespace
}  // namespace halvern
