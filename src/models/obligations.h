// Obligations: the duties an Allow carries, derived from a granting permit's
// annotations and written into the decision details under "obligations".
// A plain value type: copies are deep; concurrent reads are safe.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/json_value.h"

namespace halvern {

// Fields in declaration order, which is the JSON key order.
struct Obligations {
  std::vector<std::string> redact{};           // the texts the redact obligation names
  std::optional<std::uint32_t> max_items{};    // a count limit
  std::optional<bool> log_values{};
  std::map<std::string, std::string> extra{};  // every other obligation; keys in byte order

  [[nodiscard]] bool empty() const { return redact.empty() && !max_items && !log_values && extra.empty(); }

  // Folds another permit's obligations into these: its redact texts not yet
  // held are appended in order; max_items becomes the smaller of two present
  // values, else the present one; log_values is taken when these have none,
  // else it stays true only when the other is true or absent (logging is
  // allowed only if every permit that speaks of it allows it). `extra` is
  // not merged.
  void merge(const Obligations& other);
  friend bool operator==(const Obligations&, const Obligations&) = default;
};

// An object holding only what carries something, in declaration order:
// "redact" when the list is not empty, "max_items" and "log_values" when
// present (0 and false included), "extra" when the map is not empty (its
// entries in key order). Empty obligations give the empty object.
[[nodiscard]] json::Value obligations_to_value(const Obligations& obligations);

}  // namespace halvern
