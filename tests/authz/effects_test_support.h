// A small world for the enforcement-effect tests: a service with a capturing
// publisher, optionally a run-handle store and an anomaly cache, a request
// from a sub-agent, and shortcuts to evaluate it and apply the effects.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "anomaly/anomaly_cache.h"
#include "attenuation/run_handle_store.h"
#include "authz/effects/enforcement_outcome.h"
#include "authz/gates/agent_gate.h"
#include "authz/gates/request_checks.h"
#include "authz/internal/principal_text.h"
#include "authz/service.h"
#include "authz/service_parts.h"
#include "lineage/capturing_publisher.h"
#include "platform/json_reader.h"

namespace halvern::effects_test {

inline constexpr std::string_view kAgentId = "0a6e1700-0000-4000-8000-000000000001";
inline constexpr std::string_view kOtherAgentId = "0a6e1700-0000-4000-8000-000000000002";
inline constexpr std::string_view kTenantId = "00000000-0000-0000-0000-000000000001";  // "default"
inline constexpr std::string_view kHandleId = "0b0b0b0b-0000-4000-8000-000000000001";
inline constexpr std::string_view kChildHandleId = "0b0b0b0b-0000-4000-8000-000000000002";
inline constexpr std::string_view kGrandchildHandleId = "0b0b0b0b-0000-4000-8000-000000000003";

inline Uuid uuid(std::string_view text) { return Uuid::parse(text).value(); }

inline json::Value parse_json(std::string_view text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? std::move(*value) : json::Value();
}

inline std::string agent_principal(std::string_view id = kAgentId) { return "Agent::\"" + std::string(id) + "\""; }

// The facts the pipeline hands the effects: those of the request's own
// context, and its principal read and settled with the agent `agents` names
// (tolerant mode; a bare text as User, the type when no policy says
// otherwise).
inline RequestFacts effect_facts(const AuthorizationRequest& request, const AgentStore& agents) {
  RequestFacts facts = read_request_facts(request.context);
  facts.principal = read_principal(request.principal);
  PrincipalLookup lookup = look_up_principal_agent(agents, true, request, facts.principal);
  settle_principal(facts.principal, std::move(lookup.agent), "User");
  return facts;
}

// A request as the effects receive it, with the facts of `world`'s
// service's agent store, under "exec-1".
struct EffectTarget {
  template <typename World>
  EffectTarget(AuthorizationRequest given, const World& world)
      : request(std::move(given)), facts(effect_facts(request, *world.service->storage.agent_store)) {}
  [[nodiscard]] EffectRequest on() const { return EffectRequest{request, facts, "exec-1"}; }

  AuthorizationRequest request;
  RequestFacts facts;
};

// A policy that fires on every request, with the given annotations.
inline std::string forbid_with(std::string_view annotations) {
  return std::string(annotations) + " forbid(principal, action, resource);";
}
inline constexpr std::string_view kPermitAll = "permit(principal, action, resource);";
// Agents have no `department`: reading it fails to evaluate.
inline constexpr std::string_view kBrokenForbid =
    R"(forbid(principal, action, resource) when { principal.department == "x" };)";

inline GrantedScope scope_with_tools(std::vector<std::string> tools) {
  return GrantedScope{.allowed_tools = std::move(tools),
                      .max_depth = 3,
                      .time_budget_seconds = 600,
                      .deadline = parse_rfc3339("2030-01-01T00:00:00Z").value(),
                      .depth = 1};
}

// The run handle `id`, owned by `owner` and spawned under `parent` by `delegator`.
inline RunHandle run_handle(std::string_view id, std::string_view owner, std::string_view parent,
                            std::string_view delegator, GrantedScope scope) {
  return RunHandle{.tenant_id = "default",
                   .scope = std::move(scope),
                   .run_handle_id = uuid(id),
                   .agent_id = uuid(owner),
                   .parent_agent_id = uuid(delegator),
                   .parent_run_handle_id = uuid(parent)};
}

struct WorldOptions {
  bool run_handles = false;
  bool anomaly_cache = false;
  ApprovalLimits approval_limits{};
};

class EffectsWorld {
 public:
  explicit EffectsWorld(WorldOptions options = {}) {
    AuthzServiceBuilder builder;
    builder.publisher(publisher).approval_limits(options.approval_limits);
    if (options.run_handles) {
      handles = std::make_shared<RunHandleStore>();
      handles->set_ready(true);
      builder.run_handles(handles);
    }
    if (options.anomaly_cache) {
      anomalies = std::make_shared<AnomalyCache>(std::make_shared<SystemClock>());
      anomalies->set_ready(true);
      builder.anomaly_cache(anomalies);
    }
    service = builder.build().value();
  }

  void add(std::string id, std::string_view code) {
    const auto added = service->add_policy(Policy{.id = std::move(id), .name = "policy", .code = std::string(code)});
    ASSERT_TRUE(added.has_value()) << added.error().message();
  }

  // The default request: the agent calls a tool, presenting its run handle.
  // The server names the request's tenant; the effects take it from there
  // (the caller's "tenant_id" is never theirs to follow).
  AuthorizationRequest request() const {
    AuthorizationRequest request;
    request.principal = agent_principal();
    request.request_tenant = "default";
    request.action = R"(Action::"invoke")";
    request.resource = R"(Tool::"search")";
    request.context = parse_json(R"({"run_handle_id": ")" + std::string(kHandleId) +
                                 R"(", "tenant_id": "default", "root_execution_id": "exec-root"})");
    request.session_id = "sess-1";
    request.parent_execution_id = "exec-parent";
    return request;
  }

  // What the pipeline would hand over: the request's context with the
  // server's tenant and root execution id.
  static json::Value evaluation_context(const AuthorizationRequest& request) {
    json::Value context = request.context.is_object() ? request.context : json::Value(json::Object{});
    context.as_object().set("tenant_id", json::Value("default"));
    context.as_object().set("root_execution_id", json::Value("exec-root"));
    return context;
  }

  PolicyEvaluation evaluate(const AuthorizationRequest& request) const {
    auto evaluation = service->policy_evaluator->evaluate(request.principal, request.action, request.resource,
                                                          evaluation_context(request), principal_attributes);
    EXPECT_TRUE(evaluation.has_value()) << evaluation.error().message();
    return evaluation ? std::move(*evaluation) : PolicyEvaluation{};
  }

  // The service's parts the effects use.
  [[nodiscard]] EffectParts parts() const { return authz::internal::effect_parts(*service); }

  // Evaluates the request and applies the effects of its Deny.
  EnforcementOutcome apply(const AuthorizationRequest& request) const {
    const PolicyEvaluation evaluation = evaluate(request);
    EXPECT_EQ(evaluation.decision, Decision::Deny);
    const EffectTarget target(request, *this);
    return apply_enforcement_effects(parts(), service->policy_evaluator->snapshot(), target.on(), evaluation,
                                     evaluation_context(request), principal_attributes, request.principal);
  }
  EnforcementOutcome apply() const { return apply(request()); }

  // The request decided end to end.
  AuthorizationResponse authorize(const AuthorizationRequest& request) const {
    auto response = service->authorize(request);
    EXPECT_TRUE(response.has_value()) << response.error().message();
    return response ? std::move(*response) : AuthorizationResponse{};
  }
  AuthorizationResponse authorize() const { return authorize(request()); }

  // A live handle chain kHandleId -> kChildHandleId -> kGrandchildHandleId,
  // the first owned by the request's agent.
  void register_handles(std::vector<std::string> tools = {"search", "write", "delete"}) {
    ASSERT_TRUE(handles);
    ASSERT_TRUE(handles->register_handle(
        run_handle(kHandleId, kAgentId, kHandleId, kOtherAgentId, scope_with_tools(tools))));
    ASSERT_TRUE(handles->register_handle(
        run_handle(kChildHandleId, kOtherAgentId, kHandleId, kAgentId, scope_with_tools(tools))));
    ASSERT_TRUE(handles->register_handle(
        run_handle(kGrandchildHandleId, kOtherAgentId, kChildHandleId, kOtherAgentId, scope_with_tools(tools))));
  }

  std::vector<std::string> tools_of(std::string_view handle_id) const {
    const RunHandleStatus status = handles->run_handle_status(uuid(handle_id));
    EXPECT_NE(status.handle(), nullptr) << handle_id;
    return status.handle() ? status.handle()->scope.allowed_tools : std::vector<std::string>{};
  }

  std::shared_ptr<lineage::CapturingPublisher> publisher = std::make_shared<lineage::CapturingPublisher>();
  std::shared_ptr<RunHandleStore> handles;
  std::shared_ptr<AnomalyCache> anomalies;
  std::shared_ptr<AuthzService> service;
  json::Value principal_attributes = json::Value(json::Object{});
};

}  // namespace halvern::effects_test

namespace halvern::effects_test {

// A compact account of an outcome, for tables: only the present parts, e.g.
// "terminal:Quarantine:q1 permits:[p] obs:[o1] att:[a1+,a2-]".
inline std::string summary(const EnforcementOutcome& outcome) {
  std::string out;
  const auto part = [&](std::string text) {
    if (!out.empty()) out += ' ';
    out += text;
  };
  const auto list = [](std::string_view name, const auto& items, auto text) {
    std::string out = std::string(name) + ":[";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + text(items[i]);
    return out + "]";
  };
  const auto id = [](const auto& item) { return std::string(item.policy_id); };
  if (outcome.terminal) {
    part("terminal:" + std::string(decision_name(outcome.terminal->decision)) + ":" + outcome.terminal->policy_id);
  }
  if (outcome.approval_gate) part("gate:" + outcome.approval_gate->policy_id);
  if (outcome.downgrade) {
    part("downgrade:" + std::string(*enforcement_effect_name(outcome.downgrade->effect)) + ":" +
         outcome.downgrade->policy_id);
  }
  if (outcome.downgrade_refused) {
    part("refused:" + std::string(outcome.downgrade_refused->code) + ":" + outcome.downgrade_refused->policy_id);
  }
  if (!outcome.granting_permits.empty()) {
    part(list("permits", outcome.granting_permits, [](const std::string& s) { return s; }));
  }
  if (!outcome.escalations.empty()) part(list("esc", outcome.escalations, id));
  if (!outcome.observations.empty()) part(list("obs", outcome.observations, id));
  if (!outcome.attenuations.empty()) {
    part(list("att", outcome.attenuations,
              [](const AttenuationOutcome& a) { return a.policy_id + (a.narrowed ? "+" : "-"); }));
  }
  return out;
}

// The GovernanceNotice an event carries (three event types share it).
inline lineage::GovernanceNotice notice_of(const lineage::LineageEvent& event) {
  return std::visit(
      [](const auto& payload) -> lineage::GovernanceNotice {
        if constexpr (std::is_same_v<std::decay_t<decltype(payload)>, lineage::GovernanceNotice>) {
          return payload;
        } else {
          ADD_FAILURE() << "not a governance notice";
          return {};
        }
      },
      event.payload);
}

// The published events as "type:policy_id", oldest first.
inline std::vector<std::string> event_summary(const lineage::CapturingPublisher& publisher) {
  std::vector<std::string> out;
  for (const lineage::LineageEvent& event : publisher.events()) {
    std::string policy_id = std::visit(
        [](const auto& payload) -> std::string {
          if constexpr (requires { payload.policy_id; }) {
            return std::string(payload.policy_id);
          } else {
            return "";
          }
        },
        event.payload);
    out.push_back(std::string(lineage::event_type_name(event.event_type())) + ":" + policy_id);
  }
  return out;
}

}  // namespace halvern::effects_test
