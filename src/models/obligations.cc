/*
 * Narrows one set of obligations by folding in others, one merge at a time, and writes the result
 * as a JSON object that leaves out whatever is unset or empty.
 */
#include "models/obligations.h"

#include <algorithm>

namespace halvern {

void Obligations::merge(const Obligations& other) {
  for (const std::string& field : other.redact) {
    // Texts appended by this loop are searched too, so a duplicate inside other.redact is added
    // once.
    if (std::ranges::find(redact, field) == redact.end()) redact.push_back(field);
  }
  if (other.max_items) max_items = max_items ? std::min(*max_items, *other.max_items) : *other.max_items;
  if (!log_values) {
    log_values = other.log_values;
  } else {
    // False on either side wins, and no later merge can turn it back to true.
    log_values = *log_values && other.log_values.value_or(true);
  }
}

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
