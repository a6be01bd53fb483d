#include "models/obligations.h"

namespace halvern {

json::Value obligations_to_value(const Obligations& obligations) {
  json::Object object;
  if (!obligations.redact.empty()) {
    json::Array redact;
    redact.reserve(obligations.redact.size());
    for (const std::string& field : obligations.redact) redact.emplace_back(field);
    object.set("redact", std::move(redact));
  }
  if (obligations.max_items) object.set("max_items", *obligations.max_items);
  if (obligations.log_values) object.set("log_values", *obligations.log_values);
  if (!obligations.extra.empty()) {
    json::Object extra;
    for (const auto& [name, value] : obligations.extra) extra.set(name, value);
    object.set("extra", std::move(extra));
  }
  return object;
}

}  // namespace halvern
