// AuthzService::authorize_text against the response built whole: for every
// shape of answer, and every key a decided request's details can hold, the
// text route writes the bytes write_authorization_response gives for the
// response of authorize, and publishes the same events.
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "authorize_fixture.h"
#include "authz/response/decision_completion.h"

namespace halvern {
namespace {

using testing_support::request_from;
using testing_support::ServiceOptions;
using testing_support::TestService;

constexpr std::string_view kAgentId = "0a6e1700-0000-4000-8000-000000000001";

struct RouteCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> policies;  // id, text
  const char* request_extra;  // appended to a fixed request
  ServiceOptions options{};
  bool agent = false;  // the principal is the agent kAgentId
  bool registered = false;  // which is registered and trusted
  bool unwritable_now = false;  // the service's clock reads an instant with no text form
};

const char* const kRequest =
    R"({"principal":"User::\"u1\"","action":"Action::\"read\"","resource":"Document::\"d\u00e9\"",)"
    R"("request_id":"req-1")";

// A filed approval request's id is fresh on each service: "appr_" and 36 more.
std::string without_approval_ids(std::string text) {
  for (std::size_t at = text.find("appr_"); at != std::string::npos; at = text.find("appr_", at + 1)) {
    text.replace(at, 41, "appr_ID");
  }
  return text;
}

void prepare(TestService& test, const RouteCase& c) {
  if (c.unwritable_now) test.clock->set(UtcTime{testing_support::kNow.seconds, 2'000'000'000});
  if (c.registered) {
    test.add_agent(Agent{.id = std::string(kAgentId), .name = "planner", .tenant_id = "default",
                         .trust_state = AgentTrustState::Trusted});
  }
  for (const auto& [id, text] : c.policies) test.add_policy(id, text, std::string(id) + " \"policy\" \u00fc");
}

AuthorizationRequest request_of(const RouteCase& c) {
  AuthorizationRequest request = request_from(std::string(kRequest) + c.request_extra + "}");
  if (c.agent) request.principal = "Agent::\"" + std::string(kAgentId) + "\"";
  return request;
}

TEST(ResponseText, TheTextRouteWritesTheBytesOfTheBuiltResponse) {
  const char* const context =
      R"(,"execution_id":"exec-1","context":{"tenant_id":"t1","note":"quote \" back \\ nl \n tab \t ctl \u0001 )"
      R"(del \u007f \u00e9 \u2028 \ud83d\ude00 /","k\"ey":[1,{"n":-3},true]})";
  const std::vector<RouteCase> cases = {
      {"no policy", {}, context},
      {"an allow, with escapes and non-ASCII in the context", {{"allow", "permit(principal, action, resource);"}},
       context},
      {"obligations, and a grant outside the pre-filter",
       {{"flagless", R"(@obligate_max_items("3") @obligate_ticket("T-1")
                        permit(principal, action, resource) unless { context has flag && context.flag };)"},
        {"redacting", R"(@obligate_redact("ssn") @obligate_log_values("false") permit(principal, action, resource);)"}},
       context},
      {"a deny of a forbid without an effect",
       {{"deny", "forbid(principal, action, resource);"}, {"allow", "permit(principal, action, resource);"}},
       context},
      {"a downgraded allow with granting permits, one listed and one not",
       {{"watch", R"(@enforcement_effect("observe") forbid(principal, action, resource);)"},
        {"grant", R"(@obligate_redact("ssn") permit(principal, action, resource);)"},
        {"flagless", R"(@obligate_max_items("2")
                        permit(principal, action, resource) unless { context has flag && context.flag };)"}},
       context},
      {"a terminal effect of a forbid outside the pre-filter, beside a monitor-mode forbid",
       {{"watch", R"(@enforcement_effect("observe") forbid(principal, action, resource);)"},
        {"hidden", "@enforcement_effect(\"terminate\") forbid(principal, action, resource) // principal::x\n;"},
        {"allow", "permit(principal, action, resource);"}},
       context},
      {"a refused downgrade", {{"watch", R"(@enforcement_effect("observe") forbid(principal, action, resource);)"}},
       context},
      {"an approval gate",
       {{"gate", R"(@enforcement_effect("require_approval") forbid(principal, action, resource);)"}},
       context},
      {"an escalation", {{"esc", R"(@enforcement_effect("escalate") forbid(principal, action, resource);)"}}, context},
      {"a terminal effect", {{"stop", R"(@enforcement_effect("terminate") forbid(principal, action, resource);)"}},
       context},
      {"a quarantine",
       {{"bag", R"(@enforcement_effect("quarantine") forbid(principal, action, resource);)"}},
       context,
       {.anomaly_cache = true},
       true,
       true},
      {"a valid intent",
       {{"allow", "permit(principal, action, resource);"}},
       R"(,"execution_id":"exec-1","context":{},"intent":{"objective":"read the \"report\"","category":"research",)"
       R"("justification":""})"},
      {"a failed intent",
       {{"allow", "permit(principal, action, resource);"}},
       R"(,"execution_id":"exec-1","context":{},"intent":{"objective":"","category":"research"})"},
      // Other shapes are built whole on both routes. A gate's refusal has no execution_id.
      {"an intent refused for approval",
       {{"allow", "permit(principal, action, resource);"}},
       R"(,"execution_id":"exec-1","context":{},"intent":{"objective":"pay invoice","category":)"
       R"("financial_operation"})"},
      {"a refused unregistered agent",
       {{"allow", "permit(principal, action, resource);"}},
       R"(,"execution_id":"exec-1","context":{})",
       {.allow_unregistered_agents = false},
       true},
      {"a caller-set enforcement point", {}, R"(,"enforcement_point":"gateway")"},
      // Both routes fail alike when the response's time has no text form.
      {"an unwritable time", {{"allow", "permit(principal, action, resource);"}}, context, {}, false, false, true},
      {"an unwritable time on a refusal",
       {},
       R"(,"execution_id":"exec-1","context":{})",
       {.allow_unregistered_agents = false},
       true,
       false,
       true},
  };
  std::string written_texts;
  // One buffer for every case, as the Python module keeps one: each text
  // replaces the one before, and a failure leaves it empty.
  std::string text = "the text before";
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestService built(c.options);
    TestService written(c.options);
    prepare(built, c);
    prepare(written, c);
    auto response = built.service->authorize(request_of(c));
    auto answer = written.service->authorize_text(request_of(c), text);
    if (!response) {
      ASSERT_FALSE(answer.has_value());
      EXPECT_EQ(response.error().message(), answer.error().message());
      EXPECT_EQ(text, "");
      continue;
    }
    const auto expected = write_authorization_response(*response);
    ASSERT_EQ(expected.has_value(), answer.has_value());
    EXPECT_EQ(expected.has_value(), !c.unwritable_now);
    if (!expected) {
      // The writer's reason, as the one error the text route gives for it.
      EXPECT_EQ(AuthzError(AuthzErrorKind::Json, expected.error()), answer.error());
      EXPECT_EQ(text, "");
      EXPECT_EQ(built.events_without_fresh_ids(), written.events_without_fresh_ids());
      continue;
    }
    EXPECT_EQ(without_approval_ids(text), without_approval_ids(*expected));
    written_texts += text;
    EXPECT_EQ(built.events_without_fresh_ids(), written.events_without_fresh_ids());
  }
  // The table reaches every part of a decided request's details.
  const std::initializer_list<std::string_view> parts = {
      R"("intent":null,"obligations":)", R"("intent":null,"quarantine":)",
      R"("escalation_required":true,"approval_request_id":)", R"("escalations":[)", R"("enforcement_effect":)",
      R"("intent":{"objective":)", R"("intent_validation":)", kOutsidePreFilterReason, kGrantingPermitReason,
      R"(ctl \u0001 del)"};
  for (const std::string_view part : parts) {
    EXPECT_NE(written_texts.find(part), std::string::npos) << part;
  }
}

}  // namespace
}  // namespace halvern
