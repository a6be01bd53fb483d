// JSON members of the network, proxy and attribution payloads. Covered by
// tests/lineage/payload_rendering_test.cc.
#include "lineage/internal/payload_writer.h"
#include "lineage/network_payloads.h"

namespace halvern::lineage {

// Turns the proxy and attribution records into JSON members, one render() overload per record,
// with wire_text() giving the enums their text. serialize_lineage_payload visits the payload and
// picks the overload by record type; PayloadWriter::enumeration then calls the matching
// wire_text(). The order of the chained calls is the key order of the output. None of these
// records writes a time or a scope, so rendering them never sets the error slot.
std::string_view wire_text(InterruptDisposition value) {
  switch (value) {
    case InterruptDisposition::Graceful: return "graceful";
    case InterruptDisposition::ProxyHardKill: return "proxy_hard_kill";
  }
  // Reached only by a value outside the enumerators, such as a cast from 7. enumeration() then
  // writes the key with an empty text instead of leaving it out.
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

using namespace json::literals;

// The byte counts and duration are written even when zero. The signing latency is optional, so a
// present 0 is written and only an absent one is skipped.
void render(PayloadWriter& w, const TlsTerminateObserved& r) {
  w.text("sni"_name, r.sni)
      .count("port"_name, r.port)
      .text("backend_label"_name, r.backend_label)
      .text("outcome"_name, r.outcome)
      .text("vault_request_id"_name, r.vault_request_id)
      .text("chain_fingerprint"_name, r.chain_fingerprint)
      .flag("cache_hit"_name, r.cache_hit)
      .count("vault_sign_latency_ms"_name, r.vault_sign_latency_ms)
      .count("client_to_upstream_bytes"_name, r.client_to_upstream_bytes)
      .count("upstream_to_client_bytes"_name, r.upstream_to_client_bytes)
      .count("duration_ms"_name, r.duration_ms)
      .text("passthrough_reason"_name, r.passthrough_reason);
}

// Only outcome is unconditional: a default record renders as {"outcome":""}.
void render(PayloadWriter& w, const TlsHandlingUnavailable& r) {
  w.text("sni"_name, r.sni)
      .count("port"_name, r.port)
      .text("backend_label"_name, r.backend_label)
      .text("outcome"_name, r.outcome)
      .text("reason"_name, r.reason)
      .text("vault_request_id"_name, r.vault_request_id);
}

// Without an old fingerprint the object has three keys; a purge count of 0 is still written.
void render(PayloadWriter& w, const CaChainRotated& r) {
  w.text("backend_label"_name, r.backend_label)
      .text("old_chain_fingerprint"_name, r.old_chain_fingerprint)
      .text("new_chain_fingerprint"_name, r.new_chain_fingerprint)
      .count("leaf_cache_entries_purged"_name, r.leaf_cache_entries_purged);
}

// No member is optional, so all eight keys appear in every rendering.
void render(PayloadWriter& w, const LlmCallInterrupted& r) {
  w.text("method"_name, r.method)
      .text("host"_name, r.host)
      .text("path"_name, r.path)
      .count("bytes_sent"_name, r.bytes_sent)
      .count("bytes_received"_name, r.bytes_received)
      .count("duration_ms"_name, r.duration_ms)
      .text("reason"_name, r.reason)
      .enumeration("disposition"_name, r.disposition);
}

// A default record still writes "killed_by":"kill_signal" and "was_active":false, so a reader
// cannot tell defaults from values that were set.
void render(PayloadWriter& w, const ConnectTunnelKilled& r) {
  w.text("session_id"_name, r.session_id)
      .text("reason"_name, r.reason)
      .enumeration("killed_by"_name, r.killed_by)
      .flag("was_active"_name, r.was_active);
}

// Headers go through json_value and keep their JSON structure, whereas details goes through text,
// so any JSON inside it comes out as an escaped string.
void render(PayloadWriter& w, const UngovernedRequestObserved& r) {
  w.text("source"_name, r.source)
      .text("source_ip"_name, r.source_ip)
      .text("requested_action"_name, r.requested_action)
      .json_value("scrubbed_headers"_name, r.scrubbed_headers)
      .text("reason"_name, r.reason)
      .text("details"_name, r.details);
}

// session_id is the only key that can be missing; texts() keeps application_ids present as [] when
// there are none.
void render(PayloadWriter& w, const RunUnattributedObserved& r) {
  w.text("tenant_id"_name, r.tenant_id)
      .text("agent_id"_name, r.agent_id)
      .text("session_id"_name, r.session_id)
      .texts("application_ids"_name, r.application_ids)
      .flag("subject_bound"_name, r.subject_bound)
      .enumeration("mode"_name, r.mode)
      .text("reason"_name, r.reason);
}

}  // namespace internal
}  // namespace halvern::lineage
