// AuthzService::authorize: one request through its stages, in this order.
//  1. The start instant (the service's monotonic clock), then the request
//     checks (request_checks.h): a failure is an error and nothing is
//     published.
//  2. Trust gates, each refusal a Deny announced by a policy_decision_made
//     event: governance (governance_gate.h), run handle (run_handle_gate.h),
//     agent (agent_gate.h), agent bar (agent_bar.h), delegation chain
//     (delegation_chain_gate.h), anomaly key (anomaly_key_check.h). The
//     agent store is asked for the principal's agent once, before the
//     run-handle gate, which checks that agent's handles; the agent gate
//     judges the answer after it.
//  3. The intent stage (intent_stage.h), which may refuse for approval.
//  4. The execution id, the execution facts (execution_facts.h), the
//     evaluation context (context_enrichment.h) and the principal
//     attributes (principal_attributes.h).
//  5. Policy evaluation (evaluation_stage.h); its error ends the request.
//  6. A Deny goes to the enforcement effects (enforcement_stage.h), whose
//     outcome settles the final decision.
//  7. Completion (decision_completion.h): the response and its event.
// A request given up by its caller (the overload taking an rvalue) lends its
// context's entries to the evaluation context instead of having them copied,
// and its texts to the decision event (decision_completion.h).
// authorize_text runs the same pipeline and answers with the response's
// text; for a decided request the details are written straight into it.
#include <expected>
#include <optional>
#include <string>
#include <utility>

#include "authz/context/context_enrichment.h"
#include "authz/context/execution_facts.h"
#include "authz/context/principal_attributes.h"
#include "authz/effects/enforcement_stage.h"
#include "authz/evaluation_stage.h"
#include "authz/gates/agent_bar.h"
#include "authz/gates/agent_gate.h"
#include "authz/gates/anomaly_key_check.h"
#include "authz/gates/delegation_chain_gate.h"
#include "authz/gates/gate_refusal.h"
#include "authz/gates/governance_gate.h"
#include "authz/gates/request_checks.h"
#include "authz/gates/run_handle_gate.h"
#include "authz/intent/intent_stage.h"
#include "authz/internal/pipeline_ids.h"
#include "authz/pipeline_record.h"
#include "authz/response/decision_completion.h"
#include "authz/service.h"
#include "models/authorization_json.h"

namespace halvern {

namespace {

// The two forms of the pipeline's answer. Every other response (a gate's
// refusal, the intent stage's) is built whole and, for the text, written
// as it is; only the decided request's, the usual one, has a text route of
// its own (decision_completion.h).
struct ResponseAnswer {
  using Answer = AuthorizationResponse;
  static Answer built(AuthorizationResponse&& response) { return std::move(response); }
  static Answer decided(const AuthzService& service, const AuthorizationRequest& request, PipelineRecord& record,
                        AuthorizationRequest* owned) {
    return complete_decision(service, request, record, owned);
  }
};

struct TextAnswer {
  using Answer = std::expected<std::string, std::string>;
  static Answer built(AuthorizationResponse&& response) { return write_authorization_response(response); }
  static Answer decided(const AuthzService& service, const AuthorizationRequest& request, PipelineRecord& record,
                        AuthorizationRequest* owned) {
    return complete_decision_text(service, request, record, owned);
  }
};

// The pipeline of every entry point, answering in the form `Form` gives.
// `owned` is null, or `request` itself when the caller gave the request up:
// the evaluation context then takes the caller's context entries instead of
// copying them, and gives them back before anything reads the request's
// context again (only a Deny's enforcement effects, and the approval
// request they may file, do).
template <typename Form>
AuthzResult<typename Form::Answer> run_pipeline(const AuthzService& service, const AuthorizationRequest& request,
                                                AuthorizationRequest* owned, AuthorizeOptions options) {
  PipelineRecord record;
  record.started_at_nanos = service.clock->monotonic_nanos();
  if (auto checked = check_request(request, service.metrics); !checked) {
    return std::unexpected(std::move(checked.error()));
  }

  const auto refuse = [&](GateRefusal refusal) {
    return Form::built(answer_gate_refusal(service, request, record.started_at_nanos, std::move(refusal)));
  };
  if (auto refusal = governance_gate(service, request.principal)) return refuse(std::move(*refusal));
  PrincipalLookup lookup = look_up_principal_agent(service, request);
  if (const auto refusal = run_handle_gate(service, request, lookup.agent.get())) {
    return Form::built(answer_run_handle_refusal(service, request, record.started_at_nanos, *refusal));
  }
  record.policy_principal = policy_principal(lookup);
  auto principal_agent = agent_gate(request, std::move(lookup));
  if (!principal_agent) return refuse(std::move(principal_agent.error()));
  if (auto refusal = agent_bar_gate(*service.barred_agents, request, *principal_agent)) {
    return refuse(std::move(*refusal));
  }
  if (auto refusal = delegation_chain_gate(service, request)) return refuse(std::move(*refusal));
  auto anomaly_key = anomaly_key_check(service, request, *principal_agent);
  if (!anomaly_key) return refuse(std::move(anomaly_key.error()));
  record.anomaly_key = *anomaly_key;

  auto intent_validation = intent_stage(service, request, record.started_at_nanos);
  if (!intent_validation) return Form::built(std::move(intent_validation.error()));
  record.intent_validation = std::move(*intent_validation);

  record.execution_id = new_execution_id(request.execution_id);
  EnrichmentFacts facts{
      .execution_id = record.execution_id,
      .intent_validation = record.intent_validation ? &*record.intent_validation : nullptr,
      .execution_facts = assemble_execution_facts(service, request, options.omit_goal_action_count),
      .principal_agent = &*principal_agent,
      .anomaly_key = record.anomaly_key,
  };
  std::optional<TakenContext> taken;
  record.context = owned != nullptr
                       ? enrich_owned_context(service, request, owned->context, std::move(facts), taken)
                       : enrich_context(service, request, std::move(facts));
  record.principal_attributes =
      principal_attributes(service, request, *principal_agent, record.anomaly_key, record.context);

  auto evaluated = evaluate_policies(service, request, principal_for_policies(request, record), record.context,
                                     record.principal_attributes,
                                     record.intent_validation ? &*record.intent_validation : nullptr,
                                     record.started_at_nanos, record.evaluation);
  if (!evaluated) return std::unexpected(std::move(evaluated.error()));
  if (taken && record.evaluation.decision != Decision::Allow) {
    give_back_context(owned->context, record.context, std::move(*taken));
  }
  settle_enforcement(service, request, record);
  return Form::decided(service, request, record, owned);
}

}  // namespace

AuthzResult<AuthorizationResponse> AuthzService::authorize(const AuthorizationRequest& request,
                                                          AuthorizeOptions options) const {
  return run_pipeline<ResponseAnswer>(*this, request, nullptr, options);
}

AuthzResult<AuthorizationResponse> AuthzService::authorize(AuthorizationRequest&& request,
                                                          AuthorizeOptions options) const {
  return run_pipeline<ResponseAnswer>(*this, request, &request, options);
}

AuthzResult<std::expected<std::string, std::string>> AuthzService::authorize_text(AuthorizationRequest&& request,
                                                                                  AuthorizeOptions options) const {
  return run_pipeline<TextAnswer>(*this, request, &request, options);
}

}  // namespace halvern
