// The whole authorization pipeline on any request text: a response or an
// error, never a crash. The input's first line is one more Cedar policy (loaded
// when the engine takes it), the rest is the request as callers send it.
//
// Each input gets a fresh service, so a finding replays alone: a registered,
// trusted agent, a live run-handle chain, a ready anomaly cache, and policies
// with every enforcement effect, each firing only when the request's context
// holds its key, so the fuzzer chooses which ones decide. Every request is
// decided twice, so the state the first decision leaves behind (a quarantined
// agent, a severed run, an approval request) meets the second.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "anomaly/anomaly_cache.h"
#include "attenuation/run_handle_store.h"
#include "authz/service.h"
#include "fuzz_support.h"
#include "models/authorization_json.h"
#include "platform/clock.h"
#include "platform/json_reader.h"

namespace halvern {
namespace {

constexpr std::string_view kAgentId = "0a6e1700-0000-4000-8000-000000000001";
constexpr std::string_view kOtherAgentId = "0a6e1700-0000-4000-8000-000000000002";
constexpr std::string_view kHandleId = "0b0b0b0b-0000-4000-8000-000000000001";
constexpr std::string_view kChildHandleId = "0b0b0b0b-0000-4000-8000-000000000002";

// Each effect fires when the context holds its key.
constexpr std::string_view kPolicies[] = {
    R"(@obligate_redact("ssn, email") permit(principal, action, resource) when { context has allow };)",
    R"(permit(principal is Agent, action, resource) when { context has trusted && principal.trust_level >= 1 };)",
    R"(@enforcement_effect("quarantine") forbid(principal, action, resource) when { context has quarantine };)",
    R"(@enforcement_effect("terminate") forbid(principal, action, resource) when { context has terminate };)",
    R"(@enforcement_effect("sever_subtree") forbid(principal, action, resource) when { context has sever };)",
    R"(@enforcement_effect("revoke") forbid(principal, action, resource) when { context has revoke };)",
    R"(@enforcement_effect("escalate") forbid(principal, action, resource) when { context has escalate };)",
    R"(@enforcement_effect("require_approval") forbid(principal, action, resource) when { context has approval };)",
    R"(@enforcement_effect("observe") forbid(principal, action, resource) when { context has observe };)",
    R"(@enforcement_effect("attenuate") @attenuate_drop_tools("shell, delete")
       forbid(principal, action, resource) when { context has attenuate };)",
    R"(@enforcement_effect("attenuate") @attenuate_to("read_only")
       forbid(principal, action, resource) when { context has read_only };)",
    // Fails to evaluate when it applies: agents have no department.
    R"(forbid(principal, action, resource) when { context has broken && principal.department == "x" };)",
    R"(forbid(principal, action, resource) when { context has intent_category && context.intent_category == "destructive" };)",
};

Uuid uuid(std::string_view text) { return Uuid::parse(text).value(); }

GrantedScope scope() {
  return GrantedScope{.allowed_tools = {"search", "shell", "delete", "read"},
                      .max_depth = 3,
                      .time_budget_seconds = 600,
                      .deadline = parse_rfc3339("2030-01-01T00:00:00Z").value(),
                      .depth = 1};
}

// A live handle `id` for `agent`, spawned by `parent_agent` under `parent`.
void register_handle(RunHandleStore& handles, std::string_view id, std::string_view agent,
                     std::string_view parent_agent, std::string_view parent) {
  const auto registered = handles.register_handle(RunHandle{.tenant_id = "default",
                                                            .scope = scope(),
                                                            .run_handle_id = uuid(id),
                                                            .agent_id = uuid(agent),
                                                            .parent_agent_id = uuid(parent_agent),
                                                            .parent_run_handle_id = uuid(parent)});
  fuzz::check(registered.has_value(), "a fixed run handle registers");
}

std::shared_ptr<AuthzService> service_for(std::string_view extra_policy) {
  auto handles = std::make_shared<RunHandleStore>();
  handles->set_ready(true);
  register_handle(*handles, kHandleId, kAgentId, kOtherAgentId, kHandleId);
  register_handle(*handles, kChildHandleId, kOtherAgentId, kAgentId, kHandleId);
  auto anomalies = std::make_shared<AnomalyCache>(std::make_shared<SystemClock>());
  anomalies->set_ready(true);

  auto service = AuthzServiceBuilder().run_handles(handles).anomaly_cache(anomalies).build();
  fuzz::check(service.has_value(), "the service builds");
  fuzz::check((*service)
                  ->storage.agent_store
                  ->create(Agent{.id = std::string(kAgentId),
                                 .lookup_name = "planner",
                                 .trust_level = 2,
                                 .tenant_id = "default",
                                 .allowed_tools = {"search", "shell"},
                                 .trust_state = AgentTrustState::Trusted})
                  .has_value(),
              "the agent registers");
  int number = 0;
  for (const std::string_view code : kPolicies) {
    const std::string id = "policy-" + std::to_string(number++);
    fuzz::check((*service)->add_policy(Policy{.id = id, .name = id, .code = std::string(code)}).has_value(),
                "a fixed policy loads");
  }
  // Refused or not: either way the engine stays usable.
  (void)(*service)->add_policy(Policy{.id = "extra", .name = "extra", .code = std::string(extra_policy)});
  return std::move(*service);
}

void decide(const AuthzService& service, const AuthorizationRequest& request) {
  const auto response = service.authorize(request);
  if (!response) {
    fuzz::check(!response.error().message().empty(), "a failed authorization says why");
    return;
  }
  fuzz::check(!response->decision.empty(), "a response has a decision");
  const auto text = write_authorization_response(*response);
  fuzz::check(text.has_value(), "a response writes");
  const auto read_back = json::parse(*text);
  fuzz::check(read_back.has_value() && read_back->is_object(), "a response is a JSON object");
}

}  // namespace
}  // namespace halvern

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halvern;
  const auto [extra_policy, request_text] = fuzz::split_at_first_line(fuzz::as_text(data, size));
  const auto request = parse_authorization_request(request_text);
  if (!request) return 0;  // the request reader has its own target
  const auto service = service_for(extra_policy);
  decide(*service, *request);
  decide(*service, *request);
  return 0;
}
