// AuthzService::authorize: one request through its stages, in this order.
//  1. The start instant (the service's monotonic clock), then the request
//     checks (gates/request_checks.h), which also read the facts later
//     stages need of the caller's context and the principal, once
//     (request_facts.h): a failure is an error and nothing is published.
//  2. Trust gates, each refusal a Deny announced by a policy_decision_made
//     event: governance (gates/governance_gate.h), run handle
//     (gates/run_handle_gate.h), agent (gates/agent_gate.h), agent bar
//     (gates/agent_bar.h), delegation chain (gates/delegation_chain_gate.h),
//     anomaly key (gates/anomaly_key_check.h). The agent store is asked for
//     the principal's agent once, before the run-handle gate, which checks
//     that agent's handles; the answer settles the principal's reading (a
//     bare text otherwise takes the type the policies give it), which every
//     later stage and the policies use; the agent gate judges the answer
//     after the run-handle gate.
//  3. The intent stage (intent/intent_stage.h), which may refuse for
//     approval.
//  4. The execution id, the execution facts (context/execution_facts.h), the
//     evaluation context, which takes the caller's context for good
//     (context/context_enrichment.h), and the principal attributes
//     (context/principal_attributes.h).
//  5. Policy evaluation (evaluation_stage.h); its error ends the request.
//     It reads a snapshot of the policies that the permit check of step 6
//     and the granting permits of step 7 read too, so that a request is
//     decided, downgraded and completed against one policy set.
//  6. A Deny goes to the enforcement effects (effects/enforcement_stage.h),
//     whose outcome settles the final decision.
//  7. Completion (response/decision_completion.h): the response, then its
//     event.
// Each stage receives the parts of the service it uses
// (service_parts.h). The pipeline owns the request: the public
// overload taking it by reference copies it once, here at the door, its
// context with room for the server's facts (context_copy_with_room).
// authorize_text runs the same pipeline and answers with the response's
// text; for a decided request the details are written straight into it.
#include <expected>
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
#include "authz/internal/principal_text.h"
#include "authz/pipeline_record.h"
#include "authz/response/decision_completion.h"
#include "authz/service.h"
#include "authz/service_parts.h"
#include "models/authorization_json.h"
#include "platform/result_macros.h"

namespace halvern {

namespace {

using namespace authz::internal;

// The two forms of the pipeline's answer. Every other response (a gate's
// refusal, the intent stage's) is built whole and, for the text, written
// as it is; only the decided request's, the usual one, has a text route of
// its own (response/decision_completion.h).
struct ResponseAnswer {
  using Answer = AuthorizationResponse;
  Answer built(AuthorizationResponse&& response) const { return std::move(response); }
  Answer decided(const CompletionParts& parts, AuthorizationRequest&& request, PipelineRecord& record) const {
    return complete_decision(parts, std::move(request), record);
  }
};

// A response without a text form fails the call as a Json error.
AuthzResult<void> text_written(std::expected<void, std::string> written) {
  if (!written) return std::unexpected(AuthzError(AuthzErrorKind::Json, std::move(written.error())));
  return {};
}

// The text is written into the caller's buffer.
struct TextAnswer {
  using Answer = void;
  AuthzResult<void> built(AuthorizationResponse&& response) const {
    return text_written(write_authorization_response(response, out));
  }
  AuthzResult<void> decided(const CompletionParts& parts, AuthorizationRequest&& request,
                            PipelineRecord& record) const {
    return text_written(complete_decision_text(parts, std::move(request), record, out));
  }

  std::string& out;
};

// The copy of a request given by reference. The bindings name every
// member, so a member added to the request does not compile here until it
// is copied.
AuthorizationRequest door_copy(const AuthorizationRequest& request) {
  const auto& [principal, action, resource, context, request_id, timestamp, intent, execution_id,
               parent_execution_id, session_id, enforcement_point, subject, request_tenant,
               server_enforcement_point] = request;
  return AuthorizationRequest{
      .principal = principal,
      .action = action,
      .resource = resource,
      .context = context_copy_with_room(context),
      .request_id = request_id,
      .timestamp = timestamp,
      .intent = intent,
      .execution_id = execution_id,
      .parent_execution_id = parent_execution_id,
      .session_id = session_id,
      .enforcement_point = enforcement_point,
      .subject = subject,
      .request_tenant = request_tenant,
      .server_enforcement_point = server_enforcement_point,
  };
}

// Settles the principal once the agent store has answered: the agent it
// found, else, for a bare text, the type the policies give it.
void settle_request_principal(const PolicyEvaluator& evaluator, const AuthorizationRequest& request,
                              const PrincipalLookup& lookup, PrincipalReading& principal) {
  std::string bare_type;
  if (principal.form == PrincipalReading::Form::Bare && !lookup.agent) {
    bare_type = evaluator.bare_principal_type(request.principal, request.action, request.resource, request.context);
  }
  settle_principal(principal, lookup.agent, bare_type);
}

// The pipeline of every entry point, answering in the form `Form` gives.
template <typename Form>
AuthzResult<typename Form::Answer> run_pipeline(const AuthzService& service, AuthorizationRequest request,
                                                AuthorizeOptions options, const Form& form) {
  PipelineRecord record;
  record.started_at_nanos = service.clock->monotonic_nanos();
  HALVERN_RETURN_IF_ERROR(check_request(request, service.metrics, record.facts));

  const auto refuse = [&](GateRefusal refusal) {
    return form.built(answer_gate_refusal(refusal_parts(service), request, record.facts, record.started_at_nanos,
                                           std::move(refusal)));
  };
  PrincipalReading& principal = record.facts.principal;
  if (auto refusal =
          governance_gate(service.anomaly_cache.get(), service.run_handles.get(), principal.counts_as_agent())) {
    return refuse(std::move(*refusal));
  }
  PrincipalLookup lookup =
      look_up_principal_agent(*service.storage.agent_store, service.allow_unregistered_agents, request, principal);
  settle_request_principal(*service.policy_evaluator, request, lookup, principal);
  if (const auto refusal = run_handle_gate(run_handle_gate_parts(service), request, record.facts)) {
    return form.built(answer_run_handle_refusal(refusal_parts(service), request, record.facts,
                                                 record.started_at_nanos, *refusal));
  }
  record.policy_principal = policy_principal_text(principal, request.principal);
  auto principal_agent = agent_gate(request, principal, std::move(lookup));
  if (!principal_agent) return refuse(std::move(principal_agent.error()));
  if (auto refusal = agent_bar_gate(*service.barred_agents, principal)) {
    return refuse(std::move(*refusal));
  }
  if (auto refusal = delegation_chain_gate(delegation_chain_parts(service), record.facts.run_handle_id)) {
    return refuse(std::move(*refusal));
  }
  auto anomaly_key = anomaly_key_check(service.anomaly_cache.get(), service.run_handles.get(), request,
                                       record.facts.run_handle_id, *principal_agent);
  if (!anomaly_key) return refuse(std::move(anomaly_key.error()));
  record.anomaly_key = *anomaly_key;

  auto intent_validation = intent_stage(intent_parts(service), request, record.facts, record.started_at_nanos);
  if (!intent_validation) return form.built(std::move(intent_validation.error()));
  record.intent_validation = std::move(*intent_validation);

  record.execution_id = new_execution_id(request.execution_id);
  EnrichmentFacts enrichment{
      .execution_id = record.execution_id,
      .intent_validation = record.intent_validation ? &*record.intent_validation : nullptr,
      .execution_facts = assemble_execution_facts(execution_facts_parts(service), request, record.facts,
                                                  options.omit_goal_action_count),
      .principal_agent = &*principal_agent,
      .principal_is_agent_uid = principal.quoted_agent_id.has_value(),
      .anomaly_key = record.anomaly_key,
      .run_handle_id = record.facts.run_handle_id,
      .context_may_hold_server_keys = record.facts.holds_server_keys,
  };
  record.context = enrich_context(enrichment_parts(service), request, std::move(request.context),
                                  std::move(enrichment));
  record.principal_attributes =
      principal_attributes(user_lookup(service), request, principal, *principal_agent, record.anomaly_key,
                          record.context);

  record.policies.emplace(service.policy_evaluator->snapshot());
  HALVERN_RETURN_IF_ERROR(evaluate_policies(*record.policies, *service.clock, request,
                                            principal_for_policies(request, record), record.context,
                                            record.principal_attributes,
                                            record.intent_validation ? &*record.intent_validation : nullptr,
                                            record.started_at_nanos, record.evaluation));
  settle_enforcement(effect_parts(service), request, record);
  return form.decided(completion_parts(service), std::move(request), record);
}

}  // namespace

AuthzResult<AuthorizationResponse> AuthzService::authorize(const AuthorizationRequest& request,
                                                          AuthorizeOptions options) const {
  return run_pipeline(*this, door_copy(request), options, ResponseAnswer{});
}

AuthzResult<AuthorizationResponse> AuthzService::authorize(AuthorizationRequest&& request,
                                                          AuthorizeOptions options) const {
  return run_pipeline(*this, std::move(request), options, ResponseAnswer{});
}

AuthzResult<void> AuthzService::authorize_text(AuthorizationRequest&& request, std::string& out,
                                               AuthorizeOptions options) const {
  out.clear();
  return run_pipeline(*this, std::move(request), options, TextAnswer{out});
}

}  // namespace halvern
