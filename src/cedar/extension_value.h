// A value of one of Cedar's extension types, as held inside a Value.
//
// Thread-safety: an immutable value type.
#pragma once

#include <compare>
#include <string>
#include <string_view>
#include <variant>

#include "cedar/extensions/datetime.h"
#include "cedar/extensions/decimal.h"
#include "cedar/extensions/duration.h"
#include "cedar/extensions/ipaddr.h"

namespace halvern::cedar {

struct ExtensionValue {
  std::variant<Decimal, IpAddr, Datetime, Duration> value;

  // "decimal", "ipaddr", "datetime" or "duration".
  [[nodiscard]] std::string_view type_name() const;
  // The constructor call that gives this value, e.g. `decimal("1.5000")`.
  [[nodiscard]] std::string to_string() const;

  // Equal when of the same type and equal as that type defines it. The order
  // (by type, then value) only serves sorted containers.
  friend bool operator==(const ExtensionValue&, const ExtensionValue&) = default;
  friend std::strong_ordering operator<=>(const ExtensionValue&, const ExtensionValue&) = default;
};

}  // namespace halvern::cedar
