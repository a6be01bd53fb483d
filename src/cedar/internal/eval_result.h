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

// "type error: expected {expected}, got {value's type}".
[[nodiscard]] inline std::unexpected<EvalError> type_error(std::string_view expected, const Value& got) {
  return eval_error("type error: expected " + std::string(expected) + ", got " + std::string(got.type_name()));
}

}  // namespace halvern::cedar::internal
