// map_result: applies a function to the value of a result and passes an
// error on unchanged (std::expected::transform, which g++ 12 lacks).
#pragma once

#include <expected>
#include <type_traits>
#include <utility>

#include "models/authz_error.h"

namespace halvern::storage::internal {

template <typename T, typename Function>
[[nodiscard]] auto map_result(AuthzResult<T> result, Function function)
    -> AuthzResult<std::invoke_result_t<Function, T&&>> {
  if (!result) return std::unexpected(std::move(result.error()));
  return function(std::move(*result));
}

}  // namespace halvern::storage::internal
