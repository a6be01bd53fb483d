// Folding of constant subtrees at parse time: a node whose operands are all
// literals and whose value does not depend on the request or the entities is
// evaluated once and replaced by its value. A node whose evaluation fails is
// kept, so that the error surfaces when (and only when) evaluation reaches it.
#pragma once

#include <optional>

#include "cedar/internal/ast.h"
#include "cedar/value.h"

namespace halvern::cedar::internal {

[[nodiscard]] std::optional<Value> fold_constant(const Expr& node);

}  // namespace halvern::cedar::internal
