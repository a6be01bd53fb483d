/*
 * Checks what an analysis derives from a policy's text and metadata: guessed entity types,
 * references, a complexity score, intent and annotations. Whole policies go through
 * `analyze_policy`, while the token collectors and the score are also called directly on fragments
 * that need not be policies. Some fields come from searching the raw text and survive text that
 * does not parse; the forbid flag, enforcement effect and obligations need a parsed policy and
 * otherwise keep their defaults. The tests share no state, and the tables pin precedence and
 * ordering as well as values.
 */
#include "policy/policy_analysis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/json_reader.h"

namespace halvern {
namespace {

using Texts = std::vector<std::string>;

// Every policy gets the id `p1`, which the refusal tests expect to find in the error messages.
// `metadata` is JSON text and must parse, because the result is dereferenced at once; the default
// is a JSON null.
Policy policy_with(std::string code, std::string_view metadata = "null") {
  Policy policy;
  policy.id = "p1";
  policy.code = std::move(code);
  policy.metadata = *json::parse(metadata);
  return policy;
}

// For policies that should be accepted. A refusal is recorded as a failure and an empty analysis
// is returned, so the caller's remaining checks still run. Tests that expect a refusal call
// `analyze_policy` themselves.
PolicyAnalysis analyse(std::string code, std::string_view metadata = "null") {
  auto analysis = analyze_policy(policy_with(std::move(code), metadata));
  EXPECT_TRUE(analysis.has_value()) << analysis.error().message();
  return analysis ? std::move(*analysis) : PolicyAnalysis{};
}

// Names each parameterised test after its row instead of its index. GoogleTest requires these
// names to be unique within a suite and made of letters and digits, so the `name` of a row must
// follow that.
template <typename Case>
std::string case_name(const testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

TEST(PolicyAnalysisTest, PlainPermitGetsTheDefaults) {
  const PolicyAnalysis analysis = analyse("permit(principal, action, resource);");
  PolicyAnalysis expected;
  expected.policy_id = "p1";
  expected.principal_type = "User";
  expected.action_type = "Action";
  expected.resource_type = "Resource";
  expected.complexity = 1;
  // Compares the whole analysis, so any other field that stops being empty for a plain permit
  // fails here too.
  EXPECT_EQ(analysis, expected);
}

TEST(PolicyAnalysisTest, ForbidWithConditions) {
  const PolicyAnalysis analysis =
      analyse(R"(forbid(principal, action, resource) when { principal.trust_level >= 3 && context.risk == "high" };)");
  EXPECT_TRUE(analysis.is_forbid);
  EXPECT_EQ(analysis.complexity, 6);  // && 2, context. 1, principal. 1, >= 1, forbid 1
  // The head of the policy adds no reference: its token `forbid(principal,` has neither a dot nor
  // a double colon after the name.
  EXPECT_EQ(analysis.principal_refs, Texts{"principal.trust_level"});
  EXPECT_EQ(analysis.context_attributes, Texts{"risk"});
  EXPECT_TRUE(analysis.intent_constraints.empty());  // "high" without "risk_level"
}

// --- entity types ---------------------------------------------------------------------

struct TypeCase {
  const char* name;
  const char* code;
  const char* principal_type;
  const char* resource_type;
};

class EntityTypeGuessTest : public testing::TestWithParam<TypeCase> {};

// The guess goes by a fixed order of tests, not by position in the text. The action type is
// `Action` in every row.
TEST_P(EntityTypeGuessTest, FirstMatchingRowWins) {
  const PolicyAnalysis analysis = analyse(GetParam().code);
  EXPECT_EQ(analysis.principal_type, GetParam().principal_type);
  EXPECT_EQ(analysis.resource_type, GetParam().resource_type);
  EXPECT_EQ(analysis.action_type, "Action");
}

// `UserAnywhereWins` has a `User::` literal only on the resource, yet it beats the principal's own
// `Agent::`. In `ToolBeforeApi` and `DocumentBeforePhoto` the winning type is written second.
// Groups are recognised by literal only, so `principal is Group` falls back to `User`, and
// lower-case type names fall back to the defaults.
INSTANTIATE_TEST_SUITE_P(
    Analysis, EntityTypeGuessTest,
    testing::Values(
        TypeCase{"AgentLiteral", R"(permit(principal == Agent::"a", action, resource);)", "Agent", "Resource"},
        TypeCase{"UserAnywhereWins", R"(permit(principal == Agent::"a", action, resource == User::"u");)", "User",
                 "Resource"},
        TypeCase{"PrincipalIsService", "permit(principal is Service, action, resource);", "Service", "Resource"},
        TypeCase{"PrincipalIsBot", "permit(principal is Bot, action, resource);", "Bot", "Resource"},
        TypeCase{"GroupLiteral", R"(permit(principal in Group::"g", action, resource);)", "Group", "Resource"},
        TypeCase{"RoleLiteral", R"(permit(principal in Role::"r", action, resource);)", "Role", "Resource"},
        TypeCase{"PrincipalIsGroupIsNotATest", "permit(principal is Group, action, resource);", "User", "Resource"},
        TypeCase{"ToolBeforeApi", R"(permit(principal, action, resource in [API::"x", Tool::"t"]);)", "User", "Tool"},
        TypeCase{"ResourceIsModel", "permit(principal, action, resource is Model);", "User", "Model"},
        TypeCase{"ConnectLiteral", R"(permit(principal, action, resource == Connect::"h:1");)", "User", "Connect"},
        TypeCase{"DocumentBeforePhoto", R"(permit(principal, action, resource) when { resource is Photo || resource is Document };)",
                 "User", "Document"},
        TypeCase{"ResourceLiteral", R"(permit(principal, action, resource == Resource::"r");)", "User", "Resource"},
        TypeCase{"CaseMatters", "permit(principal is agent, action, resource is tool);", "User", "Resource"}),
    case_name<TypeCase>);

// --- references and context attributes -----------------------------------------------

TEST(ReferencesTest, TokensHoldingNameAndSeparator) {
  // Tokens with `::` are collected in a first pass and those with `.` in a second, so
  // `principal::x` precedes `principal.a` although it is written later. Matching is by substring
  // and the whole token is kept, including the parentheses and the leading `x`.
  EXPECT_EQ(collect_references("principal.a principal::x (principal.b) xprincipal::y", "principal"),
            (Texts{"principal::x", "xprincipal::y", "principal.a", "(principal.b)"}));
  // A token holding both is listed once per pass; repeats are kept.
  EXPECT_EQ(collect_references("principal::a.principal.b principal.c principal.c", "principal"),
            (Texts{"principal::a.principal.b", "principal::a.principal.b", "principal.c", "principal.c"}));
  // Entity literals never count: the variable name is lower case.
  EXPECT_TRUE(collect_references(R"(action == Action::"read")", "action").empty());
  // A membership phrase spans three tokens.
  EXPECT_TRUE(collect_references(R"(principal in Group::"g")", "principal").empty());
}

TEST(ReferencesTest, TokensSplitAtUnicodeWhiteSpaceOnly) {
  // U+3000 and U+0085 separate tokens; U+200B (not White_Space) does not.
  EXPECT_EQ(collect_references("principal.a\u3000principal.b\u0085x\u200Bprincipal.c", "principal"),
            (Texts{"principal.a", "principal.b", "x\u200Bprincipal.c"}));
}

TEST(ContextAttributesTest, SecondPieceOfContextTokens) {
  // A token has to start with `context.`, and what lies between its first and second dot is kept.
  // So `context.user.role` gives `user`, an operator written without spaces stays attached as in
  // `amount>=100`, `(context.time` is skipped, and a bare `context.` gives nothing.
  EXPECT_EQ(collect_context_attributes("context.user.role context.amount>=100 (context.time context. context.x"),
            (Texts{"user", "amount>=100", "x"}));
  // In `context..b` the piece between the two dots is empty and is dropped, not replaced by `b`.
  // Repeated attributes are kept.
  EXPECT_EQ(collect_context_attributes("context.a\tcontext.a context..b"), (Texts{"a", "a"}));
}

TEST(ContextAttributesTest, FixedTestsComeFirstAndRepeat) {
  // The fixed tests yield `time` and `location`, then the token scan finds both again and appends
  // them. Callers must therefore expect duplicates in this list.
  EXPECT_EQ(analyse(R"(permit(principal, action, resource) when { context.time > 1 && context.location == "x" };)")
                .context_attributes,
            (Texts{"time", "location", "time", "location"}));
  // "(context.time" is not a context token, but the fixed test still finds it.
  EXPECT_EQ(analyse(R"(permit(principal, action, resource) when {(context.time > 1)};)").context_attributes,
            Texts{"time"});
  // With a space after the brace, `context.emergency` is a token of its own and is found by both
  // the fixed test and the scan. In the next check the brace is glued to it, so only the fixed
  // test finds it.
  EXPECT_EQ(analyse(R"(permit(principal, action, resource) when { context.emergency };)").context_attributes,
            (Texts{"emergency", "emergency"}));
  EXPECT_EQ(analyse(R"(permit(principal, action, resource) when {context.emergency};)").context_attributes,
            Texts{"emergency"});
}

// --- complexity -------------------------------------------------------------------------

struct ComplexityCase {
  const char* name;
  // Scored as plain text, so it may be a fragment that no parser would accept.
  const char* text;
  int expected;
};

class ComplexityTest : public testing::TestWithParam<ComplexityCase> {};

TEST_P(ComplexityTest, Scores) { EXPECT_EQ(policy_complexity(GetParam().text), GetParam().expected); }

// A text with none of the features scores 1, and features add to that: `x in y is z` gives 3, one
// more for each of the two operators. Several comparison operators together add a single point,
// one parenthesis adds nothing and two add one. `in` followed by a line break is not counted.
INSTANTIATE_TEST_SUITE_P(
    Analysis, ComplexityTest,
    testing::Values(ComplexityCase{"Nothing", "permit(principal, action, resource);", 1},
                    ComplexityCase{"Or", "a || b", 2},
                    ComplexityCase{"Not", "!a", 2},
                    ComplexityCase{"InNeedsTrailingSpace", "in\nx", 1},
                    ComplexityCase{"InAndIs", "x in y is z", 3},
                    ComplexityCase{"OneForAllComparisons", "a >= b <= c == d", 2},
                    ComplexityCase{"TwoParentheses", "((", 2},
                    ComplexityCase{"OneParenthesis", "(", 1},
                    ComplexityCase{"Everything",
                                   "forbid && ! in is context. principal. resource. action. == ((", 10},
                    ComplexityCase{"CappedAtTen",
                                   "forbid || ! in is context. principal. resource. action. >= (( &&", 10}),
    case_name<ComplexityCase>);

// --- intent -------------------------------------------------------------------------------

struct IntentCase {
  const char* name;
  const char* code;
  // JSON text handed to `policy_with`, so it must parse; `null` means no metadata.
  const char* metadata;
  // Expected in sorted order without repeats, whether an entry came from the metadata or from a
  // keyword in the code.
  Texts categories;
  Texts constraints;
  bool required;
};

class IntentAnalysisTest : public testing::TestWithParam<IntentCase> {};

TEST_P(IntentAnalysisTest, CategoriesConstraintsAndRequirement) {
  const PolicyAnalysis analysis = analyse(GetParam().code, GetParam().metadata);
  EXPECT_EQ(analysis.intent_categories, GetParam().categories);
  EXPECT_EQ(analysis.intent_constraints, GetParam().constraints);
  EXPECT_EQ(analysis.intent_required, GetParam().required);
}

// A boolean `intent_required` in the metadata overrides what the code suggests, in both
// directions. Values of the wrong type are ignored, so with `"no"` the `declare_intent` action
// still makes intent required. Non-string list entries are dropped: `["z", "a", "z", 1]` becomes
// `a`, `z`. The risk constraint is written in lower case and disregards the operator, so `!=
// "high"` still gives `max_risk_level:high`.
INSTANTIATE_TEST_SUITE_P(
    Analysis, IntentAnalysisTest,
    testing::Values(
        IntentCase{"NoIntent", "permit(principal, action, resource);", "null", {}, {}, false},
        IntentCase{"MetadataAndKeyword",
                   R"(permit(principal, action, resource) when { context.c == "CustomerSupport" };)",
                   R"({"intent_categories": ["research", 7, "research"]})",
                   {"customer_support", "research"}, {}, false},
        IntentCase{"FinancialConstraintsSorted",
                   R"(permit(principal, action, resource) when { context.c == "FinancialOperation" };)", "null",
                   {"financial_operation"}, {"requires_approval", "requires_justification"}, false},
        IntentCase{"ContextIntentRequires", R"(permit(principal, action, resource) when { context.intent == "x" };)",
                   "null", {}, {}, true},
        IntentCase{"MetadataTurnsRequirementOff",
                   R"(permit(principal, action, resource) when { context.intent == "x" };)",
                   R"({"intent_required": false})", {}, {}, false},
        IntentCase{"MetadataTurnsRequirementOn", "permit(principal, action, resource);",
                   R"({"intent_required": true, "intent_constraints": ["z", "a", "z", 1]})", {}, {"a", "z"}, true},
        IntentCase{"WrongTypesIgnored", "permit(principal, action == Action::\"declare_intent\", resource);",
                   R"({"intent_required": "no", "intent_categories": "research"})", {}, {}, true},
        IntentCase{"MetadataNotAnObject", "permit(principal, action, resource);", R"(["intent_required", true])", {},
                   {}, false},
        IntentCase{"RiskCritical", R"(permit(principal, action, resource) when { context.risk_level == "Critical" };)",
                   "null", {}, {"max_risk_level:critical"}, false},
        IntentCase{"RiskHigh", R"(permit(principal, action, resource) when { context.risk_level != "high" };)", "null",
                   {}, {"max_risk_level:high"}, false},
        IntentCase{"ApprovalKeywords",
                   R"(permit(principal, action, resource) when { context.approved_by == "x" && context.s == "SecurityCompliance" };)",
                   "null", {"security_compliance"}, {"requires_approval", "requires_justification"}, false},
        IntentCase{"IntentLiteral", R"(permit(principal, action, resource == Intent::"i");)", "null", {}, {}, true}),
    case_name<IntentCase>);

// --- annotations and refusals ------------------------------------------------------------

TEST(PolicyAnalysisTest, AnnotationsOfTheParsedPolicy) {
  const PolicyAnalysis analysis = analyse(R"(@enforcement_effect("attenuate") @attenuate_allow_tools("a,b")
      @obligate_max_items("5") permit(principal, action, resource);)");
  EXPECT_EQ(analysis.enforcement_effect, EnforcementEffect::Attenuate);
  // The comma-separated annotation value becomes a list with one entry per tool.
  EXPECT_EQ(analysis.attenuation, (ToolAttenuation{ToolAttenuationKind::AllowTools, {"a", "b"}}));
  EXPECT_EQ(analysis.obligations, Obligations{.max_items = 5});
  EXPECT_FALSE(analysis.is_forbid);
}

TEST(PolicyAnalysisTest, ObligationsOnAForbidAreRefused) {
  // The obligation itself is valid here, so the refusal is due to the forbid alone.
  const auto well_formed =
      analyze_policy(policy_with(R"(@obligate_max_items("5") forbid(principal, action, resource);)"));
  ASSERT_FALSE(well_formed.has_value());
  EXPECT_EQ(well_formed.error().message(),
            "Policy syntax error: policy p1 rejected: @obligate_* annotations are only valid on a permit; a forbid "
            "can never produce an Allow to obligate");
  // A malformed obligation is reported first.
  const auto malformed =
      analyze_policy(policy_with(R"(@obligate_max_items("0") forbid(principal, action, resource);)"));
  // A limit of `0` counts as malformed. Both faults are present in this policy, so the prefix
  // checked next pins which one is reported.
  ASSERT_FALSE(malformed.has_value());
  EXPECT_TRUE(malformed.error().message().starts_with("Policy syntax error: policy p1 rejected: malformed "
                                                      "@obligate_max_items(\"0\")"))
      << malformed.error().message();
}

TEST(PolicyAnalysisTest, TextThatDoesNotParseGetsTheLenientFields) {
  // The missing `)` and `;` keep this from parsing, yet the analysis succeeds. The obligation on a
  // forbid is not refused either, since that check needs a parsed policy.
  const PolicyAnalysis analysis = analyse(R"(@enforcement_effect("terminate") @obligate_x("1") forbid(principal)");
  EXPECT_FALSE(analysis.is_forbid);
  EXPECT_EQ(analysis.enforcement_effect, EnforcementEffect::None);
  EXPECT_EQ(analysis.obligations, std::nullopt);
  // The score still comes from the raw text: 1 to start, 1 for `forbid` and 1 for the parentheses,
  // two of which belong to the annotations.
  EXPECT_EQ(analysis.complexity, 3);  // "forbid" and three "("
}

}  // namespace
}  // namespace halvern
