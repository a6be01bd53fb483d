// Error propagation for std::expected results, written once: with any error
// type, the error passes through to the caller unchanged.
#pragma once

#include <expected>
#include <utility>

#define HALVERN_CONCAT_INNER(a, b) a##b
#define HALVERN_CONCAT(a, b) HALVERN_CONCAT_INNER(a, b)

// HALVERN_ASSIGN_OR_RETURN(auto x, expr): evaluates expr (a std::expected);
// returns its error from the enclosing function, or moves its value into x.
// x may also be an existing object (assigned) or a reference (bound to the
// value, which lives to the end of the scope). At most one per line: the
// temporary is named after the line.
#define HALVERN_ASSIGN_OR_RETURN(declaration, expression) \
  HALVERN_ASSIGN_OR_RETURN_IMPL(HALVERN_CONCAT(halvern_result_, __LINE__), declaration, expression)
#define HALVERN_ASSIGN_OR_RETURN_IMPL(temporary, declaration, expression) \
  auto temporary = (expression);                                          \
  if (!temporary) return std::unexpected(std::move(temporary.error()));   \
  declaration = std::move(*temporary)

// HALVERN_RETURN_IF_ERROR(expr): evaluates expr (a std::expected) and
// returns its error from the enclosing function; any value is dropped.
#define HALVERN_RETURN_IF_ERROR(expression)                                        \
  do {                                                                             \
    auto halvern_status = (expression);                                            \
    if (!halvern_status) return std::unexpected(std::move(halvern_status.error())); \
  } while (false)
