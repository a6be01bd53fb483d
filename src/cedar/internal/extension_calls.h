// Evaluation of Cedar's extension functions and methods over values.
#pragma once

#include <span>

#include "cedar/internal/ast.h"
#include "cedar/internal/eval_result.h"

namespace halvern::cedar::internal {

// arguments: a method's receiver first. Fails on a wrong argument count, a
// wrong argument type, a text the constructor refuses, or an overflow.
[[nodiscard]] EvalResult<Value> call_extension(ExtensionFunction function, std::span<const Value> arguments);

}  // namespace halvern::cedar::internal
