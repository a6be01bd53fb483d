#include "cedar/request.h"

namespace halvern::cedar {

Request::Request(EntityUid principal, EntityUid action, EntityUid resource)
    : principal_(std::move(principal)),
      action_(std::move(action)),
      resource_(std::move(resource)),
      context_(Value::of_record(Record())) {}

std::expected<Request, Error> Request::make(EntityUid principal, EntityUid action, EntityUid resource,
                                            Value context) {
  if (!context.is_record()) {
    return std::unexpected(Error(ErrorKind::InvalidRequest,
                                 "the context must be a record, found " + std::string(context.type_name())));
  }
  Request request(std::move(principal), std::move(action), std::move(resource));
  request.context_ = std::move(context);
  return request;
}

}  // namespace halvern::cedar
