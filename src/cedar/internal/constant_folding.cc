/*
 * Gives a node to an ordinary Evaluator with no request and an empty entity store, so folding
 * follows the same rules as evaluation.
 */
#include "cedar/internal/constant_folding.h"

#include <algorithm>

#include "cedar/internal/evaluator.h"

namespace halvern::cedar::internal {

namespace {

// Whether the node's value depends on the entity store even when its
// operands are constants.
bool reads_entities(const Expr& node) {
  switch (node.kind) {
    case ExprKind::Binary:
      return node.binary_op == BinaryOp::In || node.binary_op == BinaryOp::GetTag ||
             node.binary_op == BinaryOp::HasTag;
    case ExprKind::GetAttribute:
    // The caller has checked that the operands are literals, so this value is the subject itself:
    // a record can fold, an entity cannot.
    case ExprKind::HasAttribute: return node.operands.front().value.is_entity();
    case ExprKind::Is: return node.operands.size() == 2;
    default: return false;
  }
}

}  // namespace

std::optional<Value> fold_constant(const Expr& node) {
  // all_of holds for an empty operand list, so without this a leaf would be evaluated, and a
  // variable needs a request.
  if (node.kind == ExprKind::Literal || node.kind == ExprKind::Variable) return std::nullopt;
  bool constant_operands = std::all_of(node.operands.begin(), node.operands.end(),
                                       [](const Expr& operand) { return operand.kind == ExprKind::Literal; });
  if (!constant_operands || reads_entities(node)) return std::nullopt;
  static const Entities kNoEntities;
  Evaluator evaluator(nullptr, kNoEntities);
  auto value = evaluator.evaluate(node);
  if (!value) return std::nullopt;
  return std::move(*value);
}

}  // namespace halvern::cedar::internal
