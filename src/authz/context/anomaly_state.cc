/*
 * Holds the fallback anomaly state, whose entries agent_facts copies before appending its own.
 */
#include "authz/context/anomaly_state.h"

#include <cstdint>
#include <string>

#include "platform/time.h"

namespace halvern {

const json::Value& default_anomaly_state() {
  // Initialised on the first call, even when threads race; later calls return the same object.
  static const json::Value kDefault(json::Object::from_entries({
      {"anomaly_score", json::Value(std::int64_t{0})},
      {"quarantined", json::Value(false)},
      {"last_anomaly_at", json::Value(format_rfc3339_offset(UtcTime{}))},
      {"anomaly_override", json::Value(false)},
  }));
  return kDefault;
}

}  // namespace halvern
