/*
 * Builds, without publishing it, the event that records a call outside a run handle's scope. The
 * caller first turns the request into an attempted scope, then passes that in with the handle and
 * the violation; the handle supplies both agents, the granted scope and the fallback tenant. Both
 * functions work only on their arguments and share no state.
 */
#include "authz/gates/spawn_scope_violation.h"

#include <utility>

#include "authz/internal/principal_text.h"
#include "lineage/governance_payloads.h"
#include "platform/unicode.h"
#include "platform/utf8.h"

namespace halvern {

namespace {

constexpr std::size_t kMaxAttemptedResourceBytes = 128;

std::string clean_reason(std::string_view reason) {
  // Cutting comes before cleaning, so the scan is bounded and the result, which can only shrink,
  // stays within the limit.
  const std::string_view kept = unicode::truncate_to_char_boundary(reason, kMaxViolationReasonBytes);
  std::string cleaned;
  for (std::size_t pos = 0; pos < kept.size();) {
    const auto decoded = unicode::decode_utf8(kept, pos);
    // A byte that does not decode counts as length 1 and is copied unchanged, so the scan still
    // advances on malformed text. A reason of "a", a newline and "b" comes out as "ab".
    const std::size_t length = decoded ? decoded->length : 1;
    if (!decoded || !unicode::is_control(decoded->code_point)) cleaned += kept.substr(pos, length);
    pos += length;
  }
  return cleaned.empty() ? std::string("scope_violation_observed") : cleaned;
}

}  // namespace

RequestedScope attempted_scope_of(const AuthorizationRequest& request) {
  RequestedScope attempted;
  attempted.allowed_tools.push_back(strip_action_uid(request.action));
  // An empty resource gets the placeholder too, so the attempted scope holds exactly one matcher
  // either way.
  const bool usable = !request.resource.empty() && request.resource.size() <= kMaxAttemptedResourceBytes;
  attempted.allowed_resources.push_back(ResourceMatcher{usable ? request.resource : "oversize_resource"});
  if (request.intent && !request.intent->objective.empty()) {
    attempted.allowed_intents.push_back(request.intent->objective);
  }
  return attempted;
}

lineage::LineageEvent observe_spawn_scope_violation(const RunHandle& run_handle, RequestedScope attempted_scope,
                                                    const ScopeViolation& violation,
                                                    std::optional<std::string> tenant_text,
                                                    std::string_view execution_id) {
  lineage::LineageEvent event(lineage::LineageEventType::ScopeViolationObserved, execution_id,
                              run_handle.agent_id.to_string());
  event.payload = lineage::ScopeViolationObserved{
      .parent_agent_id = run_handle.parent_agent_id,
      .child_agent_id = run_handle.agent_id,
      .attempted_scope = std::move(attempted_scope),
      .parent_effective_scope = run_handle.scope,
      .violations = violation.violations(),
      .reason = clean_reason(violation.reason()),
  };
  // A tenant text that is present but empty still wins over the handle's tenant.
  event.tenant_id = tenant_text ? std::move(tenant_text) : std::optional<std::string>(run_handle.tenant_id);
  event.set_source(lineage::EventSource::SpawnHandler);
  return event;
}

}  // namespace halvern
