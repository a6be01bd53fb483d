// An authorization request: principal, action, resource and context.
//
// Thread-safety: an immutable value type.
#pragma once

#include <expected>

#include "cedar/error.h"
#include "cedar/value.h"

namespace halvern::cedar {

class Request {
 public:
  // A request with the empty context.
  Request(EntityUid principal, EntityUid action, EntityUid resource);

  // Fails with ErrorKind::InvalidRequest when the context is not a record.
  [[nodiscard]] static std::expected<Request, Error> make(EntityUid principal, EntityUid action,
                                                          EntityUid resource, Value context);

  [[nodiscard]] const EntityUid& principal() const { return principal_; }
  [[nodiscard]] const EntityUid& action() const { return action_; }
  [[nodiscard]] const EntityUid& resource() const { return resource_; }
  // Always a record.
  [[nodiscard]] const Value& context() const { return context_; }

 private:
  Request(EntityUid principal, EntityUid action, EntityUid resource, Value context);

  EntityUid principal_;
  EntityUid action_;
  EntityUid resource_;
  Value context_;
};

}  // namespace halvern::cedar
