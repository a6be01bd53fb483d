// PairListEntry: one entry of a list kept under an ordered pair of ids by the
// pair-list store. A plain value type; no operation interprets its fields.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "models/opaque.h"

namespace halvern {

struct PairListEntry {
  std::string text{};
  std::optional<std::string> optional_text{};
  std::optional<std::vector<std::string>> optional_text_list{};  // absent differs from empty
  std::vector<std::string> text_list{};
  OpaqueBlock opaque_value{};

  friend bool operator==(const PairListEntry&, const PairListEntry&) = default;
};

}  // namespace halvern
