#include "cedar/extension_value.h"

#include "cedar/value.h"

namespace halvern::cedar {

namespace {

// One overload per alternative: a new extension type does not compile until it is named.
struct TypeName {
  std::string_view operator()(const Decimal&) const { return "decimal"; }
  std::string_view operator()(const IpAddr&) const { return "ipaddr"; }
  std::string_view operator()(const Datetime&) const { return "datetime"; }
  std::string_view operator()(const Duration&) const { return "duration"; }
};

}  // namespace

std::string_view ExtensionValue::type_name() const { return std::visit(TypeName{}, value); }

std::string ExtensionValue::to_string() const {
  std::string_view function = std::holds_alternative<IpAddr>(value) ? "ip" : type_name();
  std::string text = std::visit([](const auto& v) { return v.to_string(); }, value);
  return std::string(function) + "(" + quote_string(text) + ")";
}

}  // namespace halvern::cedar
