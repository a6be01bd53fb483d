// Control flow, variables, scope and conditions. Operators are in
// evaluator_ops.cc.
#include "cedar/internal/evaluator.h"

#include <algorithm>
#include <cassert>

namespace halvern::cedar::internal {

std::unexpected<EvalError> type_error(std::string_view expected, const Value& got) {
  return eval_error("type error: expected " + std::string(expected) + ", got " + std::string(got.type_name()));
}

std::unexpected<EvalError> malformed_tree_error(std::string_view message) { return eval_error(std::string(message)); }

// Without a request the memo is not asked for and variables_ stays null, so such an evaluator must
// not meet a variable.
Evaluator::Evaluator(const Request* request, const Entities& entities)
    : request_(request), entities_(entities), memo_(request != nullptr) {
  if (request_ != nullptr) {
    principal_ = Value::of_entity(request_->principal());
    action_ = Value::of_entity(request_->action());
    resource_ = Value::of_entity(request_->resource());
    // The result refers either to a set the store keeps or to one placed in the scratch member, so
    // the scratch members must live as long as request_ancestors_.
    request_ancestors_.principal = &entities_.ancestor_set(request_->principal(), principal_scratch_);
    request_ancestors_.action = &entities_.ancestor_set(request_->action(), action_scratch_);
    request_ancestors_.resource = &entities_.ancestor_set(request_->resource(), resource_scratch_);
    static_assert(static_cast<std::size_t>(Var::Principal) == 0 && static_cast<std::size_t>(Var::Action) == 1 &&
                  static_cast<std::size_t>(Var::Resource) == 2 && static_cast<std::size_t>(Var::Context) == 3);
    // The first three pointers lead into this object, so a copied evaluator would read the
    // variables of the one it was copied from.
    variables_ = {&principal_, &action_, &resource_, &request_->context()};
  }
}

void Evaluator::number_path(const Expr& expr) const {
  // Only an evaluation of a request numbers, not constant folding.
  if (memo_.size() != 0) number_attribute_path(expr);
}

EvalResult<Value> Evaluator::evaluate(const Expr& expr) const {
  auto operand = eval(expr);
  if (!operand) return std::unexpected(std::move(operand.error()));
  // A borrowed result is copied here, so the caller's value does not depend on how long the
  // expression or the store lives.
  return std::move(*operand).take();
}

// A `break` means that no shortcut applies: eval_other_bool then evaluates the node in full,
// checks its type and makes the error.
EvalResult<bool> Evaluator::eval_bool(const Expr& expr) const {
  switch (expr.kind) {
    case ExprKind::And:
    case ExprKind::Or: return test_and_or(expr);
    case ExprKind::Binary:
      // A tag may hold a value of any type, and apply_test has no result for this operator.
      if (expr.binary_op == BinaryOp::GetTag) break;
      return test_binary(expr);
    case ExprKind::HasAttribute: return test_has_attribute(expr);
    case ExprKind::Like: return test_like(expr);
    case ExprKind::Is: return test_is(expr);
    case ExprKind::GetAttribute: {
      // A path that resolves to a bool needs no Operand. One that does not resolve, or holds a
      // long, is evaluated again below for its error.
      const Value* value = borrow_operand(expr);
      if (value == nullptr || !value->is_bool()) break;  // eval() gives the error
      return value->as_bool();
    }
    case ExprKind::Unary: {
      if (expr.unary_op != UnaryOp::Not) break;
      // The type check of the operand happens in this call, so `!5` ends in a type error without
      // one here.
      auto operand = eval_bool(expr.operands[0]);
      if (!operand) return std::unexpected(std::move(operand.error()));
      return !*operand;
    }
    default: break;
  }
  return eval_other_bool(expr);
}

EvalResult<bool> Evaluator::eval_other_bool(const Expr& expr) const {
  auto operand = eval(expr);
  if (!operand) return std::unexpected(std::move(operand.error()));
  const Value& value = operand->get();
  if (!value.is_bool()) return type_error("bool", value);
  return value.as_bool();
}

EvalResult<Evaluator::Operand> Evaluator::as_operand(EvalResult<bool> result) {
  if (!result) return std::unexpected(std::move(result.error()));
  return own(Value::of_bool(*result));
}

EvalResult<Evaluator::Operand> Evaluator::eval(const Expr& expr) const {
  switch (expr.kind) {
    case ExprKind::Literal: return borrow(expr.value);
    case ExprKind::Variable: return borrow(variable(expr.var));
    case ExprKind::If: return eval_if(expr);
    case ExprKind::And:
    case ExprKind::Or: return as_operand(test_and_or(expr));
    case ExprKind::Unary: return eval_unary(expr);
    case ExprKind::Binary: return eval_binary(expr);
    case ExprKind::Arithmetic: return eval_arithmetic(expr);
    case ExprKind::GetAttribute:
      // Null covers both a failing step and a subject that must first be built, as in `{a:
      // context.x}.a`; eval_get_attribute tells the two apart.
      if (const Value* value = borrow_operand(expr)) return borrow(*value);
      return eval_get_attribute(expr);
    case ExprKind::HasAttribute: return as_operand(test_has_attribute(expr));
    case ExprKind::Like: return as_operand(test_like(expr));
    case ExprKind::Is: return as_operand(test_is(expr));
    case ExprKind::SetLiteral: return eval_set(expr);
    case ExprKind::RecordLiteral: return eval_record(expr);
    case ExprKind::ExtensionCall: return eval_extension_call(expr);
  }
  return malformed_node();
}

EvalResult<Evaluator::Operand> Evaluator::malformed_node() { return malformed_tree_error("unknown expression"); }

EvalResult<Evaluator::Operand> Evaluator::eval_if(const Expr& expr) const {
  auto condition = eval_bool(expr.operands[0]);
  if (!condition) return std::unexpected(std::move(condition.error()));
  // The operands are condition, then, else. The result of the chosen branch is passed on as it is,
  // so the two branches may differ in type.
  return eval(expr.operands[*condition ? 1 : 2]);
}

EvalResult<bool> Evaluator::test_and_or(const Expr& expr) const {
  // && stops at the first false, || at the first true.
  bool stop_at = expr.kind == ExprKind::Or;
  // A chain may hold more than two operands. For `false && 1` the first value equals stop_at and 1
  // is never looked at; for `true && 1` the second operand is a type error.
  for (const Expr& operand : expr.operands) {
    auto value = eval_bool(operand);
    if (!value) return std::unexpected(std::move(value.error()));
    if (*value == stop_at) return stop_at;
  }
  return !stop_at;
}

// An entity is in itself, even when the store does not know it. For the request's own entities the
// sets looked up by the constructor answer; another member is looked up in the store.
bool Evaluator::entity_in(const EntityUid& member, const EntityUid& container) const {
  if (member == container) return true;
  if (request_ != nullptr) {
    if (member == request_->principal()) return request_ancestors_.principal->contains(container);
    if (member == request_->resource()) return request_ancestors_.resource->contains(container);
    if (member == request_->action()) return request_ancestors_.action->contains(container);
  }
  return entities_.is_descendant_of(member, container);
}

bool Evaluator::matches(const EntityConstraint& constraint, const EntityUid& uid,
                        const AncestorSet& ancestors) const {
  // The uid is dereferenced only when the lambda is called, so a constraint of kind Any or Is
  // needs none. `ancestors` must be those of `uid`.
  auto in = [&] { return uid == *constraint.uid || ancestors.contains(*constraint.uid); };
  switch (constraint.kind) {
    case EntityConstraint::Kind::Any: return true;
    case EntityConstraint::Kind::Equal: return uid == *constraint.uid;
    case EntityConstraint::Kind::In: return in();
    case EntityConstraint::Kind::Is: return same_text(uid.type(), constraint.type);
    case EntityConstraint::Kind::IsIn: return same_text(uid.type(), constraint.type) && in();
  }
  return false;
}

bool Evaluator::scope_matches(const PolicyBody& policy) const {
  assert(request_ != nullptr && "only an evaluator with a request matches a scope");
  // The principal, the action and the resource are tested in this order, and the first mismatch
  // ends the test.
  if (!matches(policy.principal, request_->principal(), *request_ancestors_.principal)) return false;
  const EntityUid& action = request_->action();
  switch (policy.action.kind) {
    case ActionConstraint::Kind::Any: break;
    case ActionConstraint::Kind::Equal:
      // Only the first uid counts for this kind, so the list must not be empty.
      if (!(action == policy.action.uids.front())) return false;
      break;
    case ActionConstraint::Kind::In:
      // It is enough that the action is one of the listed uids or below one. An empty list matches
      // no action, as none_of is true for it.
      if (std::none_of(policy.action.uids.begin(), policy.action.uids.end(), [&](const EntityUid& group) {
            return action == group || request_ancestors_.action->contains(group);
          })) {
        return false;
      }
      break;
  }
  return matches(policy.resource, request_->resource(), *request_ancestors_.resource);
}

}  // namespace halvern::cedar::internal
