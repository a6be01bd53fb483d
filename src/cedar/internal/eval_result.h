// The result type of evaluation: a value, or the message of the error that
// stopped it. The authorizer reports such errors next to the policy id.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "cedar/value.h"

namespace halvern::cedar::internal {

struct EvalError {
  std::string message;
};

template <typename T>
using EvalResult = std::expected<T, EvalError>;

[[nodiscard]] inline std::unexpected<EvalError> eval_error(std::string message) {
  return std::unexpected(EvalError{std::move(message)});
}

// "type error: expected {expected}, got {value's type}". Out of line and
// cold, as the other message builders of the evaluator: inlined, their
// temporaries would enlarge the frames of the recursive evaluation.
[[nodiscard, gnu::cold, gnu::noinline]] std::unexpected<EvalError> type_error(std::string_view expected,
                                                                             const Value& got);
// For what a well-formed tree never holds, e.g. "unknown expression".
[[nodiscard, gnu::cold, gnu::noinline]] std::unexpected<EvalError> malformed_tree_error(std::string_view message);

}  // namespace halvern::cedar::internal
