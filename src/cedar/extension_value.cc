#include "cedar/extension_value.h"

#include "cedar/value.h"

namespace halvern::cedar {

std::string_view ExtensionValue::type_name() const {
  switch (value.index()) {
    case 0: return "decimal";
    case 1: return "ipaddr";
    case 2: return "datetime";
    default: return "duration";
  }
}

std::string ExtensionValue::to_string() const {
  std::string_view function = value.index() == 1 ? "ip" : type_name();
  std::string text = std::visit([](const auto& v) { return v.to_string(); }, value);
  return std::string(function) + "(" + quote_string(text) + ")";
}

}  // namespace halvern::cedar
