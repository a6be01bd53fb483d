// AuthzService: the authorization service, one record that owns everything
// an authorization needs: the policy evaluator, the intent policy, the
// caches, the approvals map, the stores, the lineage publisher, the run-end
// registry, the optional anomaly cache and run-handle store, and the
// settings.
//
// Every field is public and set once, when the service is built
// (AuthzServiceBuilder, or new_in_memory); none is reassigned afterwards.
// An authorization hands each of its stages the fields that stage uses
// (authorize.cc); each part guards itself (see its header), so the service
// may be used from any number of threads at once. The service is never copied: it is held in
// a std::shared_ptr and every operation borrows it.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "anomaly/anomaly_cache.h"
#include "anomaly/barred_agents.h"
#include "approvals/approval_map.h"
#include "attenuation/run_handle_store.h"
#include "authz/context/goal_cache.h"
#include "authz/context/user_cache.h"
#include "authz/intent/intent_validation.h"
#include "authz/metrics_sink.h"
#include "authz/service_settings.h"
#include "lineage/publisher.h"
#include "models/authorization.h"
#include "models/authz_error.h"
#include "models/policy.h"
#include "platform/clock.h"
#include "policy/policy_evaluator.h"
#include "storage/run_end_store.h"
#include "storage/storage_bundle.h"

namespace halvern {

class AuthzServiceBuilder;

// How one authorization is run, beyond the request itself.
struct AuthorizeOptions {
  // Leaves "goal_action_count" out of the evaluation context.
  bool omit_goal_action_count = false;
};

class AuthzService {
 public:
  // A service over fresh in-memory stores, with a LogPublisher, the system
  // clock, the process environment and metrics facade, an empty record of
  // barred agents, no anomaly cache, no run-handle store, and unregistered
  // agents allowed. Fails only when the
  // policy evaluator cannot build its schema (AuthzErrorKind::CedarEvaluation).
  [[nodiscard]] static AuthzResult<std::shared_ptr<AuthzService>> new_in_memory();

  AuthzService(const AuthzService&) = delete;
  AuthzService& operator=(const AuthzService&) = delete;
  // Releases the fields first to last, in their declaration order (the
  // stores in the bundle's order), the clock and the metrics recorder last.
  ~AuthzService();

  // Loads a policy: into the policy evaluator first (its errors returned
  // unchanged, the store not called), then into the policy store. When the
  // store refuses, the policy is taken out of the evaluator again and the
  // store's error is returned (for the in-memory store, EntityAlreadyExists
  // "Policy '{id}' already exists"). Between the two steps a concurrent
  // evaluation may already see the policy.
  [[nodiscard]] AuthzResult<void> add_policy(Policy policy);

  // Decides one request (authorize.cc describes the stages), on a copy of
  // it. A refusal of a trust gate is a Deny response, not an error. Errors:
  // InvalidRequest or Forbidden for a malformed request or a caller-set
  // enforcement point (nothing is published then), and the policy
  // evaluator's error when the Cedar evaluation fails. Throws InternalFault
  // only when the operating system's random source fails, and
  // std::bad_alloc. Thread-safe: any number of requests may run at once,
  // also while policies are added.
  // write_authorization_response (models/authorization_json.h) gives the
  // response's JSON text.
  [[nodiscard]] AuthzResult<AuthorizationResponse> authorize(const AuthorizationRequest& request,
                                                             AuthorizeOptions options = {}) const;
  // The same decision for a request the caller gives up, which is not
  // copied: the evaluation context takes the request's context, and the
  // decision event its texts. Answer, events and metrics are those of the
  // overload above; the request is left valid but unspecified.
  [[nodiscard]] AuthzResult<AuthorizationResponse> authorize(AuthorizationRequest&& request,
                                                             AuthorizeOptions options = {}) const;
  // The same decision of a given-up request, answered as the response's
  // JSON text: the text write_authorization_response gives for that
  // response. Fails with the error authorize gives, or, when the response
  // has no text form, with a Json error (AuthzErrorKind::Json, which the
  // pipeline gives for nothing else) carrying the writer's reason as its
  // text. A decided request's details are written straight into the text,
  // not built as a value first. The text replaces `out`'s, in its storage,
  // so that a caller answering request after request keeps one buffer for
  // them all; on any failure `out` is left empty. For the Python module,
  // which only ever wants the text.
  [[nodiscard]] AuthzResult<void> authorize_text(AuthorizationRequest&& request, std::string& out,
                                                 AuthorizeOptions options = {}) const;

  // An operator's lift of the quarantine or revocation that bars the
  // principal (barred_agents): the bar goes, and so does the anomaly cache's
  // quarantine mark that the same quarantine wrote. The principal is named
  // as a request names it, any spelling, and read as a request's is
  // (read_principal, settle_principal); a registered agent is found as the
  // agent gate finds it without a request tenant. A bare text that names no
  // registered agent has no type of its own (a request's takes the one the
  // policies give it): its bars as User and as Agent are lifted. False when
  // no bar was found (or the agent store failed, so the key could not be
  // told). The only way a bar ever goes. Thread-safe.
  bool lift_agent_bar(std::string_view principal) const;

  // --- Fields, in their fixed order ------------------------------------------

  std::shared_ptr<PolicyEvaluator> policy_evaluator;
  IntentPolicy intent_policy;
  std::shared_ptr<UserCache> user_cache;
  std::shared_ptr<GoalCache> goal_cache;
  StorageBundle storage;  // every store present except the optional further one
  std::shared_ptr<lineage::LineagePublisher> publisher;
  std::shared_ptr<ApprovalMap> approvals;
  // Optional components (null when absent). Present but not ready, either
  // makes the pipeline deny every agent request.
  std::shared_ptr<AnomalyCache> anomaly_cache;
  std::shared_ptr<RunHandleStore> run_handles;
  // What the quarantine and revoke effects decided: the agents barred until
  // an operator lifts the bar (lift_agent_bar). Always present and ready;
  // the pipeline refuses a barred agent after the agent gate.
  std::shared_ptr<BarredAgents> barred_agents;
  // The run-end registry; kept, not called by any operation.
  std::shared_ptr<RunEndStore> run_ends;
  std::int64_t started_at_nanos = 0;  // the clock's monotonic reading at construction
  // Read once from the environment (service_settings.h); kept, not read by any operation.
  std::uint64_t run_ends_ready_grace_secs = kDefaultRunEndsReadyGraceSecs;
  UnattributedRunMode unattributed_run_mode = UnattributedRunMode::Observe;
  // When true, an agent principal that resolves to no registered agent is
  // tolerated (not when the agent store fails: that is always a refusal).
  bool allow_unregistered_agents = true;
  // The time of every part built with the service: wall time for records
  // and responses, the monotonic reading for elapsed times and lifetimes.
  std::shared_ptr<const Clock> clock;
  MetricsSink metrics;

 private:
  friend class AuthzServiceBuilder;
  AuthzService() = default;
};

// Builds a service with the given parts; every part not given is made as
// new_in_memory makes it. For embedders and tests (the Python module uses
// new_in_memory). The setters take shared parts; the builder may be reused.
class AuthzServiceBuilder {
 public:
  // Time for everything built here: the stores, caches, maps and the
  // evaluator. Default: the system clock.
  AuthzServiceBuilder& clock(std::shared_ptr<const Clock> clock);
  // Default: ten empty in-memory stores on the builder's clock. A bundle
  // must hold all ten stores (the further store is optional).
  AuthzServiceBuilder& storage(StorageBundle storage);
  // Default: a new LogPublisher.
  AuthzServiceBuilder& publisher(std::shared_ptr<lineage::LineagePublisher> publisher);
  // Default: the process environment, read at build().
  AuthzServiceBuilder& environment(EnvironmentReader environment);
  // Default: the process-wide metrics facade.
  AuthzServiceBuilder& metrics(std::shared_ptr<metrics::Recorder> recorder);
  // Default: absent. A store's clock must outlive it (RunHandleStore takes
  // its clock by reference).
  AuthzServiceBuilder& anomaly_cache(std::shared_ptr<AnomalyCache> cache);
  AuthzServiceBuilder& run_handles(std::shared_ptr<RunHandleStore> store);
  // Default: a new, empty record on the builder's clock. Give one to share
  // it between services, or to size it.
  AuthzServiceBuilder& barred_agents(std::shared_ptr<BarredAgents> record);
  // Default: a new MemoryRunEndStore.
  AuthzServiceBuilder& run_ends(std::shared_ptr<RunEndStore> registry);
  // Default: true.
  AuthzServiceBuilder& allow_unregistered_agents(bool allow);
  // Default: ApprovalLimits{}.
  AuthzServiceBuilder& approval_limits(ApprovalLimits limits);

  // Fails with the policy evaluator's error when its schema cannot be built,
  // or with AuthzErrorKind::InvalidConfiguration naming the first store a
  // given bundle lacks; nothing built survives a failure.
  [[nodiscard]] AuthzResult<std::shared_ptr<AuthzService>> build() const;

 private:
  std::shared_ptr<const Clock> clock_;
  std::optional<StorageBundle> storage_;
  std::shared_ptr<lineage::LineagePublisher> publisher_;
  EnvironmentReader environment_;
  std::shared_ptr<metrics::Recorder> metrics_;
  std::shared_ptr<AnomalyCache> anomaly_cache_;
  std::shared_ptr<RunHandleStore> run_handles_;
  std::shared_ptr<BarredAgents> barred_agents_;
  std::shared_ptr<RunEndStore> run_ends_;
  bool allow_unregistered_agents_ = true;
  ApprovalLimits approval_limits_;
};

}  // namespace halvern
