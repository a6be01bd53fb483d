// JsonValueStore: one JSON value per text key. put replaces a present value
// whole (objects are not merged); get of a missing key is nullopt and adds
// nothing. A stored JSON null is a present value, distinct from nullopt.
// Keys are compared byte for byte. Thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "models/authz_error.h"
#include "platform/json_value.h"

namespace halvern {

class JsonValueStore {
 public:
  virtual ~JsonValueStore() = default;

  [[nodiscard]] virtual AuthzResult<std::optional<json::Value>> get(std::string_view key) const = 0;
  [[nodiscard]] virtual AuthzResult<void> put(std::string_view key, json::Value value) = 0;
};

}  // namespace halvern
