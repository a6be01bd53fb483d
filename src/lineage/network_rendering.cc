// JSON members of the network, proxy and attribution payloads. Covered by
// tests/lineage/payload_rendering_test.cc.
#include "lineage/internal/object_writer.h"
#include "lineage/network_payloads.h"

namespace halvern::lineage {

std::string_view wire_text(InterruptDisposition value) {
  switch (value) {
    case InterruptDisposition::Graceful: return "graceful";
    case InterruptDisposition::ProxyHardKill: return "proxy_hard_kill";
  }
  return {};
}

std::string_view wire_text(TunnelKilledBy value) {
  switch (value) {
    case TunnelKilledBy::KillSignal: return "kill_signal";
    case TunnelKilledBy::Operator: return "operator";
  }
  return {};
}

std::string_view wire_text(UnattributedRunHandling value) {
  switch (value) {
    case UnattributedRunHandling::Observed: return "observed";
    case UnattributedRunHandling::Refused: return "refused";
  }
  return {};
}

namespace internal {

void render(ObjectWriter& w, const TlsTerminateObserved& r) {
  w.text("sni", r.sni)
      .count("port", r.port)
      .text("backend_label", r.backend_label)
      .text("outcome", r.outcome)
      .text("vault_request_id", r.vault_request_id)
      .text("chain_fingerprint", r.chain_fingerprint)
      .flag("cache_hit", r.cache_hit)
      .count("vault_sign_latency_ms", r.vault_sign_latency_ms)
      .count("client_to_upstream_bytes", r.client_to_upstream_bytes)
      .count("upstream_to_client_bytes", r.upstream_to_client_bytes)
      .count("duration_ms", r.duration_ms)
      .text("passthrough_reason", r.passthrough_reason);
}

void render(ObjectWriter& w, const TlsHandlingUnavailable& r) {
  w.text("sni", r.sni)
      .count("port", r.port)
      .text("backend_label", r.backend_label)
      .text("outcome", r.outcome)
      .text("reason", r.reason)
      .text("vault_request_id", r.vault_request_id);
}

void render(ObjectWriter& w, const CaChainRotated& r) {
  w.text("backend_label", r.backend_label)
      .text("old_chain_fingerprint", r.old_chain_fingerprint)
      .text("new_chain_fingerprint", r.new_chain_fingerprint)
      .count("leaf_cache_entries_purged", r.leaf_cache_entries_purged);
}

void render(ObjectWriter& w, const LlmCallInterrupted& r) {
  w.text("method", r.method)
      .text("host", r.host)
      .text("path", r.path)
      .count("bytes_sent", r.bytes_sent)
      .count("bytes_received", r.bytes_received)
      .count("duration_ms", r.duration_ms)
      .text("reason", r.reason)
      .enumeration("disposition", r.disposition);
}

void render(ObjectWriter& w, const ConnectTunnelKilled& r) {
  w.text("session_id", r.session_id)
      .text("reason", r.reason)
      .enumeration("killed_by", r.killed_by)
      .flag("was_active", r.was_active);
}

void render(ObjectWriter& w, const UngovernedRequestObserved& r) {
  w.text("source", r.source)
      .text("source_ip", r.source_ip)
      .text("requested_action", r.requested_action)
      .json_value("scrubbed_headers", r.scrubbed_headers)
      .text("reason", r.reason)
      .text("details", r.details);
}

void render(ObjectWriter& w, const RunUnattributedObserved& r) {
  w.text("tenant_id", r.tenant_id)
      .text("agent_id", r.agent_id)
      .text("session_id", r.session_id)
      .texts("application_ids", r.application_ids)
      .flag("subject_bound", r.subject_bound)
      .enumeration("mode", r.mode)
      .text("reason", r.reason);
}

}  // namespace internal
}  // namespace halvern::lineage
