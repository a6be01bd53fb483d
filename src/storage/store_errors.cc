/*
 * Builds the shared refusal errors from a record kind, an id and a fixed ending. Both functions go
 * through one message builder, so their texts differ only in the ending, and the id is inserted as
 * given, without escaping.
 */
#include "storage/store_errors.h"

#include <string>

namespace halvern {

namespace {

std::string quoted_id_message(std::string_view kind, std::string_view id, std::string_view tail) {
  std::string message;
  message.reserve(kind.size() + id.size() + tail.size() + 3);
  message.append(kind).append(" '").append(id).append("' ").append(tail);
  return message;
}

}  // namespace

AuthzError already_exists_error(std::string_view kind, std::string_view id) {
  return AuthzError(AuthzErrorKind::EntityAlreadyExists,
                    quoted_id_message(kind, id, "already exists"));
}

AuthzError not_found_error(std::string_view kind, std::string_view id) {
  return AuthzError(AuthzErrorKind::EntityNotFound, quoted_id_message(kind, id, "not found"));
}

}  // namespace halvern
