// What the enforcement effects take: the parts of the service they use
// (EffectParts) and the request they act on (EffectRequest).
#pragma once

#include <string_view>

#include "anomaly/anomaly_cache.h"
#include "anomaly/barred_agents.h"
#include "attenuation/run_handle_store.h"
#include "authz/metrics_sink.h"
#include "authz/request_facts.h"
#include "lineage/publisher.h"
#include "models/authorization.h"
#include "policy/policy_evaluator.h"
#include "storage/agent_store.h"

namespace halvern {

struct EffectParts {
  const AgentStore& agents;              // who the principal is
  RunHandleStore* run_handles;           // the runs narrowed and severed; may be null
  AnomalyCache* anomaly_cache;           // a quarantine's mark; may be null
  BarredAgents& barred_agents;           // the bar of a quarantine or a revocation
  lineage::LineagePublisher& publisher;  // the effects' events
  const MetricsSink& metrics;            // counts the bars the record refused
};

struct EffectRequest {
  // Its principal, server tenant, action, resource, session and parent
  // execution ids.
  const AuthorizationRequest& request;
  // The run handle it presents, and the root execution id its events carry.
  const RequestFacts& facts;
  std::string_view execution_id;  // the request's, or the one the pipeline made
};

}  // namespace halvern
