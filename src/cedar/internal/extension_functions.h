// The table of Cedar's extension functions and methods: names, call style and
// arity. The parser resolves names through it; the evaluator implements them
// (extension_calls.cc).
#pragma once

#include <cstddef>
#include <string_view>

#include "cedar/internal/ast.h"

namespace halvern::cedar::internal {

struct ExtensionFunctionInfo {
  std::string_view name;
  ExtensionFunction function;
  bool is_method;         // called as receiver.name(..)
  std::size_t arguments;  // not counting a method's receiver
};

// Null when no extension function or method has the name.
[[nodiscard]] const ExtensionFunctionInfo* find_extension_function(std::string_view name);
[[nodiscard]] const ExtensionFunctionInfo& extension_function_info(ExtensionFunction function);

}  // namespace halvern::cedar::internal
