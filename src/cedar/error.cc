/*
 * Turns error kinds into fixed names and errors into one line of text, adding the source position
 * when there is one.
 */
#include "cedar/error.h"

namespace halvern::cedar {

std::string_view error_kind_name(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::Syntax: return "syntax";
    case ErrorKind::Template: return "template";
    case ErrorKind::NestingLimit: return "nesting_limit";
    case ErrorKind::DuplicatePolicyId: return "duplicate_policy_id";
    case ErrorKind::PolicyNotFound: return "policy_not_found";
    case ErrorKind::EntityData: return "entity_data";
    case ErrorKind::ContextData: return "context_data";
    case ErrorKind::InvalidName: return "invalid_name";
    case ErrorKind::InvalidRequest: return "invalid_request";
    case ErrorKind::Schema: return "schema";
  }
  // Reached only by a value outside the enumerators, such as a cast integer; without a default
  // label, compilers can warn about an unhandled kind.
  return "unknown";
}

std::string Error::to_string() const {
  if (!position_) return message_;
  // The byte offset is left out; read it through position().
  return message_ + " at line " + std::to_string(position_->line) + " column " +
         std::to_string(position_->column);
}

}  // namespace halvern::cedar
