// The details of decided requests, written out whole: one golden text per
// shape.
#include <string>
#include <utility>
#include <vector>

#include "authorize_fixture.h"
#include "authz/response/decision_details.h"

namespace halvern {
namespace {

using testing_support::request_from;
using testing_support::TestService;
using testing_support::text_of;

// One decided request: the policies are stored in the order given, and details is the complete
// expected JSON text.
struct DetailsCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> policies;  // id, text
  const char* request_extra;  // appended to a fixed request
  const char* details;
};

// The object is left open on purpose. The test appends request_extra and then the closing brace,
// so an extra must be empty or start with a comma.
const char* const kRequest =
    R"({"principal":"User::\"u1\"","action":"Action::\"read\"","resource":"Document::\"d1\"",)"
    R"("execution_id":"exec-1","context":{"tenant_id":"t1"})";

// The context as the pipeline writes it for kRequest without an intent.
#define CONTEXT                                                                                                  \
  R"("context":{"tenant_id":"t1","execution_id":"exec-1","intent_enforcement_mode":"brownfield","agent":)"     \
  R"({"anomaly_score":0,"quarantined":false,"last_anomaly_at":"1970-01-01T00:00:00+00:00",)"                   \
  R"("anomaly_override":false,"authority_class":"Constrained","intent_enforcement_mode":"brownfield"},)"        \
  R"("execution":{"intent_objective":"","intent_provenance":"absent","intent_declared":false},)"                \
  R"("context_enriched_by":"ve-dera"})"

// HEAD and CONTEXT are macros because adjacent string literals are joined at compile time, which a
// constant could not do. The context object is closed but the details object is not, so each case
// goes on with a comma and ends with the last brace.
#define HEAD R"({"principal":"User::\"u1\"","action":"Action::\"read\"","resource":"Document::\"d1\"",)" CONTEXT

TEST(DecisionDetails, GoldenTexts) {
  // In the obligations case the annotation texts are converted: "ssn" becomes a list entry,
  // "false" the JSON value false, and the ticket, which has no field of its own, goes under extra.
  // The merged obligations at the end of the details repeat redact and log_values but leave extra
  // out. Without obligations the key is absent, while intent is written as null.
  const std::vector<DetailsCase> cases = {
      {"no policy",
       {},
       "",
       HEAD R"(,"evaluation_time_ms":0,"policies_evaluated":[],"policy_results":[],"intent":null})"},
      {"an allow",
       {{"allow", "permit(principal, action, resource);"}},
       "",
       HEAD R"(,"evaluation_time_ms":0,"policies_evaluated":["allow"],"policy_results":[{"policy_id":"allow",)"
            R"("policy_name":"allow policy","applicable":true,"decision":"Allow","reason":"Policy evaluated",)"
            R"("evaluation_time_ms":0}],"intent":null})"},
      {"an allow with obligations",
       {{"obliged", R"(@obligate_redact("ssn") @obligate_log_values("false") @obligate_ticket("T-1")
                      permit(principal, action, resource);)"}},
       "",
       HEAD R"(,"evaluation_time_ms":0,"policies_evaluated":["obliged"],"policy_results":[{"policy_id":"obliged",)"
            R"("policy_name":"obliged policy","applicable":true,"decision":"Allow","reason":"Policy evaluated",)"
            R"("evaluation_time_ms":0,"obligations":{"redact":["ssn"],"log_values":false,"extra":{"ticket":"T-1"}}}],)"
            R"("intent":null,"obligations":{"redact":["ssn"],"log_values":false}})"},
      {"a deny of a forbid without an effect",
       {{"deny", "forbid(principal, action, resource);"}},
       "",
       HEAD R"(,"evaluation_time_ms":0,"policies_evaluated":["deny"],"policy_results":[{"policy_id":"deny",)"
            R"("policy_name":"deny policy","applicable":true,"decision":"Deny","reason":"Policy evaluated",)"
            R"("evaluation_time_ms":0}],"intent":null})"},
  };
  for (const DetailsCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new service, so policies of an earlier case cannot show up in
    // policies_evaluated.
    TestService test;
    // The third argument is the display name, which returns as policy_name, for example "allow
    // policy" for the id allow.
    for (const auto& [id, text] : c.policies) test.add_policy(id, text, std::string(id) + " policy");
    const auto response = test.decide(request_from(std::string(kRequest) + c.request_extra + "}"));
    // Comparing the text and not a parsed value also pins the order of the keys.
    EXPECT_EQ(text_of(response.details), c.details);
  }
}

TEST(DecisionDetails, TheIntentObjectNamesItsCategoryAndRisk) {
  IntentDeclaration intent;
  intent.objective = "triage";
  intent.category = IntentCategory::custom("ops");
  intent.risk_level = RiskLevel::Critical;
  // An empty justification still counts as one: has_justification tells whether the field is set,
  // not whether it holds text. Only the reset below turns it false.
  intent.justification = "";
  EXPECT_EQ(text_of(intent_details_value(intent)),
            R"({"objective":"triage","category":"custom:ops","risk_level":"Critical","has_justification":true,)"
            R"("human_approved":false})");
  intent.justification.reset();
  intent.human_approved = true;
  // A built-in category is written by its name alone, whereas a custom one puts "custom:" before
  // its text.
  intent.category = IntentCategory{IntentCategoryKind::FinancialOperation, {}};
  EXPECT_EQ(text_of(intent_details_value(intent)),
            R"({"objective":"triage","category":"financial_operation","risk_level":"Critical",)"
            R"("has_justification":false,"human_approved":true})");
}

TEST(DecisionDetails, APolicyResultLeavesOutWhatItDoesNotCarry) {
  // Without a display name the policy_name key is left out rather than written as null, and so is
  // obligations. The applicable flag and the time are written even at their defaults, false and 0.
  PolicyResult result{.label = PolicyLabel::of("p", std::nullopt), .decision = Decision::Allow, .reason = "r"};
  EXPECT_EQ(text_of(policy_result_value(std::move(result))),
            R"({"policy_id":"p","applicable":false,"decision":"Allow","reason":"r","evaluation_time_ms":0})");
}

}  // namespace
}  // namespace halvern
