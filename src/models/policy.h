// Policy: one Cedar policy as loaded into the engine and kept by the policy
// store. A plain value type: copies are deep and independent.
#pragma once

#include <optional>
#include <string>

#include "platform/json_value.h"
#include "platform/time.h"

namespace halvern {

struct Policy {
  std::string id{};                        // store key, compared byte for byte
  std::string name{};                      // not unique
  std::string code{};                      // the Cedar policy text
  std::optional<std::string> description{};
  bool active = true;                      // kept; no store operation filters on it
  UtcTime created_at{};
  UtcTime updated_at{};
  json::Value metadata{};                  // null when the policy has none

  friend bool operator==(const Policy&, const Policy&) = default;
};

}  // namespace halvern
