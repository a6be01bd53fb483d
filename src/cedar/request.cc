/*
 * Builds requests so that the context is a record on both public paths: the three-argument
 * constructor supplies an empty record itself, and make tests the caller's value before
 * constructing.
 */
#include "cedar/request.h"

namespace halvern::cedar {

Request::Request(EntityUid principal, EntityUid action, EntityUid resource)
    : Request(std::move(principal), std::move(action), std::move(resource), Value::of_record(Record())) {}

// Private and unchecked: it stores whatever context it is given, so its callers have to pass a
// record.
Request::Request(EntityUid principal, EntityUid action, EntityUid resource, Value context)
    : principal_(std::move(principal)),
      action_(std::move(action)),
      resource_(std::move(resource)),
      context_(std::move(context)) {}

std::expected<Request, Error> Request::make(EntityUid principal, EntityUid action, EntityUid resource,
                                            Value context) {
  if (!context.is_record()) {
    return std::unexpected(Error(ErrorKind::InvalidRequest,
                                 "the context must be a record, found " + std::string(context.type_name())));
  }
  // Takes the context as it is: no empty record made only to be replaced.
  return Request(std::move(principal), std::move(action), std::move(resource), std::move(context));
}

}  // namespace halvern::cedar
