// Payloads of what an enforcing proxy observes: TLS termination and its
// failure, CA chain rotation, interrupted model calls, killed tunnels,
// ungoverned requests and unattributed runs. This engine never produces them;
// their JSON forms bind every producer and consumer. Keys follow declaration
// order; an absent optional is left out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json_value.h"

namespace halvern::lineage {

// tls_terminate_observed
struct TlsTerminateObserved {
  std::string sni{};
  std::uint16_t port = 0;
  std::string backend_label{};
  std::string outcome{};
  std::optional<std::string> vault_request_id{};
  std::optional<std::string> chain_fingerprint{};
  bool cache_hit = false;
  std::optional<std::uint64_t> vault_sign_latency_ms{};
  std::uint64_t client_to_upstream_bytes = 0;
  std::uint64_t upstream_to_client_bytes = 0;
  std::uint64_t duration_ms = 0;
  std::optional<std::string> passthrough_reason{};

  friend bool operator==(const TlsTerminateObserved&, const TlsTerminateObserved&) = default;
};

// tls_handling_unavailable
struct TlsHandlingUnavailable {
  std::optional<std::string> sni{};
  std::optional<std::uint16_t> port{};
  std::optional<std::string> backend_label{};
  std::string outcome{};
  std::optional<std::string> reason{};
  std::optional<std::string> vault_request_id{};

  friend bool operator==(const TlsHandlingUnavailable&, const TlsHandlingUnavailable&) = default;
};

// ca_chain_rotated
struct CaChainRotated {
  std::string backend_label{};
  std::optional<std::string> old_chain_fingerprint{};
  std::string new_chain_fingerprint{};
  std::uint64_t leaf_cache_entries_purged = 0;

  friend bool operator==(const CaChainRotated&, const CaChainRotated&) = default;
};

enum class InterruptDisposition : std::uint8_t {
  Graceful = 0,       // "graceful"
  ProxyHardKill = 1,  // "proxy_hard_kill"
};

[[nodiscard]] std::string_view wire_text(InterruptDisposition value);

// llm_call_interrupted
struct LlmCallInterrupted {
  std::string method{};
  std::string host{};
  std::string path{};
  std::uint64_t bytes_sent = 0;
  std::uint64_t bytes_received = 0;
  std::uint64_t duration_ms = 0;
  std::string reason{};
  InterruptDisposition disposition = InterruptDisposition::Graceful;

  friend bool operator==(const LlmCallInterrupted&, const LlmCallInterrupted&) = default;
};

enum class TunnelKilledBy : std::uint8_t {
  KillSignal = 0,  // "kill_signal"
  Operator = 1,    // "operator"
};

[[nodiscard]] std::string_view wire_text(TunnelKilledBy value);

// connect_tunnel_killed
struct ConnectTunnelKilled {
  std::string session_id{};
  std::string reason{};
  TunnelKilledBy killed_by = TunnelKilledBy::KillSignal;
  bool was_active = false;

  friend bool operator==(const ConnectTunnelKilled&, const ConnectTunnelKilled&) = default;
};

// ungoverned_request_observed
struct UngovernedRequestObserved {
  std::string source{};
  std::optional<std::string> source_ip{};
  std::optional<std::string> requested_action{};
  json::Value scrubbed_headers{};                      // written as held, null included
  std::string reason{};
  std::optional<std::string> details{};                // a text, not an object

  friend bool operator==(const UngovernedRequestObserved&, const UngovernedRequestObserved&) = default;
};

enum class UnattributedRunHandling : std::uint8_t {
  Observed = 0,  // "observed"
  Refused = 1,   // "refused"
};

[[nodiscard]] std::string_view wire_text(UnattributedRunHandling value);

// run_unattributed_observed
struct RunUnattributedObserved {
  std::string tenant_id{};
  std::string agent_id{};
  std::optional<std::string> session_id{};
  std::vector<std::string> application_ids{};          // always, [] when empty
  bool subject_bound = false;
  UnattributedRunHandling mode = UnattributedRunHandling::Observed;
  std::string reason{};

  friend bool operator==(const RunUnattributedObserved&, const RunUnattributedObserved&) = default;
};

}  // namespace halvern::lineage
