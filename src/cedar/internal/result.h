// Error propagation for std::expected results, written once.
#pragma once

#include <expected>
#include <utility>

#include "cedar/error.h"

namespace halvern::cedar::internal {

template <typename T>
using Result = std::expected<T, Error>;

}  // namespace halvern::cedar::internal

#define CEDAR_CONCAT_INNER(a, b) a##b
#define CEDAR_CONCAT(a, b) CEDAR_CONCAT_INNER(a, b)

// CEDAR_ASSIGN_OR_RETURN(auto x, expr): evaluates expr (a std::expected);
// returns its error from the enclosing function, or binds its value.
#define CEDAR_ASSIGN_OR_RETURN(declaration, expression) \
  CEDAR_ASSIGN_OR_RETURN_IMPL(CEDAR_CONCAT(cedar_result_, __LINE__), declaration, expression)
#define CEDAR_ASSIGN_OR_RETURN_IMPL(temporary, declaration, expression) \
  auto temporary = (expression);                                        \
  if (!temporary) return std::unexpected(std::move(temporary.error())); \
  declaration = std::move(*temporary)

// CEDAR_RETURN_IF_ERROR(expr): returns the error of a std::expected<void, E>.
#define CEDAR_RETURN_IF_ERROR(expression)                                               \
  do {                                                                                  \
    auto cedar_status = (expression);                                                   \
    if (!cedar_status) return std::unexpected(std::move(cedar_status.error()));         \
  } while (false)
