// The anomaly facts of an agent for which no anomaly entry is available.
#pragma once

#include "platform/json_value.h"

namespace halvern {

// One shared, read-only object, keys in this order:
// {"anomaly_score":0,"quarantined":false,
//  "last_anomaly_at":"1970-01-01T00:00:00+00:00","anomaly_override":false}.
[[nodiscard]] const json::Value& default_anomaly_state();

}  // namespace halvern
