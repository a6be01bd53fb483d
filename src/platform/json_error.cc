/*
 * Turns a JSON error into display text.
 */
#include "platform/json_error.h"

namespace halvern::json {

std::string Error::to_string() const {
  if (!has_position) return message;
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

}  // namespace halvern::json
