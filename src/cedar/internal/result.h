// The Cedar engine's result type; errors pass up through
// platform/result_macros.h.
#pragma once

#include <expected>

#include "cedar/error.h"
#include "platform/result_macros.h"

namespace halvern::cedar::internal {

template <typename T>
using Result = std::expected<T, Error>;

}  // namespace halvern::cedar::internal
